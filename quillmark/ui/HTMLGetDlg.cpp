#include "quillmark/ui/HTMLGetDlg.h"

#include "core/MessageBox.h"
#include "core/Messages.h"
#include "quillmark/ui/ProgressLines.h"

#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

namespace {

wxDEFINE_EVENT(EVT_PAGEINFO, wxThreadEvent);

constexpr int kProgressRange = 100;

std::string ProgressText(long received)
{
    return "Reading page: " + std::to_string(received) + " bytes";
}

}  // namespace

CHTMLGetDLG::CHTMLGetDLG(PAGEINFO* info, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Website", wxDefaultPosition, wxDefaultSize, wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU),
      m_pPageInfo(info)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    const ProgressLines lines = AddProgressLines(this, top, IDC_PROGRESS, IDC_STATUS, kProgressRange);
    m_progress = lines.bar;
    m_status = lines.status;
    SetSizerAndFit(top);
    CentreOnParent();

    Bind(wxEVT_INIT_DIALOG, &CHTMLGetDLG::OnInitDialog, this);
    Bind(wxEVT_CLOSE_WINDOW, &CHTMLGetDLG::OnClose, this);
    Bind(wxEVT_CHAR_HOOK, &CHTMLGetDLG::OnCharHook, this);
    Bind(EVT_PAGEINFO, [this](wxThreadEvent& event) {
        // Whatever the worker posted before a cancel, or after the dialog ended, is of no use.
        if (m_cancel.IsCancelled() || !IsModal())
            return;
        switch (static_cast<uint32_t>(event.GetInt())) {
        case WM_PAGEINFO_PROGRESS: OnPageInfoProgress(event); break;
        case WM_PAGEINFO_DONE: OnPageInfoDone(event); break;
        default: OnPageInfoFailed(event); break;
        }
    });
}

CHTMLGetDLG::~CHTMLGetDLG()
{
    // A cancel wakes the worker's fetch at once, also on a silent server.
    StopWorker();
}

void CHTMLGetDLG::StopWorker()
{
    m_cancel.Cancel();
    if (m_worker.joinable())
        m_worker.join();
}

void CHTMLGetDLG::OnInitDialog(wxInitDialogEvent& event)
{
    event.Skip();
    const std::string url = m_pPageInfo->szurl;
    SetTitle(wxString::FromUTF8(url));
    m_status->SetLabel("Connecting to " + wxString::FromUTF8(url));
    m_progress->Pulse();
    m_worker = std::thread([this, url] {
        auto progress = [this](size_t received) {
            auto* event = new wxThreadEvent(EVT_PAGEINFO);
            event->SetInt(static_cast<int>(WM_PAGEINFO_PROGRESS));
            event->SetExtraLong(static_cast<long>(received));
            wxQueueEvent(this, event);
        };
        PageValues values;
        const PageFetchResult result = FetchPageValues(url, &m_cancel, progress, values);
        if (result == PageFetchResult::Cancelled)
            return;
        m_values = std::move(values);
        auto* event = new wxThreadEvent(EVT_PAGEINFO);
        event->SetInt(static_cast<int>(result == PageFetchResult::Done ? WM_PAGEINFO_DONE : WM_PAGEINFO_FAILED));
        wxQueueEvent(this, event);
    });
}

void CHTMLGetDLG::OnPageInfoProgress(wxThreadEvent& event)
{
    // A page's size is not known before its end: the bar moves with each piece, the text counts bytes.
    m_progress->Pulse();
    SetTitle(wxString::FromUTF8(m_pPageInfo->szurl));
    m_status->SetLabel(ProgressText(event.GetExtraLong()));
    m_status->Refresh();
    m_status->Update();
}

void CHTMLGetDLG::OnPageInfoFailed(wxThreadEvent&)
{
    if (m_worker.joinable())
        m_worker.join();
    ShowMessage("Can not connect to the website!");
    EndModal(wxID_OK);
}

void CHTMLGetDLG::OnPageInfoDone(wxThreadEvent&)
{
    // The worker has posted its last event: joining it makes its values safe to read.
    if (m_worker.joinable())
        m_worker.join();
    FillPageInfo(m_values, *m_pPageInfo);
    EndModal(wxID_OK);
}

void CHTMLGetDLG::Cancel()
{
    m_cancel.Cancel();
    if (IsModal())
        EndModal(wxID_CANCEL);
}

void CHTMLGetDLG::OnClose(wxCloseEvent&)
{
    Cancel();
}

void CHTMLGetDLG::OnCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE) {
        Cancel();
        return;
    }
    event.Skip();
}
