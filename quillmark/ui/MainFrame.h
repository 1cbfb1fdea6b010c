#pragma once

#include "quillmark/core/Records.h"
#include "ui/SubmitterFrame.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <wx/timer.h>
#include <wx/weakref.h>

class CCalculatorDlg;
class CItemView;
class CQuillmarkDoc;
class wxGauge;
class wxStaticText;

// Quillmark's main window: the shared main window with Quillmark's menus, the status bar with the job
// progress bar, the left pane of the three lists, the link jobs with their timers and the calculator.
class CMainFrame : public CSubmitterFrame {
public:
    explicit CMainFrame(wxDocManager* manager);
    ~CMainFrame() override;

    // The text of every menu item as the program shows it, shortcut text after a TAB included.
    static std::string MenuText(int id);

    wxWindow* GetLeftPaneHost() const { return m_leftHost; }
    void SetItemView(CItemView* view) { m_itemView = view; }
    CItemView* GetItemView() const { return m_itemView; }
    CQuillmarkDoc* GetProjectDoc() const;
    wxGauge* GetJobProgress() const { return m_jobProgress; }

    // Opens the site's submission page in the browser pane for semi-automatic filling: in the selected
    // tab (a new one when there is none) or in a new tab; with its field map or with the general rules.
    void OpenSiteInBrowser(SEARCHENGINE* site, bool newTab, bool loadFieldMap);
    // Runs the "Auto Submit" dispatcher modally on the sites.
    void RunAutoSubmitDialog(std::vector<SEARCHENGINE*>& sites);
    // The sites of "Auto Submit To All Sites" (or, with unsuccessfulOnly, "... To Unsuccessful Sites").
    static std::vector<SEARCHENGINE*> SitesToSubmit(bool unsuccessfulOnly);

    // The "Advertise Calculator" while it is open, else null.
    CCalculatorDlg* GetCalculator() const;

    // Job timers: a job command counts its job, then starts its timer; each tick animates the
    // message pane and reports the end once no counted job runs.
    void StartJobTimer(int timer);
    bool IsJobTimerRunning(int timer) const;
    void OnJobTimerTick(int timer);
    void SetJobTimerPeriod(int timer, std::chrono::milliseconds period);
    void StopTimers() override;
    static int s_animationCounter;

    // The link jobs as their commands start them, without the commands' dialogs.
    void StartLinkSearch();
    void StartLinkChecks(int command);
    void StartLinksReport(const std::string& path);
    // "Create Links Report"'s proposed file name: "<host>-<YYYY-MM-DD>.html".
    static std::string LinksReportFileName();
    // Where the link jobs post (found links, changed rows).
    uint32_t GetLinkNotifyId() const { return m_linkNotifyId; }

protected:
    std::string ProposedReportName() const override;
    bool WriteSubmitReport(const std::string& path) override;
    void AutoSubmit(bool unsuccessfulOnly) override;
    void RefreshSiteStates() override;
    CPageRankUpdate& RankUpdate() override;
    std::vector<CPageRankUpdate::Site> RankSites() const override;
    void OnRankTaken(void* record, long index) override;
    void OnRankUpdateDone() override;
    void CancelBackgroundWork() override;
    void StopProgramWork() override;
    CJobCounter& Jobs() override;

private:
    void BuildStatusBar();
    void PlaceStatusControls();

    void OnTimer(wxTimerEvent& event);
    void OnEditWebsiteInfo(wxCommandEvent& event);
    void OnRoiCalculator(wxCommandEvent& event);
    void OnViewItem(wxCommandEvent& event);
    void OnLinkJobCommand(wxCommandEvent& event);
    void OnLinkJobMessage(uint32_t message, void* record, intptr_t index);
    // The links reports that ended since: each opened, or its failure told. False when one failed.
    bool FinishLinksReports();

    struct LinksReportOutcome {
        std::string path;
        bool written;
    };
    // Filled by the report workers, which may outlive the window; emptied by the job timer.
    struct LinksReportOutcomes {
        std::mutex mutex;
        std::vector<LinksReportOutcome> ended;
    };

    wxWindow* m_leftHost = nullptr;
    wxStaticText* m_statusText = nullptr;
    wxGauge* m_jobProgress = nullptr;
    CItemView* m_itemView = nullptr;
    wxTimer m_jobTimers[3];
    std::chrono::milliseconds m_jobPeriods[3];
    wxWeakRef<CCalculatorDlg> m_calculator;
    uint32_t m_linkNotifyId = 0;
    std::shared_ptr<LinksReportOutcomes> m_reportOutcomes = std::make_shared<LinksReportOutcomes>();
};
