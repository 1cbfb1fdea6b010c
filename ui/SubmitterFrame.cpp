#include "ui/SubmitterFrame.h"

#include "core/AutoSubmitDlg.h"
#include "core/BackgroundWork.h"
#include "core/HtmlWriter.h"
#include "core/IEView.h"
#include "core/Messages.h"
#include "core/StopEvent.h"
#include "platform/FileFilter.h"
#include "platform/NotifyTarget.h"
#include "res/QuillmarkImages.h"
#include "ui/InternetOptionDlg.h"
#include "ui/ProjectDocument.h"
#include "ui/ReportFileFilter.h"
#include "ui/SaveTarget.h"

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/filehistory.h>
#include <wx/gauge.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include <gtk/gtk.h>

#include <algorithm>

namespace {

// The timer of the lock-key indicators; the programs' own timers take other ids.
constexpr int kLockTimerId = 100;

// A click into a web page gives WebKit the keyboard focus without a focus event of wx's: the window's
// own focus change tells the main window that the browser pane is now the active view.
void OnWindowSetFocus(GtkWindow*, GtkWidget* widget, gpointer data)
{
    auto* frame = static_cast<CSubmitterFrame*>(data);
    CBrowseView* pane = frame->GetBrowseView();
    if (widget && pane && pane->GetHandle() && gtk_widget_is_ancestor(widget, pane->GetHandle()))
        frame->SetActiveView(pane);
}

// Removes the keys GTK bound to a menu item (wx gives the framework's stock commands GTK's stock keys)
// and shows the item's shortcut text without binding it: the frame's accelerator table alone decides
// which keys act.
void ShowShortcutTextOnly(wxMenuItem* item, const wxString& shortcut)
{
    GtkWidget* widget = item->GetMenuItem();
    if (!widget)
        return;
    GList* closures = gtk_widget_list_accel_closures(widget);
    for (GList* node = closures; node; node = node->next) {
        GClosure* closure = static_cast<GClosure*>(node->data);
        GtkAccelGroup* group = gtk_accel_group_from_accel_closure(closure);
        if (!group)
            continue;
        GtkAccelKey* key = gtk_accel_group_find(
            group, [](GtkAccelKey*, GClosure* c, gpointer data) -> gboolean { return c == data; }, closure);
        if (key)
            gtk_widget_remove_accelerator(widget, group, key->accel_key, key->accel_mods);
    }
    g_list_free(closures);

    GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
    if (!child || !GTK_IS_ACCEL_LABEL(child))
        return;
    guint key = 0;
    GdkModifierType mods = GdkModifierType(0);
    if (!shortcut.empty()) {
        wxString gtkName = shortcut;
        gtkName.Replace("Ctrl+", "<Control>");
        gtk_accelerator_parse(gtkName.utf8_str(), &key, &mods);
    }
    gtk_accel_label_set_accel(GTK_ACCEL_LABEL(child), key, mods);
}

void ShowShortcutTextsOnly(wxMenu* menu, const CSubmitterFrame::Setup& setup)
{
    for (wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSubMenu())
            ShowShortcutTextsOnly(item->GetSubMenu(), setup);
        else if (!item->IsSeparator())
            ShowShortcutTextOnly(item,
                                 wxString::FromUTF8(CSubmitterFrame::MenuTextOf(setup, item->GetId())).AfterFirst('\t'));
    }
}

void AppendEntries(wxMenu* menu, const std::vector<CSubmitterFrame::MenuEntry>& entries,
                   const std::function<wxString(int)>& labelOf)
{
    for (const CSubmitterFrame::MenuEntry& entry : entries) {
        if (entry.submenu) {
            auto* sub = new wxMenu;
            AppendEntries(sub, entry.entries, labelOf);
            menu->AppendSubMenu(sub, entry.submenu);
        } else if (entry.id == wxID_SEPARATOR) {
            menu->AppendSeparator();
        } else {
            menu->Append(entry.id, labelOf(entry.id), wxEmptyString, entry.check ? wxITEM_CHECK : wxITEM_NORMAL);
        }
    }
}

}  // namespace

CSubmitterFrame::MenuEntry CSubmitterFrame::CheckItem(int id)
{
    MenuEntry entry(id);
    entry.check = true;
    return entry;
}

CSubmitterFrame::MenuEntry CSubmitterFrame::Separator()
{
    return MenuEntry(wxID_SEPARATOR);
}

CSubmitterFrame::MenuEntry CSubmitterFrame::Submenu(const char* title, std::vector<MenuEntry> entries)
{
    MenuEntry entry(wxID_ANY);
    entry.submenu = title;
    entry.entries = std::move(entries);
    return entry;
}

std::string CSubmitterFrame::MenuTextOf(const Setup& setup, int id)
{
    auto own = setup.ownMenuTexts.find(id);
    if (own != setup.ownMenuTexts.end())
        return own->second;
    const CommandIds& ids = setup.ids;
    const std::pair<int, const char*> shared[] = {
        {wxID_NEW, "&New\tCtrl+N"},
        {wxID_OPEN, "&Open...\tCtrl+O"},
        {wxID_SAVE, "&Save\tCtrl+S"},
        {wxID_SAVEAS, "Save &As..."},
        {wxID_PRINT, "&Print...\tCtrl+P"},
        {wxID_PREVIEW, "Print Pre&view"},
        {wxID_PRINT_SETUP, "P&rint Setup..."},
        {ids.recentFileNone, "Recent File"},
        {wxID_EXIT, "E&xit"},
        {wxID_CUT, "Cu&t\tCtrl+X"},
        {wxID_COPY, "&Copy\tCtrl+C"},
        {wxID_PASTE, "&Paste\tCtrl+V"},
        {wxID_FIND, "&Find\tCtrl+F"},
        {ids.findNext, "Find &Next\tCtrl+N"},
        {ids.selectAll, "Select &All\tCtrl+A"},
        {ids.invertSelection, "&Invert Selection\tCtrl+I"},
        {ids.up, "Up"},
        {ids.down, "Down"},
        {ids.autoSubmitAll, "Auto Submit To All Sites"},
        {ids.autoSubmitUnsuccessful, "Auto Submit To Unsuccessful Sites"},
        {ids.rankStart, "Start Update"},
        {ids.rankStop, "Stop Update"},
        {ids.internetOption, "Internet Option"},
        {ids.viewToolbar, "&Toolbar"},
        {ids.viewStatusBar, "&Status Bar"},
    };
    for (const auto& [command, text] : shared)
        if (command == id)
            return text;
    return std::string();
}

CSubmitterFrame::CSubmitterFrame(wxDocManager* manager, const Setup& setup)
    : wxDocParentFrame(manager, nullptr, wxID_ANY, setup.caption, wxDefaultPosition, wxSize(1024, 720)),
      m_setup(setup),
      m_lockTimer(this, kLockTimerId)
{
    m_splitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                      wxSP_3D | wxSP_LIVE_UPDATE | wxCLIP_CHILDREN);
    m_splitter->SetMinimumPaneSize(40);

    const CommandIds& ids = m_setup.ids;
    Bind(wxEVT_CLOSE_WINDOW, &CSubmitterFrame::OnCloseWindow, this);
    Bind(wxEVT_MENU, &CSubmitterFrame::OnReport, this, ids.report);
    Bind(wxEVT_MENU, &CSubmitterFrame::OnAutoSubmit, this, ids.autoSubmitAll);
    Bind(wxEVT_MENU, &CSubmitterFrame::OnAutoSubmit, this, ids.autoSubmitUnsuccessful);
    Bind(wxEVT_MENU, &CSubmitterFrame::OnStartRankUpdate, this, ids.rankStart);
    Bind(wxEVT_MENU, &CSubmitterFrame::OnStopRankUpdate, this, ids.rankStop);
    Bind(wxEVT_MENU, &CSubmitterFrame::OnInternetOption, this, ids.internetOption);
    Bind(wxEVT_MENU, &CSubmitterFrame::OnViewBar, this, ids.viewToolbar);
    Bind(wxEVT_MENU, &CSubmitterFrame::OnViewBar, this, ids.viewStatusBar);
    // F6 and Shift+F6, where the program binds keys to them.
    Bind(wxEVT_MENU, &CSubmitterFrame::OnSwitchPane, this, wxID_FORWARD);
    Bind(wxEVT_MENU, &CSubmitterFrame::OnSwitchPane, this, wxID_BACKWARD);
    Bind(wxEVT_UPDATE_UI, &CSubmitterFrame::OnUpdateCommand, this);
    Bind(wxEVT_CHILD_FOCUS, &CSubmitterFrame::OnChildFocus, this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { UpdateLockIndicators(); }, kLockTimerId);
    m_rankNotifyId = RegisterNotices(
        [this](uint32_t message, void* record, intptr_t index) { OnRankNotice(message, record, index); });
    g_signal_connect(GetHandle(), "set-focus", G_CALLBACK(OnWindowSetFocus), this);
}

CSubmitterFrame::~CSubmitterFrame()
{
    UnregisterNotifyTarget(m_rankNotifyId);
    if (GetHandle())
        g_signal_handlers_disconnect_by_data(GetHandle(), this);
    m_lockTimer.Stop();
}

uint32_t CSubmitterFrame::RegisterNotices(std::function<void(uint32_t, void*, intptr_t)> handler)
{
    return RegisterNotifyTarget([this, handler = std::move(handler)](uint32_t message, void* record, intptr_t index) {
        CallAfter([handler, message, record, index] { handler(message, record, index); });
    });
}

void CSubmitterFrame::SetPanes(wxWindow* left, CBrowseView* browse, int leftWidth)
{
    m_browse = browse;
    m_splitter->SplitVertically(left, browse, leftWidth);
    // A browser tab chosen on the pane's tab strip becomes the active view.
    m_browse->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& event) {
        SetActiveView(m_browse);
        event.Skip();
    });
}

wxString CSubmitterFrame::LabelOf(int id) const
{
    // The label wx gets stops before the TAB: wx would bind the shortcut text as a key of its own.
    return wxString::FromUTF8(MenuTextOf(m_setup, id)).BeforeFirst('\t');
}

void CSubmitterFrame::BuildMenuBar(const std::vector<Menu>& menus)
{
    auto* bar = new wxMenuBar;
    for (const Menu& menu : menus) {
        auto* popup = new wxMenu;
        AppendEntries(popup, menu.entries, [this](int id) { return LabelOf(id); });
        bar->Append(popup, menu.title);
    }
    SetMenuBar(bar);
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        ShowShortcutTextsOnly(bar->GetMenu(i), m_setup);
}

void CSubmitterFrame::BuildToolBar()
{
    const CommandIds& ids = m_setup.ids;
    wxToolBar* bar = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TEXT | wxTB_HORZ_LAYOUT);
    bar->SetToolBitmapSize(wxSize(16, 16));
    struct Tool {
        int id;
        const char* caption;
        const char* const* image;
    };
    const Tool tools[] = {
        {wxID_NEW, "New", tool_new_xpm},
        {wxID_OPEN, "Open", tool_open_xpm},
        {wxID_SAVE, "Save", tool_save_xpm},
        {ids.report, "Report", tool_report_xpm},
        {ids.autoSubmitAll, "Submit", tool_submit_xpm},
        {wxID_PRINT, "Print", tool_print_xpm},
        {wxID_ABOUT, "About", tool_about_xpm},
        {ids.up, "UP", tool_up_xpm},
        {ids.down, "DOWN", tool_down_xpm},
    };
    for (const Tool& t : tools)
        bar->AddTool(t.id, t.caption, wxBitmap(t.image), wxStripMenuCodes(LabelOf(t.id)));
    bar->AddSeparator();
    const Tool browserTools[] = {
        {ids.browserBack, "Back", tool_back_xpm},
        {ids.browserForward, "Forwad", tool_forward_xpm},
        {ids.browserStop, "STOP", tool_stop_xpm},
        {ids.browserRefresh, "REFRESH", tool_refresh_xpm},
    };
    for (const Tool& t : browserTools)
        bar->AddTool(t.id, t.caption, wxBitmap(t.image), t.caption);
    bar->AddControl(new wxStaticText(bar, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(12, 1)));
    // The page progress bar stands in an 80-pixel place of the toolbar, a little inside it.
    m_pageProgress = new wxGauge(bar, ids.pageProgress, 100, wxDefaultPosition, wxSize(m_setup.pageProgressWidth, 14),
                                 wxGA_HORIZONTAL | wxGA_SMOOTH);
    m_pageProgress->SetValue(0);
    bar->AddControl(m_pageProgress);
    if (m_setup.spareToolSeparator)
        bar->AddSeparator();
    bar->Realize();
}

void CSubmitterFrame::BuildLockKeyStatusBar()
{
    wxStatusBar* bar = CreateStatusBar(4);
    const int widths[4] = {-1, 40, 40, 40};
    bar->SetStatusWidths(4, widths);
    SetStatusText("Ready", 0);
    UpdateLockIndicators();
    m_lockTimer.Start(500);
}

void CSubmitterFrame::UpdateLockIndicators()
{
    wxStatusBar* bar = GetStatusBar();
    GdkDisplay* display = gdk_display_get_default();
    GdkKeymap* keymap = display ? gdk_keymap_get_for_display(display) : nullptr;
    if (!bar || bar->GetFieldsCount() < 4 || !keymap)
        return;
    const bool states[3] = {gdk_keymap_get_caps_lock_state(keymap) != FALSE,
                            gdk_keymap_get_num_lock_state(keymap) != FALSE,
                            gdk_keymap_get_scroll_lock_state(keymap) != FALSE};
    const char* const names[3] = {"CAP", "NUM", "SCRL"};
    for (int i = 0; i < 3; ++i) {
        const wxString text = states[i] ? names[i] : "";
        if (bar->GetStatusText(i + 1) != text)
            bar->SetStatusText(text, i + 1);
    }
}

void CSubmitterFrame::SetKeys(const std::vector<wxAcceleratorEntry>& keys)
{
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(keys.size()), keys.data()));
}

wxDocument* CSubmitterFrame::GetProjectDocument() const
{
    wxDocManager* manager = GetDocumentManager();
    if (!manager || manager->GetDocumentsVector().empty())
        return nullptr;
    return manager->GetDocumentsVector().front();
}

void CSubmitterFrame::MarkProjectModified()
{
    if (wxDocument* doc = GetProjectDocument())
        doc->Modify(true);
}

void CSubmitterFrame::UpdateRecentFileMenu(const wxFileHistory& history)
{
    const int none = m_setup.ids.recentFileNone;
    wxMenu* first = GetMenuBar() ? GetMenuBar()->GetMenu(0) : nullptr;
    if (!first)
        return;
    for (int id = wxID_FILE1; id <= wxID_FILE9; ++id)
        if (first->FindChildItem(id))
            first->Destroy(id);
    if (first->FindChildItem(none))
        first->Destroy(none);
    size_t exitPos = 0;
    if (!first->FindChildItem(wxID_EXIT, &exitPos) || exitPos == 0)
        return;
    const size_t pos = exitPos - 1;  // before the separator above "E&xit"
    if (history.GetCount() == 0) {
        first->Insert(pos, none, LabelOf(none));
        return;
    }
    for (size_t i = 0; i < history.GetCount(); ++i) {
        wxString path = history.GetHistoryFile(i);
        path.Replace("&", "&&");
        path.Replace("\t", " ");
        first->Insert(pos + i, wxID_FILE1 + static_cast<int>(i), wxString::Format("&%d %s", int(i + 1), path));
    }
}

void CSubmitterFrame::UpdateTitle()
{
    wxString title;
    if (wxDocument* doc = GetProjectDocument())
        title = doc->GetTitle();
    const wxString caption = m_setup.caption;
    SetTitle(title.empty() ? caption : title + " - " + caption);
}

void CSubmitterFrame::SetActiveView(wxWindow* view)
{
    if (!m_holdActiveView)
        m_activeView = view;
}

void CSubmitterFrame::ForgetView(wxWindow* view)
{
    if (m_activeView.get() == view)
        m_activeView = nullptr;
}

void CSubmitterFrame::OnChildFocus(wxChildFocusEvent& event)
{
    // The list or browser tab that takes the focus becomes the view that commands reach first.
    for (wxWindow* w = wxWindow::FindFocus(); w && w != this; w = w->GetParent()) {
        if (w == m_browse) {
            SetActiveView(m_browse);
            break;
        }
        if (dynamic_cast<CListViewBase*>(w)) {
            SetActiveView(w);
            break;
        }
    }
    event.Skip();
}

bool CSubmitterFrame::IsListCommand(int id) const
{
    return std::find(m_setup.listCommands.begin(), m_setup.listCommands.end(), id) != m_setup.listCommands.end();
}

bool CSubmitterFrame::RouteToViews(wxEvent& event)
{
    wxWindow* view = m_activeView.get();
    if (!view)
        return false;
    if (view == m_browse) {
        // The browser tab's own command; the list commands are not its business.
        if (event.GetId() != wxID_PREVIEW)
            return false;
        CIEView* tab = m_browse->GetSelectedView();
        if (event.GetEventType() == wxEVT_UPDATE_UI) {
            static_cast<wxUpdateUIEvent&>(event).Enable(tab != nullptr);
            return true;
        }
        if (tab)
            tab->OnFilePrintPreview();
        return true;
    }
    return view->GetEventHandler()->ProcessEventLocally(event);
}

bool CSubmitterFrame::RouteToBrowser(wxEvent& event)
{
    const CommandIds& ids = m_setup.ids;
    const int id = event.GetId();
    if (id != ids.browserBack && id != ids.browserForward && id != ids.browserStop && id != ids.browserRefresh)
        return false;
    CIEView* tab = m_browse ? m_browse->GetSelectedView() : nullptr;
    if (event.GetEventType() == wxEVT_UPDATE_UI) {
        bool enable = tab != nullptr;
        if (tab && id == ids.browserBack)
            enable = tab->CanGoBack();
        if (tab && id == ids.browserForward)
            enable = tab->CanGoForward();
        static_cast<wxUpdateUIEvent&>(event).Enable(enable);
        return true;
    }
    if (!tab)
        return true;
    if (id == ids.browserBack) {
        if (tab->CanGoBack())
            tab->OnGoBack();
    } else if (id == ids.browserForward) {
        if (tab->CanGoForward())
            tab->OnGoForward();
    } else if (id == ids.browserStop) {
        tab->OnStopBrowser();
    } else {
        tab->OnRefresh();
    }
    return true;
}

bool CSubmitterFrame::TryBefore(wxEvent& event)
{
    // A window on its way out (a start-up given up, a closed window) may outlive its document manager.
    if (IsBeingDeleted() || (wxTheApp && wxTheApp->IsScheduledForDestruction(this)))
        return wxFrame::TryBefore(event);
    // The browser buttons act on the selected tab; the list commands on the views; then the document
    // (through the document manager), the frame and the application.
    const wxEventType type = event.GetEventType();
    if (!m_routing && (type == wxEVT_MENU || type == wxEVT_UPDATE_UI)) {
        m_routing = true;
        const bool handled = RouteToBrowser(event) || RouteToViews(event);
        m_routing = false;
        if (handled)
            return true;
        // The list commands belong to the lists alone: the document manager would print the left
        // pane's empty drawing.
        if (IsListCommand(event.GetId()))
            return wxFrame::TryBefore(event);
    }
    return wxDocParentFrame::TryBefore(event);
}

void CSubmitterFrame::SetPageProgress(int position, int maximum)
{
    if (!m_pageProgress)
        return;
    if (maximum > 0 && m_pageProgress->GetRange() != maximum)
        m_pageProgress->SetRange(maximum);
    m_pageProgress->SetValue(std::clamp(position, 0, m_pageProgress->GetRange()));
}

void CSubmitterFrame::ShowStatusText(const std::string& text)
{
    SetStatusText(wxString::FromUTF8(text), 0);
}

void CSubmitterFrame::DoGiveHelp(const wxString& text, bool show)
{
    wxDocParentFrame::DoGiveHelp(text, show);
    // Not the text from before the menu: that may be a page's status text long out of date, or blank.
    if (!show)
        SetStatusText("Ready", 0);
}

CIEView* CSubmitterFrame::OpenPageInBrowser(const std::string& url, bool newTab)
{
    if (!m_browse)
        return nullptr;
    // The list that opens the page stays the active view and keeps the focus, so that Up and Down go
    // on walking it while the page loads.
    wxWindow* active = m_activeView.get();
    wxWindow* focus = wxWindow::FindFocus();
    // Selecting the new tab moves the toolkit's focus into its page. While a menu holds the keyboard
    // (a context menu's command) wx learns of that only after the menu has gone, and still counts the
    // list as focused meanwhile: the toolkit's own focus widget is what has to come back.
    GtkWidget* toolkitFocus = GetHandle() ? gtk_window_get_focus(GTK_WINDOW(GetHandle())) : nullptr;
    if (toolkitFocus)
        g_object_ref(toolkitFocus);
    m_holdActiveView = true;
    CIEView* view = nullptr;
    if (newTab || m_browse->GetTabCount() == 0) {
        view = m_browse->OpenNewTab(url, 0);
    } else {
        view = m_browse->GetSelectedView();
        // The page replaces the tab's: the tab no longer fills forms for the site it was filling, for
        // a page a list opens is somebody else's (a site's own page gets its site back from
        // OpenSubmitSiteInBrowser).
        if (view) {
            view->DetachSite();
            view->Navigate(url);
        }
    }
    m_holdActiveView = false;
    m_activeView = active;
    if (focus && wxWindow::FindFocus() != focus) {
        focus->SetFocus();
    } else if (toolkitFocus && gtk_window_get_focus(GTK_WINDOW(GetHandle())) != toolkitFocus &&
               gtk_widget_get_toplevel(toolkitFocus) == GetHandle()) {
        gtk_widget_grab_focus(toolkitFocus);
    }
    if (toolkitFocus)
        g_object_unref(toolkitFocus);
    return view;
}

bool CSubmitterFrame::SelectBrowserTabShowing(const std::string& url)
{
    const int index = m_browse ? m_browse->FindTabShowing(url) : -1;
    if (index == -1)
        return false;
    wxWindow* active = m_activeView.get();
    m_holdActiveView = true;
    m_browse->SelectTab(index);
    m_holdActiveView = false;
    m_activeView = active;
    return true;
}

void CSubmitterFrame::OpenSubmitSiteInBrowser(std::shared_ptr<ISubmitSite> site, bool newTab, bool withFieldMap)
{
    if (!site)
        return;
    // The tab fills the site's pages from the program's details; the user sends the form.
    if (CIEView* view = OpenPageInBrowser(site->GetUrl(), newTab))
        view->SetSite(std::move(site), withFieldMap);
}

void CSubmitterFrame::RunDispatcher(std::vector<std::shared_ptr<ISubmitSite>> sites)
{
    CAutoSubmitDlg dlg(std::move(sites), nullptr);
    dlg.ShowModal();
}

std::string CSubmitterFrame::AskReportPath(const std::string& proposedName)
{
    wxFileDialog dialog(this, "Save As", wxEmptyString, wxString::FromUTF8(proposedName),
                        wxString::FromUTF8(CaseFreeFileFilter(kReportFileFilter)), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (ShowFileDialog(dialog) != wxID_OK)
        return std::string();
    return SavePathFromDialog(dialog, "HTML");
}

void CSubmitterFrame::OnReport(wxCommandEvent&)
{
    const std::string path = AskReportPath(ProposedReportName());
    if (!path.empty())
        CreateSubmitReport(path);
}

bool CSubmitterFrame::CreateSubmitReport(const std::string& path)
{
    // A report that could not be written has been reported; nothing is opened then.
    if (!WriteSubmitReport(path))
        return false;
    OpenReportFile(path);
    return true;
}

void CSubmitterFrame::OnAutoSubmit(wxCommandEvent& event)
{
    AutoSubmit(event.GetId() == m_setup.ids.autoSubmitUnsuccessful);
    MarkProjectModified();
    RefreshSiteStates();
}

void CSubmitterFrame::OnStartRankUpdate(wxCommandEvent&)
{
    g_eventStop.Reset();
    RankUpdate().StartPosting(RankSites(), m_rankNotifyId);
}

void CSubmitterFrame::OnStopRankUpdate(wxCommandEvent&)
{
    if (RankUpdate().IsRunning())
        CancelBackgroundWork();
}

void CSubmitterFrame::CancelBackgroundWork()
{
    // The running query is abandoned at once; the worker then ends by itself.
    RankUpdate().Cancel();
}

void CSubmitterFrame::OnRankNotice(uint32_t message, void* record, intptr_t index)
{
    if (message == WM_RANK_UPDATE_DONE) {
        OnRankUpdateDone();
        return;
    }
    // The rank is written here, on the UI thread; a site of a project that has since been replaced has
    // none waiting and is not touched. A rank that differs from the stored one is a change to save.
    bool changed = false;
    if (message != WM_ROW_UPDATED || !record || !RankUpdate().TakeRank(record, &changed))
        return;
    if (changed)
        MarkProjectModified();
    OnRankTaken(record, static_cast<long>(index));
}

void CSubmitterFrame::OnInternetOption(wxCommandEvent&)
{
    CInternetOptionDlg dlg(this, m_setup.programName);
    dlg.ShowModal();
}

void CSubmitterFrame::OnViewBar(wxCommandEvent& event)
{
    wxWindow* bar = event.GetId() == m_setup.ids.viewToolbar ? static_cast<wxWindow*>(GetToolBar())
                                                             : static_cast<wxWindow*>(GetStatusBar());
    if (!bar)
        return;
    bar->Show(!bar->IsShown());
    SendSizeEvent();
}

void CSubmitterFrame::OnSwitchPane(wxCommandEvent&)
{
    // F6 and Shift+F6: the focus goes to the other pane of the splitter.
    wxWindow* left = m_splitter->GetWindow1();
    if (!left || !m_browse)
        return;
    wxWindow* focus = wxWindow::FindFocus();
    if (focus && (focus == left || left->IsDescendant(focus))) {
        if (CIEView* tab = m_browse->GetSelectedView())
            tab->SetFocus();
    } else {
        left->SetFocus();
    }
}

void CSubmitterFrame::OnUpdateCommand(wxUpdateUIEvent& event)
{
    const CommandIds& ids = m_setup.ids;
    const int id = event.GetId();
    if (id == ids.viewToolbar || id == ids.viewStatusBar) {
        wxWindow* bar = id == ids.viewToolbar ? static_cast<wxWindow*>(GetToolBar())
                                              : static_cast<wxWindow*>(GetStatusBar());
        event.Check(bar && bar->IsShown());
        return;
    }
    if (id == ids.rankStart || id == ids.rankStop) {
        const bool updating = RankUpdate().IsRunning();
        event.Enable(id == ids.rankStop ? updating : !updating);
        return;
    }
    // No recent file, and list commands the views did not take, are disabled.
    if (id == ids.recentFileNone || IsListCommand(id)) {
        event.Enable(false);
        return;
    }
    event.Skip();
}

void CSubmitterFrame::BringBackgroundWorkToRest()
{
    g_eventStop.Set();
    StopProgramWork();
    // Ranks not yet taken, and row reports still on their way, name records that are about to go.
    RankUpdate().Stop();
    StopBackgroundWork(Jobs());
    if (m_browse)
        m_browse->DetachAllSites();
}

void CSubmitterFrame::StopTimers()
{
    m_lockTimer.Stop();
}

void CSubmitterFrame::OnCloseWindow(wxCloseEvent& event)
{
    // Nothing stops before the save question is answered: Cancel leaves every job running.
    auto* doc = dynamic_cast<CProjectDocument*>(GetProjectDocument());
    const int answer = doc && event.CanVeto() ? doc->AskSaveModified() : wxNO;
    if (answer == wxCANCEL) {
        event.Veto();
        return;
    }
    // The exit goes ahead: every background job ends first, so that a save holds all it wrote.
    BringBackgroundWorkToRest();
    if (answer == wxYES && !doc->Save()) {
        event.Veto();
        return;
    }
    StopTimers();
    if (doc)
        doc->Modify(false);  // answered above; the document manager must not ask again
    if (wxDocManager* manager = GetDocumentManager())
        manager->Clear(true);
    Destroy();
}
