#pragma once

#include "core/PageRankUpdate.h"
#include "ui/BrowseView.h"
#include "ui/ListViewBase.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/accel.h>
#include <wx/docview.h>
#include <wx/timer.h>
#include <wx/weakref.h>

class CJobCounter;
class ISubmitSite;
class wxFileHistory;
class wxGauge;
class wxSplitterWindow;

// The main window both programs build on: a splitter of the program's left pane and the browser pane;
// menus whose shortcut texts are shown, not bound; the toolbar with the page progress bar; the message
// pane; commands routed to the browser tab and the active view first; F6 between the panes; the
// report, the automatic runs, the page-rank update and "Internet Option"; and, before the project's
// records go, background work brought to rest. The program supplies its command ids, its own menu
// texts, its panes, its status bar, its keys and what is its alone.
class CSubmitterFrame : public wxDocParentFrame, public IActiveViewHost, public IPageStatusSink {
public:
    // The program's ids of the commands both main windows have.
    struct CommandIds {
        int findNext;
        int selectAll;
        int invertSelection;
        int up;
        int down;
        int report;
        int autoSubmitAll;
        int autoSubmitUnsuccessful;
        int rankStart;
        int rankStop;
        int internetOption;
        int viewToolbar;
        int viewStatusBar;
        int recentFileNone;
        int browserBack;
        int browserForward;
        int browserStop;
        int browserRefresh;
        int pageProgress;
    };

    // What the program gives its main window.
    struct Setup {
        const char* caption;      // after the document title in the window's caption
        const char* programName;  // as "Internet Option" names the program
        CommandIds ids;
        // The texts of the program's own menu items (shortcut text after a TAB); the items both programs
        // have take the shared texts.
        const std::map<int, const char*>& ownMenuTexts;
        // The commands of the lists: they reach no document.
        std::vector<int> listCommands;
        // The toolbar: the page progress bar's width (in its 80-pixel place), and a spare separator after it.
        int pageProgressWidth;
        bool spareToolSeparator;
    };

    // One entry of a menu: a command (an id converts to one), a check item, a separator or a submenu.
    struct MenuEntry {
        MenuEntry(int command) : id(command) {}  // NOLINT: menus are written as lists of ids
        int id;
        bool check = false;
        const char* submenu = nullptr;
        std::vector<MenuEntry> entries;
    };
    static MenuEntry CheckItem(int id);
    static MenuEntry Separator();
    static MenuEntry Submenu(const char* title, std::vector<MenuEntry> entries);
    struct Menu {
        const char* title;
        std::vector<MenuEntry> entries;
    };

    // The text of the item as the program shows it, shortcut text after a TAB; empty for no item.
    static std::string MenuTextOf(const Setup& setup, int id);

    ~CSubmitterFrame() override;

    wxSplitterWindow* GetSplitter() const { return m_splitter; }
    CBrowseView* GetBrowseView() const { return m_browse; }
    wxGauge* GetPageProgress() const { return m_pageProgress; }
    // The project's one document, or null.
    wxDocument* GetProjectDocument() const;
    void MarkProjectModified();

    // The list or browser pane that commands reach first: the one that last took the focus or the
    // pointer. A view on its way out is forgotten.
    void SetActiveView(wxWindow* view) override;
    void ForgetView(wxWindow* view);
    wxWindow* GetActiveView() const { return m_activeView.get(); }

    // The recent-file list in the first menu, before its last separator; "Recent File", disabled, when
    // there is none.
    void UpdateRecentFileMenu(const wxFileHistory& history);
    // "<document title> - <caption>", or the caption alone without a title.
    void UpdateTitle();

    // The page progress bar on the toolbar and the message pane of the status bar.
    void SetPageProgress(int position, int maximum) override;
    void ShowStatusText(const std::string& text) override;
    // The help of a menu item or toolbar button while it is pointed at; "Ready" once the menu has
    // closed or the pointer has left the button.
    void DoGiveHelp(const wxString& text, bool show) override;

    // Shows the address in the browser pane: in the selected tab (a new one when there is none) or in a
    // new tab. The list that asked stays the active view and keeps the focus. The tab shows a plain
    // page: a selected tab that was filling a site's forms lets go of its site first. The tab's view,
    // or null.
    CIEView* OpenPageInBrowser(const std::string& url, bool newTab);
    // Selects the browser tab that already shows the address (or it with "/" added); false when none does.
    bool SelectBrowserTabShowing(const std::string& url);
    // Opens the site's submission page in the browser pane for semi-automatic filling (as
    // OpenPageInBrowser), with its field map or with the general rules.
    void OpenSubmitSiteInBrowser(std::shared_ptr<ISubmitSite> site, bool newTab, bool withFieldMap);
    // Runs the "Auto Submit" dispatcher modally on the sites.
    void RunDispatcher(std::vector<std::shared_ptr<ISubmitSite>> sites);

    // Writes the submission report of the site list to the path and opens it; false, with nothing
    // opened, when it could not be written.
    bool CreateSubmitReport(const std::string& path);

    // Before the project's records are released (New, Open, exit): the stop event is set, the program's
    // own jobs end, the page-rank update is stopped and joined, every submission ends and its hidden
    // window goes, and every browser tab lets go of its site.
    void BringBackgroundWorkToRest();
    // The window's own timers stop (before it is destroyed).
    virtual void StopTimers();

protected:
    CSubmitterFrame(wxDocManager* manager, const Setup& setup);

    // Construction, in this order: the panes (the left one a child of the splitter), the bars, the keys.
    void SetPanes(wxWindow* left, CBrowseView* browse, int leftWidth);
    void BuildMenuBar(const std::vector<Menu>& menus);
    void BuildToolBar();
    // The framework's status bar: the message pane and the caps-lock, num-lock and scroll-lock indicators.
    void BuildLockKeyStatusBar();
    void SetKeys(const std::vector<wxAcceleratorEntry>& keys);
    // The label of the item as wx gets it: the text before the TAB.
    wxString LabelOf(int id) const;
    // The file dialog of a report: the chosen path with the extension, or empty when cancelled.
    std::string AskReportPath(const std::string& proposedName);
    // The commands' own posts arrive here from other threads and are handled on the UI thread.
    uint32_t RegisterNotices(std::function<void(uint32_t message, void* record, intptr_t index)> handler);
    bool TryBefore(wxEvent& event) override;

    // What the program adds.
    // The list commands (and others) reach the views: by default the active view.
    virtual bool RouteToViews(wxEvent& event);
    virtual std::string ProposedReportName() const = 0;
    virtual bool WriteSubmitReport(const std::string& path) = 0;
    // The sites of "Auto Submit To All Sites" (or "... To Unsuccessful Sites"), through the dispatcher.
    virtual void AutoSubmit(bool unsuccessfulOnly) = 0;
    // The site list's "Submit State" cells show the records' states again.
    virtual void RefreshSiteStates() = 0;
    virtual CPageRankUpdate& RankUpdate() = 0;
    virtual std::vector<CPageRankUpdate::Site> RankSites() const = 0;
    // UI thread: a rank was taken into the record of row index; and the update's end.
    virtual void OnRankTaken(void* record, long index) = 0;
    virtual void OnRankUpdateDone() {}
    // The stop commands: the stop event is set and running queries and downloads are abandoned.
    virtual void CancelBackgroundWork();
    // Before StopBackgroundWork: the program's jobs that are not submissions end.
    virtual void StopProgramWork() {}
    virtual CJobCounter& Jobs() = 0;

private:
    bool RouteToBrowser(wxEvent& event);
    bool IsListCommand(int id) const;
    void UpdateLockIndicators();
    void OnChildFocus(wxChildFocusEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void OnReport(wxCommandEvent& event);
    void OnAutoSubmit(wxCommandEvent& event);
    void OnStartRankUpdate(wxCommandEvent& event);
    void OnStopRankUpdate(wxCommandEvent& event);
    void OnRankNotice(uint32_t message, void* record, intptr_t index);
    void OnInternetOption(wxCommandEvent& event);
    void OnViewBar(wxCommandEvent& event);
    void OnSwitchPane(wxCommandEvent& event);
    void OnUpdateCommand(wxUpdateUIEvent& event);

    const Setup& m_setup;
    wxSplitterWindow* m_splitter = nullptr;
    CBrowseView* m_browse = nullptr;
    wxGauge* m_pageProgress = nullptr;
    wxWeakRef<wxWindow> m_activeView;
    bool m_routing = false;
    bool m_holdActiveView = false;
    wxTimer m_lockTimer;
    // The page-rank update posts here (from its worker); the ranks are taken on the UI thread.
    uint32_t m_rankNotifyId = 0;
};
