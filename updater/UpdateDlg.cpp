/*
 * Builds the dialog's controls at dialog-unit positions, starts the update worker on Start and
 * turns the worker's queued thread events into progress and the dialog's end. The worker calls
 * PostMessage and AskYesNo from its own thread. PostMessage queues a wxThreadEvent whose id is the
 * message number; AskYesNo runs the question on the UI thread and waits for it. m_running,
 * m_cancelRequested and the Start label carry the run's state, with the label "OK" marking a run
 * that has ended.
 */
#include "updater/UpdateDlg.h"

#include "updater/UiThreadCall.h"
#include "core/MessageBox.h"
#include "res/tideturn.xpm"
#include "updater/UpdateThread.h"

#include <algorithm>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

CUpdateDlg::CUpdateDlg(wxWindow* parent)
    : wxDialog(parent, IDD_UPDATE_DIALOG, "Tideturn", wxDefaultPosition, wxDefaultSize, wxCAPTION),
      m_hIcon(tideturn_xpm),
      m_config(LoadUpdaterConfig())
{
    SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    // Laid out in dialog units, which follow the font as the resource's do.
    auto at = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
    auto size = [this](int w, int h) { return ConvertDialogToPixels(wxSize(w, h)); };
    new wxStaticBox(this, wxID_ANY, wxEmptyString, at(7, 3), size(244, 74));
    new wxStaticBox(this, wxID_ANY, wxEmptyString, at(7, 39), size(244, 38));
    new wxStaticText(this, IDC_STATUS_TEXT, wxEmptyString, at(15, 12), size(225, 25));
    new wxStaticText(this, wxID_ANY, "Progress:", at(13, 55), size(35, 8));
    m_progress = new wxGauge(this, IDC_PROGRESS, 100, at(57, 53), size(187, 13), wxGA_HORIZONTAL | wxGA_SMOOTH);
    m_start = new wxButton(this, IDC_START, "Start", at(7, 81), size(50, 14));
    m_cancel = new wxButton(this, wxID_CANCEL, "Cancel", at(201, 81), size(50, 14));
    m_start->SetDefault();
    SetClientSize(size(258, 103));
    CentreOnScreen();

    m_progress->SetRange(100);
    m_progress->SetValue(0);
    SetIcon(m_hIcon);

    Bind(wxEVT_BUTTON, &CUpdateDlg::OnStart, this, IDC_START);
    Bind(wxEVT_BUTTON, &CUpdateDlg::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &CUpdateDlg::OnClose, this);
    // Thread events are matched by id, which PostMessage sets to the message number.
    Bind(wxEVT_THREAD, &CUpdateDlg::OnUpdateProgress, this, WM_UPDATE_PROGRESS);
    Bind(wxEVT_THREAD, &CUpdateDlg::OnUpdateDone, this, WM_UPDATE_DONE);
    Bind(wxEVT_THREAD, &CUpdateDlg::OnCloseRequest, this, WM_CLOSE_REQUEST);
}

CUpdateDlg::~CUpdateDlg()
{
    // The dialog only ends after the worker's last message, so this join does not wait.
    if (m_worker.joinable()) {
        // Setting the event lets a worker still running stop at its next safe point, so the join
        // can return.
        g_eventCancel.Set();
        m_worker.join();
    }
}

void CUpdateDlg::PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // wParam travels as the extra long and lParam as the int; only the progress handler reads
    // anything, the extra long.
    auto* event = new wxThreadEvent(wxEVT_THREAD, static_cast<int>(message));
    event->SetExtraLong(static_cast<long>(wParam));
    event->SetInt(static_cast<int>(lParam));
    wxQueueEvent(this, event);
}

bool CUpdateDlg::AskYesNo(const std::string& text)
{
    // The text is captured by reference and stays valid because the worker waits for the answer; a
    // hook set by SetQuestionHook replaces the message box.
    return CallOnUiThread(this, [this, &text] {
        if (m_questionHook)
            return m_questionHook(text);
        return wxMessageBox(wxString::FromUTF8(text), wxString::FromUTF8(GetMessageCaption()),
                            wxYES_NO | wxICON_QUESTION, this) == wxYES;
    });
}

void CUpdateDlg::OnStart(wxCommandEvent&)
{
    // OnUpdateDone relabels Start as "OK", so pressing it after a run ends the dialog.
    if (m_start->GetLabel() == "OK") {
        EndWith(wxID_OK);
        return;
    }
    if (m_running)
        return;
    // A disabled button with the focus swallows the keyboard: Escape must still reach Cancel.
    m_cancel->SetFocus();
    m_start->Disable();
    // Cleared only now, because it starts out set and a cancel may have set it again, and the
    // worker would otherwise stop at once.
    g_eventCancel.Reset();
    m_running = true;
    // The run gets its own copy, so a later SetConfig does not touch a worker already running.
    UPDATERCONFIG config = m_config;
    m_worker = std::thread([this, config] { UpdateThreadProc(this, config); });
}

void CUpdateDlg::RequestCancel()
{
    g_eventCancel.Set();
    if (!m_running) {
        EndWith(wxID_CANCEL);
        return;
    }
    // The worker stops at its next safe point and reports; the dialog ends then.
    m_cancelRequested = true;
    m_cancel->Disable();
}

void CUpdateDlg::OnCancel(wxCommandEvent&)
{
    RequestCancel();
}

void CUpdateDlg::OnClose(wxCloseEvent& event)
{
    // While the worker runs, a close that can be vetoed only becomes a cancel request; the dialog
    // ends on WM_UPDATE_DONE.
    if (m_running && event.CanVeto())
        event.Veto();
    RequestCancel();
}

void CUpdateDlg::OnUpdateProgress(wxThreadEvent& event)
{
    long percent = std::clamp(event.GetExtraLong(), 0L, 100L);
    m_progress->SetValue(static_cast<int>(percent));
}

void CUpdateDlg::OnCloseRequest(wxThreadEvent&)
{
    // Sent after a successful update; WM_UPDATE_DONE follows and ends the dialog.
    if (!m_running)
        EndWith(wxID_OK);
}

void CUpdateDlg::OnUpdateDone(wxThreadEvent&)
{
    // The worker posts WM_UPDATE_DONE as its last step, so this join does not wait long.
    if (m_worker.joinable())
        m_worker.join();
    m_running = false;
    m_start->SetLabel("OK");
    m_start->Enable();
    // A run the user cancelled ends the dialog with wxID_CANCEL, whatever the worker reached.
    EndWith(m_cancelRequested ? wxID_CANCEL : wxID_OK);
}

void CUpdateDlg::EndWith(int code)
{
    // Ends a modal dialog or hides a modeless one, with the same return code either way.
    if (IsModal()) {
        EndModal(code);
    } else {
        SetReturnCode(code);
        Hide();
    }
}
