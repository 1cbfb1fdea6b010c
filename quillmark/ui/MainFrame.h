#pragma once

#include "ui/ListViewBase.h"
#include "quillmark/core/Records.h"
#include "ui/BrowseView.h"

#include <chrono>
#include <string>
#include <vector>

#include <wx/docview.h>
#include <wx/timer.h>
#include <wx/weakref.h>

class CCalculatorDlg;
class CItemView;
class CQuillmarkDoc;
class wxFileHistory;
class wxGauge;
class wxSplitterWindow;
class wxStaticText;

// Quillmark's main window: menu bar, toolbar with the page progress bar, status bar with the job
// progress bar, and a splitter holding the left pane (the lists) and the browser pane.
class CMainFrame : public wxDocParentFrame, public IActiveViewHost, public IPageStatusSink {
public:
    explicit CMainFrame(wxDocManager* manager);
    ~CMainFrame() override;

    // The text of every menu item as the program shows it, shortcut text after a TAB included.
    static std::string MenuText(int id);

    wxWindow* GetLeftPaneHost() const { return m_leftHost; }
    CBrowseView* GetBrowseView() const { return m_browse; }
    wxSplitterWindow* GetSplitter() const { return m_splitter; }
    void SetItemView(CItemView* view) { m_itemView = view; }
    CItemView* GetItemView() const { return m_itemView; }
    CQuillmarkDoc* GetProjectDoc() const;

    // The list or browser pane that commands reach first.
    void SetActiveView(wxWindow* view) override;
    void ForgetView(wxWindow* view);
    wxWindow* GetActiveView() const { return m_activeView.get(); }

    // Shows the recent-file list in the "&Project" menu, before "E&xit".
    void UpdateRecentFileMenu(const wxFileHistory& history);

    // "<document title> - Kestry", or "Kestry" without a title.
    void UpdateTitle();

    // The page progress bar on the toolbar and the message pane of the status bar.
    void SetPageProgress(int position, int maximum) override;
    void ShowStatusText(const std::string& text) override;
    // The help of a menu item or toolbar button while it is pointed at; "Ready" once the menu has
    // closed or the pointer has left the button.
    void DoGiveHelp(const wxString& text, bool show) override;
    wxGauge* GetPageProgress() const { return m_pageProgress; }
    wxGauge* GetJobProgress() const { return m_jobProgress; }

    // Before the project's records are released (New, Open, exit): the stop event is set, background
    // work ends and every browser tab lets go of its site.
    void BringBackgroundWorkToRest();

    // Shows the address in the browser pane: in the selected tab (a new one when there is none) or in a
    // new tab. The list that asked stays the active view and keeps the focus. The tab's view, or null.
    CIEView* OpenPageInBrowser(const std::string& url, bool newTab);
    // Selects the browser tab that already shows the address (or it with "/" added); false when none does.
    bool SelectBrowserTabShowing(const std::string& url);
    // Opens the site's submission page in the browser pane for semi-automatic filling: in the selected
    // tab (a new one when there is none) or in a new tab; with its field map or with the general rules.
    void OpenSiteInBrowser(SEARCHENGINE* site, bool newTab, bool loadFieldMap);
    // Runs the "Auto Submit" dispatcher modally on the sites.
    void RunAutoSubmitDialog(std::vector<SEARCHENGINE*>& sites);
    // The sites of "Auto Submit To All Sites" (or, with unsuccessfulOnly, "... To Unsuccessful Sites").
    static std::vector<SEARCHENGINE*> SitesToSubmit(bool unsuccessfulOnly);
    void MarkProjectModified();
    // Writes the submission report of the site list to the path and opens it; false, with nothing
    // opened, when it could not be written.
    bool CreateSubmitReport(const std::string& path);

    // The "Advertise Calculator" while it is open, else null.
    CCalculatorDlg* GetCalculator() const;

    // Job timers: a job command counts its job, then starts its timer; each tick animates the
    // message pane and reports the end once no counted job runs.
    void StartJobTimer(int timer);
    bool IsJobTimerRunning(int timer) const;
    void OnJobTimerTick(int timer);
    void SetJobTimerPeriod(int timer, std::chrono::milliseconds period);
    static int s_animationCounter;

    // The link jobs as their commands start them, without the commands' dialogs.
    void StartLinkSearch();
    void StartLinkChecks(int command);
    void StartLinksReport(const std::string& path);
    void StartSiteRankUpdate();
    // "Create Links Report"'s proposed file name: "<host>-<YYYY-MM-DD>.html".
    static std::string LinksReportFileName();
    // Where the link jobs post (found links, changed rows; changed sites and the update's end).
    uint32_t GetLinkNotifyId() const { return m_linkNotifyId; }
    uint32_t GetSiteNotifyId() const { return m_siteNotifyId; }

protected:
    bool TryBefore(wxEvent& event) override;

private:
    void BuildMenuBar();
    void BuildToolBar();
    void BuildStatusBar();
    void BuildAccelerators();
    void PlaceStatusControls();
    bool RouteToActiveView(wxEvent& event);
    bool RouteToBrowser(wxEvent& event);
    void OnChildFocus(wxChildFocusEvent& event);
    void RefreshSiteStates();

    void OnCloseWindow(wxCloseEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnEditWebsiteInfo(wxCommandEvent& event);
    void OnCreateSubmitReport(wxCommandEvent& event);
    void OnAutoSubmit(wxCommandEvent& event);
    void OnStop(wxCommandEvent& event);
    void OnInternetOption(wxCommandEvent& event);
    void OnRoiCalculator(wxCommandEvent& event);
    void OnViewBar(wxCommandEvent& event);
    void OnViewItem(wxCommandEvent& event);
    void OnUpdateCommand(wxUpdateUIEvent& event);
    void OnLinkJobCommand(wxCommandEvent& event);
    void OnLinkJobMessage(uint32_t message, void* record, intptr_t index);
    void OnSiteJobMessage(uint32_t message, void* record, intptr_t index);

    wxSplitterWindow* m_splitter = nullptr;
    wxWindow* m_leftHost = nullptr;
    CBrowseView* m_browse = nullptr;
    wxStaticText* m_statusText = nullptr;
    wxGauge* m_jobProgress = nullptr;
    wxGauge* m_pageProgress = nullptr;
    CItemView* m_itemView = nullptr;
    wxWeakRef<wxWindow> m_activeView;
    bool m_routing = false;
    bool m_holdActiveView = false;
    wxTimer m_jobTimers[3];
    std::chrono::milliseconds m_jobPeriods[3];
    wxWeakRef<CCalculatorDlg> m_calculator;
    uint32_t m_linkNotifyId = 0;
    uint32_t m_siteNotifyId = 0;
};
