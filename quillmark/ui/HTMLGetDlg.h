#pragma once

#include "quillmark/core/PageInfo.h"

#include <atomic>
#include <thread>

#include <wx/dialog.h>

class wxGauge;
class wxStaticText;
class wxThreadEvent;

// The small progress dialog of "Get From Web": it reads the page of PAGEINFO's szurl on a worker
// thread, shows the progress and what is happening, and fills the PAGEINFO. It ends with OK after a
// read or a failure ("Can not connect to the website!"), with Cancel when the user closes it (close box
// or Esc), which also ends the transfer.
class CHTMLGetDLG : public wxDialog {
public:
    enum { IDC_PROGRESS = 1025, IDC_STATUS = 1026 };

    CHTMLGetDLG(PAGEINFO* info, wxWindow* parent);
    ~CHTMLGetDLG() override;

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
    void StopWorker();

    PAGEINFO* m_pPageInfo;
    wxGauge* m_progress = nullptr;
    wxStaticText* m_status = nullptr;
    std::thread m_worker;
    HttpCancelToken m_cancel;
    PageValues m_values;  // written by the worker before it posts the end, read after
};
