#pragma once

#include "updater/UpdateEvents.h"
#include "updater/UpdaterConfig.h"

#include <functional>
#include <string>
#include <thread>
#include <wx/dialog.h>
#include <wx/icon.h>

class wxButton;
class wxGauge;

// Resource numbers the dialog keeps: the dialog, its Start button, progress bar and status text,
// and the program icon.
enum {
    IDD_UPDATE_DIALOG = 102,
    IDC_PROGRESS = 1009,
    IDC_START = 1011,
    IDC_STATUS_TEXT = 1063,
    IDI_TIDETURN = 129,
};

// Tideturn's one dialog: Start runs an update on a worker thread, the bar shows the download, and
// the dialog ends when the update has ended. Cancel before Start ends it at once; once the worker
// runs, Cancel asks it to stop and the dialog ends when it has reached a safe point, so the program
// never exits while the program files are being replaced.
class CUpdateDlg : public wxDialog, public CUpdateTarget {
public:
    explicit CUpdateDlg(wxWindow* parent = nullptr);
    ~CUpdateDlg() override;

    // What the next Start uses; by default LoadUpdaterConfig().
    void SetConfig(const UPDATERCONFIG& config) { m_config = config; }
    // Answers the Yes/No question in place of the message box.
    using QuestionHook = std::function<bool(const std::string& text)>;
    void SetQuestionHook(QuestionHook hook) { m_questionHook = std::move(hook); }

    wxGauge* ProgressBar() const { return m_progress; }
    wxButton* StartButton() const { return m_start; }
    bool WorkerRunning() const { return m_running; }

    // CUpdateTarget: called by the worker.
    void PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    bool AskYesNo(const std::string& text) override;

private:
    void OnStart(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnUpdateProgress(wxThreadEvent& event);
    void OnUpdateDone(wxThreadEvent& event);
    void OnCloseRequest(wxThreadEvent& event);
    void RequestCancel();
    void EndWith(int code);

    wxGauge* m_progress = nullptr;
    wxIcon m_hIcon;
    wxButton* m_start = nullptr;
    wxButton* m_cancel = nullptr;

    UPDATERCONFIG m_config;
    QuestionHook m_questionHook;
    std::thread m_worker;
    bool m_running = false;
    bool m_cancelRequested = false;
};
