#include "quillmark/ui/HTMLGetDlg.h"

#include "core/MessageBox.h"
#include "core/Messages.h"
#include "platform/NotifyTarget.h"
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
        if (m_cancelled || !IsModal())
            return;
        switch (static_cast<uint32_t>(event.GetInt())) {
        case WM_PAGEINFO_PROGRESS: OnPageInfoProgress(event); break;
        case WM_PAGEINFO_DONE: OnPageInfoDone(event); break;
        default: OnPageInfoFailed(event); break;
        }
    });
    m_notifyId = RegisterNotifyTarget([this](uint32_t message, void* values, intptr_t received) {
        auto* event = new wxThreadEvent(EVT_PAGEINFO);
        event->SetInt(static_cast<int>(message));
        event->SetExtraLong(static_cast<long>(received));
        if (values)
            event->SetPayload(*static_cast<const PageValues*>(values));
        wxQueueEvent(this, event);
    });
}

CHTMLGetDLG::~CHTMLGetDLG()
{
    // The worker is not waited for: the cancel ends its transfer at once, and what it posts from now
    // on is dropped.
    if (m_job)
        m_job->Cancel();
    UnregisterNotifyTarget(m_notifyId);
}

void CHTMLGetDLG::OnInitDialog(wxInitDialogEvent& event)
{
    event.Skip();
    const std::string url = m_pPageInfo->szurl;
    SetTitle(wxString::FromUTF8(url));
    m_status->SetLabel("Connecting to " + wxString::FromUTF8(url));
    m_progress->Pulse();
    const uint32_t target = m_notifyId;
    m_job = std::make_unique<CPageReadJob>(
        url, m_timeLimitMs,
        [target](size_t received) {
            PostNotify(target, WM_PAGEINFO_PROGRESS, nullptr, static_cast<intptr_t>(received));
        },
        [target](PageFetchResult result, PageValues values) {
            if (result == PageFetchResult::Done)
                PostNotify(target, WM_PAGEINFO_DONE, &values, 0);
            else if (result == PageFetchResult::Failed)
                PostNotify(target, WM_PAGEINFO_FAILED, nullptr, 0);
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
    // The progress window goes first: the message is then shown over the dialog that asked for the
    // page, with nothing left around it that no longer moves.
    EndModal(wxID_OK);
    ShowMessage("Can not connect to the website!");
}

void CHTMLGetDLG::OnPageInfoDone(wxThreadEvent& event)
{
    FillPageInfo(event.GetPayload<PageValues>(), *m_pPageInfo);
    EndModal(wxID_OK);
}

void CHTMLGetDLG::Cancel()
{
    m_cancelled = true;
    if (m_job)
        m_job->Cancel();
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
