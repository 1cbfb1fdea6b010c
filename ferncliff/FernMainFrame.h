#pragma once

#include "PadRecords.h"
#include "core/PageRankUpdate.h"
#include "workspace/BrowseView.h"
#include "workspace/ListViewBase.h"

#include <memory>
#include <string>
#include <vector>

#include <wx/docview.h>
#include <wx/timer.h>
#include <wx/weakref.h>

class CHalvynDoc;
class CHalvynView;
class wxFileHistory;
class wxGauge;
class wxSplitterWindow;

// Ferncliff's main window: menu bar, toolbar with the page progress bar, status bar with the lock-key
// indicators, and a splitter holding the site list and the browser pane.
class CMainFrame : public wxDocParentFrame, public IActiveViewHost, public IPageStatusSink {
public:
    explicit CMainFrame(wxDocManager* manager);
    ~CMainFrame() override;

    // The text of every menu item as the program shows it, shortcut text after a TAB included.
    static std::string MenuText(int id);
    // The width of the site-list pane: the default column widths and 20.
    static int InitialListWidth();

    CHalvynView* GetSiteList() const { return m_list; }
    CBrowseView* GetBrowseView() const { return m_browse; }
    wxSplitterWindow* GetSplitter() const { return m_splitter; }
    wxGauge* GetPageProgress() const { return m_pageProgress; }
    CHalvynDoc* GetProjectDoc() const;

    void SetActiveView(wxWindow* view) override;
    wxWindow* GetActiveView() const { return m_activeView.get(); }

    // Shows the recent-file list in the "&File" menu, before "E&xit".
    void UpdateRecentFileMenu(const wxFileHistory& history);
    // "<document title> - Halvyn", or "Halvyn" without a title.
    void UpdateTitle();

    void SetPageProgress(int position, int maximum) override;
    void ShowStatusText(const std::string& text) override;

    // Before the project's records are released (New, Open, exit): the stop event is set, the page-rank
    // worker's query is abandoned and the worker joined, every submission ends, and every browser tab
    // lets go of its site.
    void BringBackgroundWorkToRest();
    // The window's own timers stop (before it is destroyed).
    void StopTimers();

    // The report file name proposed for the program's name: "<name>.HTM", with every "/" and control
    // character and a leading dot made "_" and the name cut to fit a file name; none for no name.
    static std::string ReportFileName(const std::string& title);
    // Writes the HTML report there and opens it; false when it could not be written.
    bool CreateSubmitReport(const std::string& path);
    // Opens the site's submission page in the browser pane, in the selected tab (a new one when there is
    // none) or in a new tab.
    void OpenSiteInBrowser(PADSITE* site, bool newTab);
    bool CanOpenSitesInTabs() const;
    // Runs the "Auto Submit" dispatcher modally on the sites.
    void RunAutoSubmitDialog(std::vector<PADSITE*>& sites);
    bool CanSubmit() const;
    // The sites of "Auto Submit To All Sites" (or, with unsuccessfulOnly, "... To Unsuccessful Sites").
    static std::vector<PADSITE*> SitesToSubmit(bool unsuccessfulOnly);
    void MarkProjectModified();

    // The page-rank update; tests put a query of their own in place of the rank service.
    CPageRankUpdate& RankUpdate() { return *m_rankUpdate; }

protected:
    bool TryBefore(wxEvent& event) override;

private:
    void BuildMenuBar();
    void BuildToolBar();
    void BuildStatusBar();
    void BuildAccelerators();
    bool RouteToBrowser(wxEvent& event);
    void UpdateLockIndicators();

    void OnCloseWindow(wxCloseEvent& event);
    void OnEditDescription(wxCommandEvent& event);
    void OnReport(wxCommandEvent& event);
    void OnAutoSubmit(wxCommandEvent& event);
    void OnStartRankUpdate(wxCommandEvent& event);
    void OnStopRankUpdate(wxCommandEvent& event);
    void OnInternetOption(wxCommandEvent& event);
    void OnViewBar(wxCommandEvent& event);
    void OnSwitchPane(wxCommandEvent& event);
    void OnUpdateCommand(wxUpdateUIEvent& event);

    wxSplitterWindow* m_splitter = nullptr;
    CHalvynView* m_list = nullptr;
    CBrowseView* m_browse = nullptr;
    wxGauge* m_pageProgress = nullptr;
    wxWeakRef<wxWindow> m_activeView;
    bool m_routing = false;
    bool m_holdActiveView = false;
    wxTimer m_lockTimer;
    std::unique_ptr<CPageRankUpdate> m_rankUpdate;
    // The page-rank worker posts the sites whose rank it found here (it survives the window).
    uint32_t m_rankNotifyId = 0;
};
