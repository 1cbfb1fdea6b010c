#pragma once

#include "core/PageRankUpdate.h"
#include "ferncliff/core/PadRecords.h"
#include "ui/SubmitterFrame.h"

#include <memory>
#include <string>
#include <vector>

class CHalvynDoc;
class CHalvynView;

// Ferncliff's main window: the shared main window with Ferncliff's menus, the status bar with the
// lock-key indicators, the site list on the left, F6 between the panes and its own page-rank update.
class CMainFrame : public CSubmitterFrame {
public:
    explicit CMainFrame(wxDocManager* manager);
    ~CMainFrame() override;

    // The text of every menu item as the program shows it, shortcut text after a TAB included.
    static std::string MenuText(int id);
    // The width of the site-list pane: the default column widths and 20.
    static int InitialListWidth();

    CHalvynView* GetSiteList() const { return m_list; }
    CHalvynDoc* GetProjectDoc() const;

    // The report file name proposed for the program's name: "<name>.HTM", with every "/" and control
    // character and a leading dot made "_" and the name cut to fit a file name; none for no name.
    static std::string ReportFileName(const std::string& title);
    // Opens the site's submission page in the browser pane, in the selected tab (a new one when there is
    // none) or in a new tab.
    void OpenSiteInBrowser(PADSITE* site, bool newTab);
    bool CanOpenSitesInTabs() const;
    // Runs the "Auto Submit" dispatcher modally on the sites.
    void RunAutoSubmitDialog(std::vector<PADSITE*>& sites);
    bool CanSubmit() const;
    // The sites of "Auto Submit To All Sites" (or, with unsuccessfulOnly, "... To Unsuccessful Sites").
    static std::vector<PADSITE*> SitesToSubmit(bool unsuccessfulOnly);

    // The page-rank update; tests put a query of their own in place of the rank service.
    CPageRankUpdate& RankUpdate() override { return *m_rankUpdate; }

protected:
    // The list commands reach the site list whichever view is active.
    bool RouteToViews(wxEvent& event) override;
    std::string ProposedReportName() const override;
    bool WriteSubmitReport(const std::string& path) override;
    void AutoSubmit(bool unsuccessfulOnly) override;
    void RefreshSiteStates() override;
    std::vector<CPageRankUpdate::Site> RankSites() const override;
    void OnRankTaken(void* record, long index) override;
    CJobCounter& Jobs() override;

private:
    void OnEditDescription(wxCommandEvent& event);

    CHalvynView* m_list = nullptr;
    std::unique_ptr<CPageRankUpdate> m_rankUpdate;
};
