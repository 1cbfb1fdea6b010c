#pragma once

#include "core/SubmitSite.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <unordered_set>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/timer.h>

class wxButton;
class wxGauge;
class wxImageList;
class wxListCtrl;
class wxStaticBitmap;
class wxStaticText;
class wxThreadEvent;

// Control ids of the dialog (its Cancel button is wxID_CANCEL).
enum {
    IDC_AUTOSUBMIT_PROGRESS = 1009,
    IDC_AUTOSUBMIT_START = 1011,
    IDC_AUTOSUBMIT_TOTAL = 1012,
    IDC_AUTOSUBMIT_PROCESSED = 1013,
    IDC_AUTOSUBMIT_TIME = 1014,
    IDC_AUTOSUBMIT_SUCCEEDED = 1015,
    IDC_AUTOSUBMIT_FAILED = 1016,
    IDC_AUTOSUBMIT_LIST = 1017,
    IDC_AUTOSUBMIT_ANIMATION = 1021,
};

// The modal "Auto Submit" dialog through which every automatic submission of either program runs: one
// site started per tick while fewer than five of the program's jobs run, one row per started site,
// counters, elapsed time, final summary.
//
// Jobs report through WM_SUBMIT_STATUS posted to the notify target the dialog stores in each started
// site's hnotify; the target goes with the dialog, so reports that come later are dropped.
class CAutoSubmitDlg : public wxDialog {
public:
    // The sites' records belong to the caller (records of the project data); none of them is manual.
    CAutoSubmitDlg(std::vector<std::shared_ptr<ISubmitSite>> sites, wxWindow* parent);
    ~CAutoSubmitDlg() override;

    // Button 1011: START begins the run; once the run has finished its caption is "OK", which ends the
    // dialog with wxID_OK.
    void OnBnClickedStart();
    // Cancel, Esc and the close box: sets g_eventStop and ends the dialog with wxID_CANCEL.
    void OnBnClickedCancel();
    // IDOK (Enter when no button has the focus): ends the dialog with wxID_OK at once; the stop event
    // and the jobs already started are left alone.
    void OnOK();

    // One tick of the run's timer: the elapsed time, at most one site started, the animation.
    void Tick();
    // The tick's period (1000 ms); tests lengthen it and call Tick() themselves.
    void SetTickPeriod(int milliseconds) { m_tickPeriod = milliseconds; }
    // A job's report: record is the site's record.
    void OnSubmitStatus(void* record, intptr_t lParam);

    uint32_t GetNotifyId() const { return m_notifyId; }
    wxListCtrl* GetList() const { return m_list; }
    bool IsRunning() const { return m_timer.IsRunning(); }

    int m_nProcessed = 0;
    int m_nSucceeded = 0;
    int m_nFailed = 0;
    int m_nNext = 0;
    // Sites the run submits: the list less empty slots and manual sites, which are passed over.
    int m_nExpected = 0;

    // The next animation frame (0 to 5), one counter for the whole program.
    static int m_nAnimFrame;

private:
    void OnInitDialog();
    void StartNextSite();
    void ShowCounters();
    void FinishRun();
    void ShowElapsed(long long seconds);
    void OnTimer(wxTimerEvent& event);
    void OnStatusEvent(wxThreadEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnCloseWindow(wxCloseEvent& event);

    std::vector<std::shared_ptr<ISubmitSite>> m_sites;
    std::unordered_set<void*> m_ended;   // records whose end was counted
    wxGauge* m_progress = nullptr;
    wxListCtrl* m_list = nullptr;
    wxButton* m_start = nullptr;
    wxStaticText* m_total = nullptr;
    wxStaticText* m_processed = nullptr;
    wxStaticText* m_succeeded = nullptr;
    wxStaticText* m_failed = nullptr;
    wxStaticText* m_time = nullptr;
    wxStaticBitmap* m_animation = nullptr;
    wxImageList* m_images = nullptr;
    std::vector<wxBitmap> m_animFrames;
    wxTimer m_timer;
    int m_tickPeriod = 1000;
    std::time_t m_timeStart = 0;
    uint32_t m_notifyId = 0;
};
