/*
 * Builds and runs the application's main document window: a splitter holding a left host panel and
 * the browser pane, plus the menus, toolbar, status bar and key table, and the routing of
 * commands. Menu and update-UI events go through TryBefore to the active view (a list or the
 * browser pane) before the document manager sees them, and list commands the view does not take
 * end disabled at the frame. Background link and site jobs post through two notify targets whose
 * callbacks hop to the event loop with CallAfter and then reach the item view's lists. Three job
 * timers animate the status text and a progress bar until the shared running-job count falls to
 * zero, and g_eventStop, set by Stop and on close, decides whether that end is reported as
 * complete or canceled.
 */
#include "MainFrame.h"

#include "CalculatorDlg.h"
#include "CommandIds.h"
#include "DomainDlg.h"
#include "HtmlWriter.h"
#include "InternetOptionDlg.h"
#include "ItemView.h"
#include "LinkListView.h"
#include "LinkWorkers.h"
#include "SearchWnd.h"
#include "QuillmarkDoc.h"
#include "QuillmarkImages.h"
#include "QuillmarkView.h"
#include "SaveTarget.h"
#include "SubmitReport.h"
#include "core/quillmark/AppData.h"
#include "core/AutoSubmitDlg.h"
#include "core/BackgroundWork.h"
#include "core/IEView.h"
#include "core/quillmark/QuillmarkSite.h"
#include "core/MessageBox.h"
#include "core/Messages.h"
#include "core/PageRankUpdate.h"
#include "core/TextUtil.h"
#include "core/UrlParts.h"
#include "platform/ExternalOpen.h"
#include "platform/ManualResetEvent.h"
#include "platform/FileFilter.h"
#include "platform/NotifyTarget.h"
#include "workspace/ReportFileFilter.h"

#include <wx/accel.h>
#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/filehistory.h>
#include <wx/gauge.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include <gtk/gtk.h>

#include <ctime>
#include <map>

// Shared by all three job timers, so the dots of the status text advance on every tick of
// whichever timer runs.
int CMainFrame::s_animationCounter = 0;

namespace {

// A click into a web page gives WebKit the keyboard focus without a focus event of wx's: the window's
// own focus change tells the main window that the browser pane is now the active view.
void OnWindowSetFocus(GtkWindow*, GtkWidget* widget, gpointer data)
{
    // The frame pointer comes from the user data given to g_signal_connect in the constructor; the
    // handler is disconnected by that same pointer in the destructor.
    auto* frame = static_cast<CMainFrame*>(data);
    CBrowseView* pane = frame->GetBrowseView();
    // A widget that is the pane's own handle or lies below it counts; a focus change to nothing
    // (null widget) or to a widget elsewhere leaves the active view alone.
    if (widget && pane && pane->GetHandle() && gtk_widget_is_ancestor(widget, pane->GetHandle()))
        frame->SetActiveView(pane);
}

// Every menu item's text; a shortcut text stands after the TAB.
const std::map<int, const char*>& MenuTexts()
{
    // Built once, on the first call, and shared by menu building, the labels, the shortcut texts
    // and OnViewItem's tab names.
    static const std::map<int, const char*> texts = {
        {wxID_NEW, "&New\tCtrl+N"},
        {ID_EDIT_WEBSITE_INFO, "&Edit website info\tCtrl+E"},
        {wxID_OPEN, "&Open...\tCtrl+O"},
        {wxID_SAVE, "&Save\tCtrl+S"},
        {wxID_SAVEAS, "Save &As..."},
        {wxID_PRINT, "&Print...\tCtrl+P"},
        {wxID_PREVIEW, "Print Pre&view"},
        {wxID_PRINT_SETUP, "P&rint Setup..."},
        {ID_RECENT_FILE_NONE, "Recent File"},
        {wxID_EXIT, "E&xit"},
        {wxID_CUT, "Cu&t\tCtrl+X"},
        {wxID_COPY, "&Copy\tCtrl+C"},
        {wxID_PASTE, "&Paste\tCtrl+V"},
        {wxID_FIND, "&Find\tCtrl+F"},
        {ID_EDIT_FINDNEXT, "Find &Next\tCtrl+N"},
        {ID_EDIT_SELECTALL, "Select &All\tCtrl+A"},
        {ID_EDIT_INVERTSELECTION, "&Invert Selection\tCtrl+I"},
        {ID_UP, "Up"},
        {ID_DOWN, "Down"},
        {ID_AUTO_SUBMIT_ALL, "Auto Submit To All Sites"},
        {ID_AUTO_SUBMIT_UNSUCCESSFUL, "Auto Submit To Unsuccessful Sites"},
        {ID_CREATE_SUBMIT_REPORT, "Create Submit Report"},
        {ID_PAGERANK_START, "Start Update"},
        {ID_PAGERANK_STOP, "Stop Update"},
        {ID_INTERNET_OPTION, "Internet Option"},
        {ID_SEARCH_LINKS, "Search Links To My Website"},
        {ID_LINKS_REPORT, "Create Links Report"},
        {ID_LINKS_GET_ALL, "Get All"},
        {ID_LINKS_GET_RANK, "Get Page Rank"},
        {ID_LINKS_GET_IP, "Get IP Address"},
        {ID_LINKS_GET_EMAIL, "Get Email Address"},
        {ID_LINKS_STOP, "Stop"},
        {ID_IMPORT_LINKS, "Import Links From File"},
        {ID_OUTPUT_LINKS, "Output Links  To File"},
        {ID_VIEW_TOOLBAR, "&Toolbar"},
        {ID_VIEW_STATUS_BAR, "&Status Bar"},
        {ID_VIEW_ITEM_SITES, "Search Engine Submit"},
        {ID_VIEW_ITEM_PPC, "PPC Manage"},
        {ID_VIEW_ITEM_LINKS, "Link To My Website"},
        {ID_ROI_CALCULATOR, "ROI Calculator"},
        {wxID_ABOUT, "&About Kestry..."},
    };
    return texts;
}

// Commands of the active list; disabled when the active view does not take them.
const int kListCommands[] = {
    wxID_CUT, wxID_COPY, wxID_PASTE, wxID_FIND, ID_EDIT_FINDNEXT, ID_EDIT_SELECTALL, ID_EDIT_INVERTSELECTION,
    ID_UP,    ID_DOWN,   wxID_PRINT, wxID_PREVIEW,
};

// The status texts of one job timer: the running text that gets dots added, and the messages shown
// when the jobs end or are stopped.
struct JobTimerTexts {
    const char* base;
    const char* complete;
    const char* canceled;
};

// Indexed by timer id minus TIMER_SEARCH_LINKS, the same index as m_jobTimers and m_jobPeriods.
const JobTimerTexts kJobTimerTexts[3] = {
    {"Searching ", "Search complete!", "Search canceled!"},
    {"Checking ", "Check complete!", "Check canceled!"},
    {"Updating ", "Update complete!", "Update canceled!"},
};

// The default tick period of each timer, copied into m_jobPeriods by the constructor;
// SetJobTimerPeriod may replace it later.
const std::chrono::milliseconds kJobTimerPeriods[3] = {std::chrono::milliseconds(500), std::chrono::milliseconds(300),
                                                       std::chrono::milliseconds(300)};

// For example wxID_COPY gives "&Copy"; an id missing from the table gives an empty label.
wxString LabelOf(int id)
{
    // The label wx gets stops before the TAB: wx would bind the shortcut text as a key of its own.
    return wxString::FromUTF8(CMainFrame::MenuText(id)).BeforeFirst('\t');
}

// Every menu item is added through here, so its label always comes from MenuTexts; only the two
// bar items of the View menu pass wxITEM_CHECK.
void Append(wxMenu* menu, int id, wxItemKind kind = wxITEM_NORMAL)
{
    menu->Append(id, LabelOf(id), wxEmptyString, kind);
}

// Removes the keys GTK bound to a menu item (wx gives the framework's stock commands GTK's stock keys)
// and shows the item's shortcut text without binding it: the frame's accelerator table alone decides
// which keys act.
void ShowShortcutTextOnly(wxMenuItem* item)
{
    // An item without a GTK widget has neither keys nor a shown shortcut to change.
    GtkWidget* widget = item->GetMenuItem();
    if (!widget)
        return;
    // The list returned by GTK is owned here and freed after the loop; its closures are only
    // looked at, not unreferenced.
    GList* closures = gtk_widget_list_accel_closures(widget);
    for (GList* node = closures; node; node = node->next) {
        GClosure* closure = static_cast<GClosure*>(node->data);
        GtkAccelGroup* group = gtk_accel_group_from_accel_closure(closure);
        if (!group)
            continue;
        // The captureless lambda converts to the plain function pointer GTK expects; it finds the
        // key entry whose closure is the one in hand, so that exact key and modifier pair can be
        // removed from the widget.
        GtkAccelKey* key = gtk_accel_group_find(
            group, [](GtkAccelKey*, GClosure* c, gpointer data) -> gboolean { return c == data; }, closure);
        if (key)
            gtk_widget_remove_accelerator(widget, group, key->accel_key, key->accel_mods);
    }
    g_list_free(closures);

    // Only a GtkAccelLabel child can show a shortcut text; items with any other child keep the
    // label they have.
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
    if (!child || !GTK_IS_ACCEL_LABEL(child))
        return;
    guint key = 0;
    GdkModifierType mods = GdkModifierType(0);
    // For example "&Copy\tCtrl+C" gives "Ctrl+C"; an item without a TAB gives an empty text, and
    // key 0 with no modifiers then clears the shown shortcut.
    const wxString shortcut = wxString::FromUTF8(CMainFrame::MenuText(item->GetId())).AfterFirst('\t');
    if (!shortcut.empty()) {
        wxString gtkName = shortcut;
        // GTK's accelerator syntax writes the Control modifier as "<Control>", so "Ctrl+C" becomes
        // "<Control>C" before parsing.
        gtkName.Replace("Ctrl+", "<Control>");
        gtk_accelerator_parse(gtkName.utf8_str(), &key, &mods);
    }
    // Sets only what the label displays; no key is bound to the item by this call.
    gtk_accel_label_set_accel(GTK_ACCEL_LABEL(child), key, mods);
}

void ShowShortcutTextsOnly(wxMenu* menu)
{
    // Recurses into submenus such as "Page Rank" and "Update My Link Info"; separators are skipped
    // because they have no text or keys.
    for (wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSubMenu())
            ShowShortcutTextsOnly(item->GetSubMenu());
        else if (!item->IsSeparator())
            ShowShortcutTextOnly(item);
    }
}

}  // namespace

std::string CMainFrame::MenuText(int id)
{
    // An id missing from the table gives an empty string rather than a null pointer.
    auto it = MenuTexts().find(id);
    return it != MenuTexts().end() ? it->second : std::string();
}

CMainFrame::CMainFrame(wxDocManager* manager)
    : wxDocParentFrame(manager, nullptr, wxID_ANY, "Kestry", wxDefaultPosition, wxSize(1024, 720))
{
    // Each timer's event carries the id TIMER_SEARCH_LINKS plus its index, which is how OnTimer
    // and OnJobTimerTick find its texts and period again.
    for (int i = 0; i < 3; ++i) {
        m_jobTimers[i].SetOwner(this, TIMER_SEARCH_LINKS + i);
        m_jobPeriods[i] = kJobTimerPeriods[i];
    }
    SetIcon(wxIcon(quillmark_xpm));

    // Live update redraws both panes while the sash moves; neither pane can be dragged below 40
    // pixels.
    m_splitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                      wxSP_3D | wxSP_LIVE_UPDATE | wxCLIP_CHILDREN);
    m_splitter->SetMinimumPaneSize(40);
    // The left panel with its vertical sizer is the host kept in m_leftHost; the browser pane
    // takes the right side.
    wxPanel* left = new wxPanel(m_splitter, wxID_ANY);
    left->SetSizer(new wxBoxSizer(wxVERTICAL));
    m_leftHost = left;
    m_browse = new CBrowseView(m_splitter);
    // The left pane starts 400 pixels wide.
    m_splitter->SplitVertically(m_leftHost, m_browse, 400);

    // The menu bar has to exist before the accelerators go in: its GTK keys are removed there so
    // that only the table built by BuildAccelerators acts.
    BuildMenuBar();
    BuildToolBar();
    BuildStatusBar();
    BuildAccelerators();

    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnCloseWindow, this);
    Bind(wxEVT_TIMER, &CMainFrame::OnTimer, this);
    Bind(wxEVT_MENU, &CMainFrame::OnEditWebsiteInfo, this, ID_EDIT_WEBSITE_INFO);
    Bind(wxEVT_MENU, &CMainFrame::OnAutoSubmit, this, ID_AUTO_SUBMIT_ALL);
    Bind(wxEVT_MENU, &CMainFrame::OnAutoSubmit, this, ID_AUTO_SUBMIT_UNSUCCESSFUL);
    Bind(wxEVT_MENU, &CMainFrame::OnCreateSubmitReport, this, ID_CREATE_SUBMIT_REPORT);
    Bind(wxEVT_MENU, &CMainFrame::OnStop, this, ID_PAGERANK_STOP);
    Bind(wxEVT_MENU, &CMainFrame::OnStop, this, ID_LINKS_STOP);
    for (int id : {ID_SEARCH_LINKS, ID_LINKS_REPORT, ID_LINKS_GET_ALL, ID_LINKS_GET_RANK, ID_LINKS_GET_IP,
                   ID_LINKS_GET_EMAIL, ID_PAGERANK_START})
        Bind(wxEVT_MENU, &CMainFrame::OnLinkJobCommand, this, id);
    // Link jobs post from their threads; the messages reach the lists from the event loop.
    m_linkNotifyId = RegisterNotifyTarget([this](uint32_t message, void* record, intptr_t index) {
        // The worker's values are captured by value, so they outlive the notify call that brought
        // them.
        CallAfter([this, message, record, index] { OnLinkJobMessage(message, record, index); });
    });
    // A second target for the site-rank worker, so its messages go to the site list rather than
    // the link list.
    m_siteNotifyId = RegisterNotifyTarget([this](uint32_t message, void* record, intptr_t index) {
        CallAfter([this, message, record, index] { OnSiteJobMessage(message, record, index); });
    });
    Bind(wxEVT_MENU, &CMainFrame::OnInternetOption, this, ID_INTERNET_OPTION);
    Bind(wxEVT_MENU, &CMainFrame::OnRoiCalculator, this, ID_ROI_CALCULATOR);
    Bind(wxEVT_MENU, &CMainFrame::OnViewBar, this, ID_VIEW_TOOLBAR);
    Bind(wxEVT_MENU, &CMainFrame::OnViewBar, this, ID_VIEW_STATUS_BAR);
    // One binding covers every id from ID_VIEW_ITEM_SITES to ID_VIEW_ITEM_LINKS.
    Bind(wxEVT_MENU, &CMainFrame::OnViewItem, this, ID_VIEW_ITEM_SITES, ID_VIEW_ITEM_LINKS);
    // Import and export act on the link list whichever view is active.
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        // Nothing happens when the item view or its link list is not there.
        if (m_itemView && m_itemView->m_pLinkList)
            m_itemView->m_pLinkList->OnImportLinks();
    }, ID_IMPORT_LINKS);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        if (m_itemView && m_itemView->m_pLinkList)
            m_itemView->m_pLinkList->OnOutputLinksToFile();
    }, ID_OUTPUT_LINKS);
    // Update-UI events that TryBefore and the active view leave alone come here, where the frame
    // sets its own items and disables list commands.
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateCommand, this);
    Bind(wxEVT_CHILD_FOCUS, &CMainFrame::OnChildFocus, this);
    // wx sends no focus event when a click moves the keyboard focus into a web page, so the GTK
    // window's own "set-focus" signal is watched.
    g_signal_connect(GetHandle(), "set-focus", G_CALLBACK(OnWindowSetFocus), this);
    // A browser tab chosen on the pane's tab strip becomes the active view.
    m_browse->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& event) {
        // Goes through SetActiveView, so the change is ignored while m_holdActiveView is set
        // during a page open or a tab selection.
        SetActiveView(m_browse);
        event.Skip();
    });
}

CMainFrame::~CMainFrame()
{
    // After this, worker posts reach no callback that still captures this frame.
    UnregisterNotifyTarget(m_linkNotifyId);
    UnregisterNotifyTarget(m_siteNotifyId);
    // Disconnects every handler whose user data is this frame, the "set-focus" handler among them.
    if (GetHandle())
        g_signal_handlers_disconnect_by_data(GetHandle(), this);
    // Timers owned by the frame must not fire into it while it is being torn down.
    for (wxTimer& timer : m_jobTimers)
        timer.Stop();
}

CQuillmarkDoc* CMainFrame::GetProjectDoc() const
{
    wxDocManager* manager = GetDocumentManager();
    // Without a document manager or with no open document there is no project; otherwise the first
    // document is taken, and it is null when that document is not a CQuillmarkDoc.
    if (!manager || manager->GetDocuments().empty())
        return nullptr;
    return dynamic_cast<CQuillmarkDoc*>(manager->GetDocuments().front());
}

void CMainFrame::BuildMenuBar()
{
    wxMenu* project = new wxMenu;
    Append(project, wxID_NEW);
    Append(project, ID_EDIT_WEBSITE_INFO);
    Append(project, wxID_OPEN);
    Append(project, wxID_SAVE);
    Append(project, wxID_SAVEAS);
    project->AppendSeparator();
    Append(project, wxID_PRINT);
    Append(project, wxID_PREVIEW);
    Append(project, wxID_PRINT_SETUP);
    project->AppendSeparator();
    // A disabled placeholder; UpdateRecentFileMenu replaces it with the file history entries or
    // puts it back when the history is empty.
    Append(project, ID_RECENT_FILE_NONE);
    project->AppendSeparator();
    Append(project, wxID_EXIT);

    wxMenu* edit = new wxMenu;
    Append(edit, wxID_CUT);
    Append(edit, wxID_COPY);
    Append(edit, wxID_PASTE);
    edit->AppendSeparator();
    Append(edit, wxID_FIND);
    Append(edit, ID_EDIT_FINDNEXT);
    edit->AppendSeparator();
    Append(edit, ID_EDIT_SELECTALL);
    Append(edit, ID_EDIT_INVERTSELECTION);
    edit->AppendSeparator();
    Append(edit, ID_UP);
    Append(edit, ID_DOWN);

    wxMenu* submit = new wxMenu;
    Append(submit, ID_AUTO_SUBMIT_ALL);
    Append(submit, ID_AUTO_SUBMIT_UNSUCCESSFUL);
    submit->AppendSeparator();
    Append(submit, ID_CREATE_SUBMIT_REPORT);
    wxMenu* pageRank = new wxMenu;
    Append(pageRank, ID_PAGERANK_START);
    Append(pageRank, ID_PAGERANK_STOP);
    submit->AppendSubMenu(pageRank, "Page Rank");
    submit->AppendSeparator();
    Append(submit, ID_INTERNET_OPTION);

    wxMenu* links = new wxMenu;
    Append(links, ID_SEARCH_LINKS);
    Append(links, ID_LINKS_REPORT);
    wxMenu* linkInfo = new wxMenu;
    Append(linkInfo, ID_LINKS_GET_ALL);
    Append(linkInfo, ID_LINKS_GET_RANK);
    Append(linkInfo, ID_LINKS_GET_IP);
    Append(linkInfo, ID_LINKS_GET_EMAIL);
    links->AppendSubMenu(linkInfo, "Update My Link Info");
    Append(links, ID_LINKS_STOP);
    links->AppendSeparator();
    Append(links, ID_IMPORT_LINKS);
    Append(links, ID_OUTPUT_LINKS);

    wxMenu* view = new wxMenu;
    Append(view, ID_VIEW_TOOLBAR, wxITEM_CHECK);
    Append(view, ID_VIEW_STATUS_BAR, wxITEM_CHECK);
    wxMenu* item = new wxMenu;
    Append(item, ID_VIEW_ITEM_SITES);
    Append(item, ID_VIEW_ITEM_PPC);
    Append(item, ID_VIEW_ITEM_LINKS);
    view->AppendSubMenu(item, "Item");

    wxMenu* tool = new wxMenu;
    Append(tool, ID_ROI_CALCULATOR);

    wxMenu* help = new wxMenu;
    Append(help, wxID_ABOUT);

    wxMenuBar* bar = new wxMenuBar;
    bar->Append(project, "&Project");
    bar->Append(edit, "&Edit");
    bar->Append(submit, "Search Engine Submit");
    bar->Append(links, "Link Popularity");
    bar->Append(view, "&View");
    bar->Append(tool, "Tool");
    bar->Append(help, "&Help");
    SetMenuBar(bar);
    // Runs over every top-level menu once the bar is set, so GTK's keys come off every item,
    // submenus included.
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        ShowShortcutTextsOnly(bar->GetMenu(i));
}

void CMainFrame::BuildToolBar()
{
    wxToolBar* bar = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TEXT | wxTB_HORZ_LAYOUT);
    // Tool images are 16 by 16 pixels; the text style shows each caption beside its image.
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
        {ID_CREATE_SUBMIT_REPORT, "Report", tool_report_xpm},
        {ID_AUTO_SUBMIT_ALL, "Submit", tool_submit_xpm},
        {wxID_PRINT, "Print", tool_print_xpm},
        {wxID_ABOUT, "About", tool_about_xpm},
        {ID_UP, "UP", tool_up_xpm},
        {ID_DOWN, "DOWN", tool_down_xpm},
    };
    // The tooltip is the menu label without its mnemonic, so "&New" shows as "New".
    for (const Tool& t : tools)
        bar->AddTool(t.id, t.caption, wxBitmap(t.image), wxStripMenuCodes(LabelOf(t.id)));
    bar->AddSeparator();
    const Tool browserTools[] = {
        {ID_BROWSER_BACK, "Back", tool_back_xpm},
        {ID_BROWSER_FORWARD, "Forwad", tool_forward_xpm},
        {ID_BROWSER_STOP, "STOP", tool_stop_xpm},
        {ID_BROWSER_REFRESH, "REFRESH", tool_refresh_xpm},
    };
    for (const Tool& t : browserTools)
        bar->AddTool(t.id, t.caption, wxBitmap(t.image), t.caption);
    // An empty 12-pixel label keeps the progress bar apart from the browser buttons.
    bar->AddControl(new wxStaticText(bar, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(12, 1)));
    // The page progress bar stands in the last place of the toolbar, 80 pixels wide.
    m_pageProgress = new wxGauge(bar, ID_PAGE_PROGRESS, 100, wxDefaultPosition, wxSize(77, 14),
                                 wxGA_HORIZONTAL | wxGA_SMOOTH);
    m_pageProgress->SetValue(0);
    bar->AddControl(m_pageProgress);
    bar->Realize();
}

void CMainFrame::BuildStatusBar()
{
    // Field 0 stretches and carries the status text; fields 1 and 2 are 250 and 150 pixels wide
    // and are covered by controls placed over them.
    wxStatusBar* bar = CreateStatusBar(3);
    const int widths[3] = {-1, 250, 150};
    const int styles[3] = {wxSB_NORMAL, wxSB_NORMAL, wxSB_FLAT};
    bar->SetStatusWidths(3, widths);
    bar->SetStatusStyles(3, styles);
    m_statusText = new wxStaticText(bar, ID_STATUS_TEXT_PANE, wxEmptyString);
    m_jobProgress = new wxGauge(bar, ID_JOB_PROGRESS_PANE, 100, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL);
    bar->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        PlaceStatusControls();
        event.Skip();
    });
    // Places the controls once now; afterwards the size handler above moves them whenever the bar
    // is resized.
    PlaceStatusControls();
    SetStatusText("Ready", 0);
}

void CMainFrame::PlaceStatusControls()
{
    wxStatusBar* bar = GetStatusBar();
    if (!bar || !m_statusText || !m_jobProgress)
        return;
    wxRect rect;
    // Deflate(2) takes 2 pixels off each side, so a field 150 pixels wide holds a gauge of 146.
    if (bar->GetFieldRect(1, rect))
        m_statusText->SetSize(rect.Deflate(2));
    if (bar->GetFieldRect(2, rect))
        m_jobProgress->SetSize(rect.Deflate(2));
}

void CMainFrame::BuildAccelerators()
{
    // Only these commands act on a key; the other shortcut texts of the menus are shown, not bound.
    const std::pair<int, int> keys[] = {
        {'N', wxID_NEW},  {'O', wxID_OPEN}, {'S', wxID_SAVE},  {'P', wxID_PRINT},         {'F', wxID_FIND},
        {'X', wxID_CUT},  {'C', wxID_COPY}, {'V', wxID_PASTE}, {'A', ID_EDIT_SELECTALL}, {'E', ID_EDIT_WEBSITE_INFO},
    };
    std::vector<wxAcceleratorEntry> entries;
    for (const auto& [key, command] : keys)
        entries.emplace_back(wxACCEL_CTRL, key, command);
    // Each entry is Ctrl plus the letter, for example Ctrl+A for ID_EDIT_SELECTALL; keys not in
    // this table do nothing even where a menu shows them.
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));
}

void CMainFrame::UpdateRecentFileMenu(const wxFileHistory& history)
{
    wxMenu* project = GetMenuBar() ? GetMenuBar()->GetMenu(0) : nullptr;
    if (!project)
        return;
    // Any old history entries and the placeholder are removed first, so calling this again never
    // leaves duplicates.
    for (int id = wxID_FILE1; id <= wxID_FILE9; ++id)
        if (project->FindChildItem(id))
            project->Destroy(id);
    if (project->FindChildItem(ID_RECENT_FILE_NONE))
        project->Destroy(ID_RECENT_FILE_NONE);
    // Without "E&xit", or with it at the top, there is no place to insert, and the menu is left
    // without history entries.
    size_t exitPos = 0;
    if (!project->FindChildItem(wxID_EXIT, &exitPos) || exitPos == 0)
        return;
    // With the menu as built, removing the placeholder leaves the separator at 10 and "E&xit" at
    // 11, so the entries go in from position 10.
    const size_t pos = exitPos - 1;  // before the separator above "E&xit"
    if (history.GetCount() == 0) {
        project->Insert(pos, ID_RECENT_FILE_NONE, LabelOf(ID_RECENT_FILE_NONE));
        return;
    }
    for (size_t i = 0; i < history.GetCount(); ++i) {
        wxString path = history.GetHistoryFile(i);
        // A doubled ampersand shows as one instead of marking a mnemonic, and a TAB would
        // otherwise be read as the start of a shortcut text.
        path.Replace("&", "&&");
        path.Replace("\t", " ");
        project->Insert(pos + i, wxID_FILE1 + static_cast<int>(i), wxString::Format("&%d %s", int(i + 1), path));
    }
}

void CMainFrame::UpdateTitle()
{
    wxString title;
    // With no project document the title is empty and the window shows the application name alone.
    if (CQuillmarkDoc* doc = GetProjectDoc())
        title = doc->GetTitle();
    SetTitle(title.empty() ? wxString("Kestry") : title + " - Kestry");
}

void CMainFrame::SetActiveView(wxWindow* view)
{
    // While the hold is set, focus and tab-change events cannot move the active view; the caller
    // restores it afterwards.
    if (!m_holdActiveView)
        m_activeView = view;
}

void CMainFrame::ForgetView(wxWindow* view)
{
    // Clears the active view only when it is the window being forgotten, so that routing never
    // reaches it afterwards.
    if (m_activeView.get() == view)
        m_activeView = nullptr;
}

bool CMainFrame::RouteToActiveView(wxEvent& event)
{
    // The browser buttons act on the browser pane's selected tab, whichever view is active.
    if (RouteToBrowser(event))
        return true;
    wxWindow* view = m_activeView.get();
    if (!view)
        return false;
    // The browser pane takes only Print Preview; every other command it is given goes back to
    // TryBefore as not handled.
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
    // ProcessEventLocally runs the view's own handler chain without passing the event up to its
    // parents, so the frame is not reached again from here.
    return view->GetEventHandler()->ProcessEventLocally(event);
}

bool CMainFrame::RouteToBrowser(wxEvent& event)
{
    const int id = event.GetId();
    if (id != ID_BROWSER_BACK && id != ID_BROWSER_FORWARD && id != ID_BROWSER_STOP && id != ID_BROWSER_REFRESH)
        return false;
    CIEView* tab = m_browse ? m_browse->GetSelectedView() : nullptr;
    if (event.GetEventType() == wxEVT_UPDATE_UI) {
        // Back and Forward follow the selected tab's history; Stop and Refresh are enabled
        // whenever there is a selected tab.
        bool enable = tab != nullptr;
        if (tab && id == ID_BROWSER_BACK)
            enable = tab->CanGoBack();
        if (tab && id == ID_BROWSER_FORWARD)
            enable = tab->CanGoForward();
        static_cast<wxUpdateUIEvent&>(event).Enable(enable);
        return true;
    }
    // A browser command without a selected tab is taken and does nothing, so it never reaches the
    // document manager.
    if (!tab)
        return true;
    switch (id) {
    case ID_BROWSER_BACK:
        if (tab->CanGoBack())
            tab->OnGoBack();
        break;
    case ID_BROWSER_FORWARD:
        if (tab->CanGoForward())
            tab->OnGoForward();
        break;
    case ID_BROWSER_STOP:
        tab->OnStopBrowser();
        break;
    default:
        tab->OnRefresh();
        break;
    }
    return true;
}

void CMainFrame::OnChildFocus(wxChildFocusEvent& event)
{
    // The list or browser tab that takes the focus becomes the view that commands reach first.
    for (wxWindow* w = wxWindow::FindFocus(); w && w != this; w = w->GetParent()) {
        // The walk stops at the first match upward from the focused window, so a list's rows
        // window counts as its list, and a list inside the browser pane gives way to the pane.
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

bool CMainFrame::TryBefore(wxEvent& event)
{
    // Commands reach the active view first, then the document (through the document manager), the
    // frame and the application.
    const wxEventType type = event.GetEventType();
    // The flag stops a nested pass: an event the view sends back towards the frame while it is
    // being routed goes the ordinary way rather than to the view again.
    if (!m_routing && (type == wxEVT_MENU || type == wxEVT_UPDATE_UI)) {
        m_routing = true;
        const bool handled = RouteToActiveView(event);
        m_routing = false;
        if (handled)
            return true;
        // The list commands belong to the lists alone: the document manager would print the left
        // pane's empty drawing.
        for (int id : kListCommands)
            if (event.GetId() == id)
                return wxFrame::TryBefore(event);
    }
    return wxDocParentFrame::TryBefore(event);
}

void CMainFrame::SetPageProgress(int position, int maximum)
{
    if (!m_pageProgress)
        return;
    // A maximum of 0 or less keeps the range the bar has.
    if (maximum > 0 && m_pageProgress->GetRange() != maximum)
        m_pageProgress->SetRange(maximum);
    // The position is kept inside the range: with a range of 100, a position of 150 shows 100 and
    // -5 shows 0.
    m_pageProgress->SetValue(std::clamp(position, 0, m_pageProgress->GetRange()));
}

void CMainFrame::ShowStatusText(const std::string& text)
{
    SetStatusText(wxString::FromUTF8(text), 0);
}

void CMainFrame::DoGiveHelp(const wxString& text, bool show)
{
    // The base class shows the menu help while a menu is open and handles the rest.
    wxDocParentFrame::DoGiveHelp(text, show);
    // Not the text from before the menu: that may be a page's status text long out of date, or blank.
    if (!show)
        SetStatusText("Ready", 0);
}

void CMainFrame::BringBackgroundWorkToRest()
{
    // The stop event is set before anything is torn down, so running jobs see it while the
    // searches and workers below are ended.
    g_eventStop.Set();
    // Searches close at once; link workers abandon their downloads and are joined.
    CSearchWnd::DestroyAll();
    CLinkWorkers::StopAll();
    StopBackgroundWork(QuillmarkJobs());
    if (m_browse)
        m_browse->DetachAllSites();
}

CIEView* CMainFrame::OpenPageInBrowser(const std::string& url, bool newTab)
{
    if (!m_browse)
        return nullptr;
    // The list that opens the page stays the active view and keeps the focus, so that Up and Down go
    // on walking it while the page loads.
    wxWindow* active = m_activeView.get();
    // Both wx's focus and GTK's focus widget are noted, because a context menu's command runs
    // while wx still counts the list as focused.
    wxWindow* focus = wxWindow::FindFocus();
    // Selecting the new tab moves the toolkit's focus into its page. While a menu holds the keyboard
    // (a context menu's command) wx learns of that only after the menu has gone, and still counts the
    // list as focused meanwhile: the toolkit's own focus widget is what has to come back.
    GtkWidget* toolkitFocus = GetHandle() ? gtk_window_get_focus(GTK_WINDOW(GetHandle())) : nullptr;
    // The reference keeps the widget alive even if the tab change destroys it, so the comparisons
    // and the grab below stay valid; it is dropped at the end.
    if (toolkitFocus)
        g_object_ref(toolkitFocus);
    // Opening or switching a tab raises page-change and focus events that would make the browser
    // pane active; the hold ignores them.
    m_holdActiveView = true;
    CIEView* view = nullptr;
    // Without any tab a new one is made even when newTab is false, since there is no tab to reuse.
    if (newTab || m_browse->GetTabCount() == 0) {
        view = m_browse->OpenNewTab(url, 0);
    } else {
        view = m_browse->GetSelectedView();
        if (view)
            view->Navigate(url);
    }
    m_holdActiveView = false;
    m_activeView = active;
    // wx's focus is put back first; GTK's focus widget is grabbed only when that did not apply and
    // the widget still belongs to this window.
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

bool CMainFrame::SelectBrowserTabShowing(const std::string& url)
{
    // -1 from FindTabShowing means no tab shows the address; then nothing is selected and false is
    // returned.
    const int index = m_browse ? m_browse->FindTabShowing(url) : -1;
    if (index == -1)
        return false;
    wxWindow* active = m_activeView.get();
    // Held as in OpenPageInBrowser, so selecting the tab leaves the view that was active as it
    // was.
    m_holdActiveView = true;
    m_browse->SelectTab(index);
    m_holdActiveView = false;
    m_activeView = active;
    return true;
}

void CMainFrame::OpenSiteInBrowser(SEARCHENGINE* site, bool newTab, bool loadFieldMap)
{
    if (!site)
        return;
    CIEView* view = OpenPageInBrowser(site->szurl, newTab);
    if (!view)
        return;
    // The tab fills the site's pages from the website's details; the user sends the form.
    view->SetSite(MakeQuillmarkSite(site), loadFieldMap);
}

void CMainFrame::RunAutoSubmitDialog(std::vector<SEARCHENGINE*>& sites)
{
    CAutoSubmitDlg dlg(QuillmarkSites(sites), nullptr);
    dlg.ShowModal();
}

std::vector<SEARCHENGINE*> CMainFrame::SitesToSubmit(bool unsuccessfulOnly)
{
    std::vector<SEARCHENGINE*> sites;
    // Null entries and sites with the manual submit method are never offered to the auto-submit
    // dialog.
    for (SEARCHENGINE* site : g_appData.m_arrEngines) {
        if (!site || site->nmethod == SUBMIT_MANUAL)
            continue;
        // Only sites whose state text equals the success text are left out when submitting to
        // unsuccessful sites.
        if (unsuccessfulOnly && g_appData.m_strSubmitOK == site->szstate)
            continue;
        sites.push_back(site);
    }
    return sites;
}

void CMainFrame::MarkProjectModified()
{
    if (CQuillmarkDoc* doc = GetProjectDoc())
        doc->Modify(true);
}

void CMainFrame::RefreshSiteStates()
{
    if (m_itemView && m_itemView->m_pSiteList)
        m_itemView->m_pSiteList->RefreshStates();
}

void CMainFrame::OnAutoSubmit(wxCommandEvent& event)
{
    std::vector<SEARCHENGINE*> sites = SitesToSubmit(event.GetId() == ID_AUTO_SUBMIT_UNSUCCESSFUL);
    RunAutoSubmitDialog(sites);
    // The project is marked modified and the site states refreshed after the dialog closes,
    // whatever the dialog did.
    MarkProjectModified();
    RefreshSiteStates();
}

void CMainFrame::OnCreateSubmitReport(wxCommandEvent&)
{
    // A proposed name of "*.HTM" means none: the file chooser would take the star for a name.
    std::string name = SubmitReportDefaultName(g_appData.m_szurl);
    // rfind with position 0 only looks at the start, so this is true exactly when the proposed
    // name begins with a star.
    if (name.rfind('*', 0) == 0)
        name.clear();
    wxFileDialog dialog(this, "Save As", wxEmptyString, wxString::FromUTF8(name),
                        wxString::FromUTF8(CaseFreeFileFilter(kReportFileFilter)), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return;
    // An empty path from the dialog means nothing is written.
    const std::string path = SavePathFromDialog(dialog, "HTML");
    if (!path.empty())
        CreateSubmitReport(path);
}

bool CMainFrame::CreateSubmitReport(const std::string& path)
{
    // Without the site list there is nothing to report, and false is returned without a message.
    if (!m_itemView || !m_itemView->m_pSiteList)
        return false;
    // A report that could not be written has been reported; nothing is opened then.
    if (!m_itemView->m_pSiteList->WriteSubmitReport(path))
        return false;
    OpenReportFile(path);
    return true;
}

void CMainFrame::OnEditWebsiteInfo(wxCommandEvent&)
{
    CDomainDlg dlg(false, this);
    // Confirmed details are project data like any other: saving them must not be forgotten at exit.
    if (dlg.ShowModal() == wxID_OK)
        MarkProjectModified();
}

void CMainFrame::OnStop(wxCommandEvent& event)
{
    // Stopping the page-rank update when none runs does nothing; Stop of the links menu always
    // sets the stop event.
    if (event.GetId() == ID_PAGERANK_STOP && g_appData.m_bRankUpdating == 0)
        return;
    g_eventStop.Set();
    // No worker waits out a download once stopped.
    CLinkWorkers::CancelDownloads();
}

void CMainFrame::OnInternetOption(wxCommandEvent&)
{
    CInternetOptionDlg dlg(this, "Quillmark");
    dlg.ShowModal();
}

CCalculatorDlg* CMainFrame::GetCalculator() const
{
    CCalculatorDlg* dialog = m_calculator.get();
    // A calculator that is closing or being deleted counts as none, so the command makes a new one
    // rather than raising one on its way out.
    return dialog && !dialog->IsClosing() && !dialog->IsBeingDeleted() ? dialog : nullptr;
}

void CMainFrame::OnRoiCalculator(wxCommandEvent&)
{
    // One calculator at a time: while it is open the command brings it back. It belongs to this
    // window, so it closes with it.
    if (CCalculatorDlg* dialog = GetCalculator()) {
        dialog->Iconize(false);
        dialog->Show();
        dialog->Raise();
        return;
    }
    // Its parent is this frame, so wx closes it along with the frame.
    m_calculator = new CCalculatorDlg(this);
    m_calculator->Show();
}

void CMainFrame::OnViewBar(wxCommandEvent& event)
{
    wxWindow* bar = event.GetId() == ID_VIEW_TOOLBAR ? static_cast<wxWindow*>(GetToolBar())
                                                     : static_cast<wxWindow*>(GetStatusBar());
    if (!bar)
        return;
    bar->Show(!bar->IsShown());
    // The frame lays its client area out again for the bar that appeared or went away.
    SendSizeEvent();
}

void CMainFrame::OnViewItem(wxCommandEvent& event)
{
    if (!m_itemView)
        return;
    const int id = event.GetId();
    // The tab is chosen by the item's menu text, for example "Link To My Website" for
    // ID_VIEW_ITEM_LINKS.
    m_itemView->SelectTab(MenuText(id));
}

void CMainFrame::OnUpdateCommand(wxUpdateUIEvent& event)
{
    const int id = event.GetId();
    if (id == ID_VIEW_TOOLBAR || id == ID_VIEW_STATUS_BAR) {
        wxWindow* bar = id == ID_VIEW_TOOLBAR ? static_cast<wxWindow*>(GetToolBar())
                                              : static_cast<wxWindow*>(GetStatusBar());
        event.Check(bar && bar->IsShown());
        return;
    }
    // Start and Stop are never enabled together: Stop only while an update runs, Start only while
    // none does.
    if (id == ID_PAGERANK_STOP || id == ID_PAGERANK_START) {
        const bool updating = g_appData.m_bRankUpdating != 0;
        event.Enable(id == ID_PAGERANK_STOP ? updating : !updating);
        return;
    }
    // The "Recent File" placeholder is never a command.
    if (id == ID_RECENT_FILE_NONE) {
        event.Enable(false);
        return;
    }
    // List commands the active view did not take are disabled.
    for (int listCommand : kListCommands) {
        if (id == listCommand) {
            event.Enable(false);
            return;
        }
    }
    event.Skip();
}

void CMainFrame::StartJobTimer(int timer)
{
    const int i = timer - TIMER_SEARCH_LINKS;
    // An id outside the three job timers is ignored.
    if (i < 0 || i >= 3)
        return;
    // The period is the one last given to SetJobTimerPeriod or the default copied in the
    // constructor; a running wxTimer that is started again restarts with the new period.
    m_jobTimers[i].Start(static_cast<int>(m_jobPeriods[i].count()));
}

bool CMainFrame::IsJobTimerRunning(int timer) const
{
    const int i = timer - TIMER_SEARCH_LINKS;
    return i >= 0 && i < 3 && m_jobTimers[i].IsRunning();
}

void CMainFrame::SetJobTimerPeriod(int timer, std::chrono::milliseconds period)
{
    const int i = timer - TIMER_SEARCH_LINKS;
    if (i >= 0 && i < 3)
        m_jobPeriods[i] = period;
}

void CMainFrame::OnTimer(wxTimerEvent& event)
{
    const int timer = event.GetId();
    // Only the job timers' ids are handled here; Skip lets any other timer event go on.
    if (timer >= TIMER_SEARCH_LINKS && timer <= TIMER_LINK_CHECKS)
        OnJobTimerTick(timer);
    event.Skip();
}

void CMainFrame::OnJobTimerTick(int timer)
{
    // The index is the timer's offset from TIMER_SEARCH_LINKS, the same index used for its period
    // and timer.
    const JobTimerTexts& texts = kJobTimerTexts[timer - TIMER_SEARCH_LINKS];
    // The job progress bar steps by 10 and starts again at 0 past its end.
    const int next = m_jobProgress->GetValue() + 10;
    // With the bar's range of 100, a value of 90 becomes 100 and the next tick, at 110, wraps to
    // 0.
    m_jobProgress->SetValue(next > m_jobProgress->GetRange() ? 0 : next);

    // Counting from 1, the even values 2, 4, 6 and 8 show 1 to 4 dots after the base text, odd
    // values change nothing, and 10 resets to 0 and shows the base text alone.
    ++s_animationCounter;
    if (s_animationCounter > 9) {
        s_animationCounter = 0;
        SetStatusText(texts.base, 0);
    } else if (s_animationCounter % 2 == 0) {
        SetStatusText(wxString(texts.base) + wxString('.', s_animationCounter / 2), 0);
    }

    // The count is read under the jobs mutex; the jobs update it from their own threads.
    int running = 0;
    {
        std::lock_guard<std::mutex> lock(g_appData.m_mutexJobs);
        running = g_appData.m_nRunningJobs;
    }
    if (running != 0)
        return;

    m_jobProgress->SetValue(0);
    // Jobs ended without the stop event stop every job timer and report completion; a stopped run
    // stops only this timer and reports cancellation.
    if (!g_eventStop.IsSet()) {
        for (wxTimer& t : m_jobTimers)
            t.Stop();
        ShowMessage(texts.complete);
    } else {
        // The other timers keep running and end by their own ticks once they too see no running
        // jobs.
        m_jobTimers[timer - TIMER_SEARCH_LINKS].Stop();
        ShowMessage(texts.canceled);
    }
    SetStatusText("Ready", 0);
}

void CMainFrame::OnCloseWindow(wxCloseEvent& event)
{
    // Every background job is told to stop before the project is saved or given up.
    g_eventStop.Set();
    // The save question comes after the stop event is set; when the user cancels it, the close is
    // vetoed and the frame stays.
    CQuillmarkDoc* doc = GetProjectDoc();
    if (doc && event.CanVeto() && !doc->OnSaveModified()) {
        event.Veto();
        return;
    }
    BringBackgroundWorkToRest();
    for (wxTimer& timer : m_jobTimers)
        timer.Stop();
    // The user was already asked above, so the document manager must not ask again when it clears.
    if (doc)
        doc->Modify(false);  // answered above; the document manager must not ask again
    // Clearing with true forces the documents closed, and their views with them, before the frame
    // destroys itself.
    if (wxDocManager* manager = GetDocumentManager())
        manager->Clear(true);
    Destroy();
}

// ---- The link jobs ----

void CMainFrame::OnLinkJobCommand(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_SEARCH_LINKS:
        StartLinkSearch();
        break;
    case ID_PAGERANK_START:
        StartSiteRankUpdate();
        break;
    case ID_LINKS_REPORT: {
        wxFileDialog dialog(this, "Save As", wxEmptyString, wxString::FromUTF8(LinksReportFileName()),
                            wxString::FromUTF8(CaseFreeFileFilter(kReportFileFilter)),
                            wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        if (dialog.ShowModal() != wxID_OK)
            return;
        const std::string path = SavePathFromDialog(dialog, "HTML");
        if (!path.empty())
            StartLinksReport(path);
        break;
    }
    default:
        // The remaining bound ids are the four "Update My Link Info" commands, each mapped to its
        // checks by StartLinkChecks.
        StartLinkChecks(event.GetId());
        break;
    }
}

void CMainFrame::StartLinkSearch()
{
    MarkProjectModified();
    // The stop event is cleared before the searches start; otherwise they would see a stop left
    // from an earlier run.
    g_eventStop.Reset();
    // Each search counts itself; the counter is never reset, so other running jobs stay counted.
    for (int engine : {LINKSEARCH_GOOGLE, LINKSEARCH_YAHOO}) {
        SEARCHJOB job{};
        job.hlistwnd = m_linkNotifyId;
        job.nengine = engine;
        CopyField(job.szsiteurl, FieldText(g_appData.m_szurl));
        CSearchWnd::Start(job);
    }
    StartJobTimer(TIMER_SEARCH_LINKS);
}

void CMainFrame::StartLinkChecks(int command)
{
    LINKCHECKJOB job{};
    // Get All turns on all three checks; each other command turns on its own one only, for example
    // Get IP Address sets only bcheckip.
    job.bcheckip = command == ID_LINKS_GET_ALL || command == ID_LINKS_GET_IP;
    job.bcheckrank = command == ID_LINKS_GET_ALL || command == ID_LINKS_GET_RANK;
    job.bcheckemail = command == ID_LINKS_GET_ALL || command == ID_LINKS_GET_EMAIL;
    job.hlistwnd = m_linkNotifyId;
    g_eventStop.Reset();
    CLinkWorkers::StartLinkChecks(job);
    StartJobTimer(TIMER_LINK_CHECKS);
}

void CMainFrame::StartLinksReport(const std::string& path)
{
    g_eventStop.Reset();
    // The worker hands the report over; it is opened, or its failure told, from the event loop.
    CLinkWorkers::StartLinksReport(path, FieldText(g_appData.m_szurl), [](const std::string& report, bool written) {
        // The callback captures no frame pointer and posts through the application, so it does not
        // depend on this window.
        wxTheApp->CallAfter([report, written] {
            if (written)
                OpenReportFile(report);
            else
                ShowMessage("Create file error!");
        });
    });
    StartJobTimer(TIMER_LINKS_REPORT);
}

void CMainFrame::StartSiteRankUpdate()
{
    g_eventStop.Reset();
    // Unlike the other jobs no job timer starts here; the site list learns the end from
    // WM_RANK_UPDATE_DONE.
    CLinkWorkers::StartSiteRankUpdate(m_siteNotifyId);
}

std::string CMainFrame::LinksReportFileName()
{
    const std::string host = HostOfUrl(FieldText(g_appData.m_szurl).c_str());
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's own tm; tm_year counts from 1900 and tm_mon from 0, hence the
    // additions below.
    localtime_r(&now, &local);
    char date[16];
    // The date takes 10 characters, host-YYYY-MM-DD.html, with room left in the buffer for the
    // terminator.
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return host + "-" + date + ".html";
}

void CMainFrame::OnLinkJobMessage(uint32_t message, void* record, intptr_t index)
{
    CLinkListView* list = m_itemView ? m_itemView->m_pLinkList : nullptr;
    // The record is the one the link job posted; a null record or a missing link list ends the
    // message here.
    auto* link = static_cast<LINKINFO*>(record);
    if (!list || !link)
        return;
    // The list reads the record under the links lock, and only while it is still in the project.
    if (message == WM_LINK_FOUND)
        list->OnLinkFound(link);
    else if (message == WM_ROW_UPDATED)
        list->OnRowUpdated(link, static_cast<long>(index));
}

void CMainFrame::OnSiteJobMessage(uint32_t message, void* record, intptr_t index)
{
    CQuillmarkView* sites = m_itemView ? m_itemView->m_pSiteList : nullptr;
    if (!sites)
        return;
    // The end of the rank update carries no record and goes straight to the site list.
    if (message == WM_RANK_UPDATE_DONE) {
        sites->OnRankUpdateDone();
        return;
    }
    auto* site = static_cast<SEARCHENGINE*>(record);
    // The rank is written here, on the UI thread; a site of a project that has since been replaced has
    // none waiting and is not touched.
    if (message == WM_ROW_UPDATED && site && CLinkWorkers::SiteRankUpdate().TakeRank(site))
        sites->OnRowUpdated(site, static_cast<long>(index));
}
