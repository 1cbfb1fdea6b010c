#pragma once

#include "quillmark/core/PageInfo.h"

#include <cstdint>
#include <memory>

#include <wx/dialog.h>

class wxGauge;
class wxStaticText;
class wxThreadEvent;

// The small progress dialog of "Get From Web": it reads the page of PAGEINFO's szurl on a worker
// thread, shows the progress and what is happening, and fills the PAGEINFO. It ends with OK after a
// read or a failure ("Can not connect to the website!", also when the page has not arrived within the
// time limit; the dialog is gone before that message shows), with Cancel when the user closes it
// (close box or Esc), which also ends the transfer. Closing never waits for the worker.
class CHTMLGetDLG : public wxDialog {
public:
    enum { IDC_PROGRESS = 1025, IDC_STATUS = 1026 };

    CHTMLGetDLG(PAGEINFO* info, wxWindow* parent);
    ~CHTMLGetDLG() override;

    // The longest the page's transfer may take; set before the dialog runs. Tests shorten it.
    void SetTimeLimit(long milliseconds) { m_timeLimitMs = milliseconds; }

    wxGauge* GetProgress() const { return m_progress; }
    wxStaticText* GetStatus() const { return m_status; }

private:
    void OnInitDialog(wxInitDialogEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnPageInfoProgress(wxThreadEvent& event);
    void OnPageInfoDone(wxThreadEvent& event);
    void OnPageInfoFailed(wxThreadEvent& event);
    void Cancel();

    PAGEINFO* m_pPageInfo;
    wxGauge* m_progress = nullptr;
    wxStaticText* m_status = nullptr;
    long m_timeLimitMs = kPageReadTimeLimitMs;
    // The worker posts through this target, which drops its posts once the dialog is gone.
    uint32_t m_notifyId = 0;
    std::unique_ptr<CPageReadJob> m_job;
    bool m_cancelled = false;
};
