/*
 * Builds the main window: a splitter with the site list on the left and a tabbed browser pane on
 * the right, plus the menus, a toolbar with a page-progress gauge, a status bar with lock-key
 * indicators and a small accelerator table. Menu and update events pass through TryBefore. Browser
 * buttons go to the selected tab, list commands go to the list, and the rest go to the document
 * manager and the frame. The page-rank worker posts each updated site through a notify target, and
 * the UI thread takes the rank and refreshes the row. Closing sets g_eventStop, offers to save,
 * and stops rank work, background jobs and browser sites before the documents are cleared.
 */
#include "FernMainFrame.h"

#include "DlgPad.h"
#include "FernBrowseView.h"
#include "FernCommandIds.h"
#include "HalvynDoc.h"
#include "HalvynView.h"
#include "PadData.h"
#include "PadSettings.h"
#include "QuillmarkImages.h"
#include "core/StopEvent.h"
#include "core/AutoSubmitDlg.h"
#include "core/BackgroundWork.h"
#include "core/IEView.h"
#include "PadSubmitSite.h"
#include "core/MessageBox.h"
#include "core/Messages.h"
#include "core/TextUtil.h"
#include "platform/ExternalOpen.h"
#include "platform/ManualResetEvent.h"
#include "platform/FileFilter.h"
#include "platform/NotifyTarget.h"
#include "workspace/HtmlWriter.h"
#include "workspace/InternetOptionDlg.h"
#include "workspace/ReportFileFilter.h"
#include "workspace/SaveTarget.h"

#include <wx/accel.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/filedlg.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <map>
#include <numeric>

namespace {

// A click into a web page gives WebKit the keyboard focus without a focus event of wx's: the window's
// own focus change tells the main window that the browser pane is now the active view.
void OnWindowSetFocus(GtkWindow*, GtkWidget* widget, gpointer data)
{
    // Only a widget inside the browser pane's GTK widget changes the active view; focus moving
    // anywhere else is ignored here.
    auto* frame = static_cast<CMainFrame*>(data);
    CBrowseView* pane = frame->GetBrowseView();
    if (widget && pane && pane->GetHandle() && gtk_widget_is_ancestor(widget, pane->GetHandle()))
        frame->SetActiveView(pane);
}

// Each text is a label and a shortcut separated by a TAB. LabelOf keeps the part before it and
// ShowShortcutTextOnly shows the part after it. The map is built on the first call.
const std::map<int, const char*>& MenuTexts()
{
    static const std::map<int, const char*> texts = {
        {wxID_NEW, "&New\tCtrl+N"},
        {ID_FERN_EDIT_DESCRIPTION, "&Edit\tCtrl+E"},
        {wxID_OPEN, "&Open...\tCtrl+O"},
        {wxID_SAVE, "&Save\tCtrl+S"},
        {wxID_SAVEAS, "Save &As..."},
        {ID_FERN_REPORT, "Report"},
        {wxID_PRINT, "&Print...\tCtrl+P"},
        {wxID_PREVIEW, "Print Pre&view"},
        {wxID_PRINT_SETUP, "P&rint Setup..."},
        {ID_FERN_RECENT_FILE_NONE, "Recent File"},
        {wxID_EXIT, "E&xit"},
        {ID_FERN_AUTO_SUBMIT_ALL, "Auto Submit To All Sites"},
        {ID_FERN_AUTO_SUBMIT_UNSUCCESSFUL, "Auto Submit To Unsuccessful Sites"},
        {ID_FERN_PAGERANK_START, "Start Update"},
        {ID_FERN_PAGERANK_STOP, "Stop Update"},
        {ID_FERN_INTERNET_OPTION, "Internet Option"},
        {wxID_FIND, "&Find\tCtrl+F"},
        {ID_FERN_EDIT_FINDNEXT, "Find &Next\tCtrl+N"},
        {ID_FERN_EDIT_SELECTALL, "Select &All\tCtrl+A"},
        {ID_FERN_EDIT_INVERTSELECTION, "&Invert Selection\tCtrl+I"},
        {ID_FERN_UP, "Up"},
        {ID_FERN_DOWN, "Down"},
        {ID_FERN_VIEW_TOOLBAR, "&Toolbar"},
        {ID_FERN_VIEW_STATUS_BAR, "&Status Bar"},
        {wxID_ABOUT, "&About Halvyn..."},
    };
    return texts;
}

// Commands whose parts this program does not have yet: they stay in the menu, disabled.
std::vector<int>& CommandsNotYetBuilt()
{
    // OnUpdateCommand disables any id placed in this list; it is empty here.
    static std::vector<int> ids = {};
    return ids;
}

// Commands of the site list; the list takes them whichever view is active.
const int kListCommands[] = {
    wxID_FIND, ID_FERN_EDIT_FINDNEXT, ID_FERN_EDIT_SELECTALL, ID_FERN_EDIT_INVERTSELECTION, ID_FERN_UP, ID_FERN_DOWN,
    wxID_PRINT, wxID_PREVIEW,
};

// Example: wxID_OPEN's text "&Open...\tCtrl+O" gives the label "&Open...", and an id with no entry
// gives an empty label.
wxString LabelOf(int id)
{
    // The label wx gets stops before the TAB: wx would bind the shortcut text as a key of its own.
    return wxString::FromUTF8(CMainFrame::MenuText(id)).BeforeFirst('\t');
}

// The label comes from MenuTexts with no help text; kind makes the two View items check items.
void Append(wxMenu* menu, int id, wxItemKind kind = wxITEM_NORMAL)
{
    menu->Append(id, LabelOf(id), wxEmptyString, kind);
}

// Removes the keys GTK bound to a menu item (wx gives stock commands GTK's stock keys) and shows the
// item's shortcut text without binding it: the frame's accelerator table alone decides which keys act.
void ShowShortcutTextOnly(wxMenuItem* item)
{
    // Without a GTK widget there is nothing to unbind or relabel.
    GtkWidget* widget = item->GetMenuItem();
    if (!widget)
        return;
    // Each closure found belongs to one accel group. Searching that group for the key whose
    // closure is this one gives the key and modifiers to remove. Only the list is freed
    // afterwards, not the closures.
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

    // Setting the accel on the GtkAccelLabel child only changes the text drawn beside the item and
    // binds no key.
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
    if (!child || !GTK_IS_ACCEL_LABEL(child))
        return;
    guint key = 0;
    GdkModifierType mods = GdkModifierType(0);
    wxString shortcut = wxString::FromUTF8(CMainFrame::MenuText(item->GetId())).AfterFirst('\t');
    // gtk_accelerator_parse needs "<Control>N" rather than "Ctrl+N". With no shortcut text, key
    // stays 0 and the shown shortcut is cleared.
    if (!shortcut.empty()) {
        shortcut.Replace("Ctrl+", "<Control>");
        gtk_accelerator_parse(shortcut.utf8_str(), &key, &mods);
    }
    gtk_accel_label_set_accel(GTK_ACCEL_LABEL(child), key, mods);
}

void ShowShortcutTextsOnly(wxMenu* menu)
{
    // Recurses into submenus such as Page Rank; separators have no keys to touch.
    for (wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSubMenu())
            ShowShortcutTextsOnly(item->GetSubMenu());
        else if (!item->IsSeparator())
            ShowShortcutTextOnly(item);
    }
}

// The program's icon: a fern frond on a round green field.
wxIcon FerncliffIcon()
{
    // The 24-bit bitmap is filled with magenta, and the mask later turns exactly that colour
    // transparent, so only the drawn field remains.
    wxBitmap bitmap(32, 32, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(wxColour(255, 0, 255)));
        dc.Clear();
        dc.SetPen(wxPen(wxColour(30, 90, 40)));
        dc.SetBrush(wxBrush(wxColour(120, 190, 110)));
        dc.DrawEllipse(1, 1, 30, 30);
        dc.SetPen(wxPen(wxColour(20, 70, 30), 2));
        dc.DrawLine(16, 27, 16, 6);
        // Leaflets are drawn every 4 pixels from y 8 to 24 and are longer toward the top. reach =
        // 3 + (24 - y) / 3 gives 3 + 16/3 = 8 at y 8 and 3 at y 24.
        for (int y = 8; y <= 24; y += 4) {
            const int reach = 3 + (24 - y) / 3;
            dc.DrawLine(16, y + 2, 16 - reach, y);
            dc.DrawLine(16, y + 2, 16 + reach, y);
        }
        // The bitmap is released from the DC before the mask is built from it.
        dc.SelectObject(wxNullBitmap);
    }
    bitmap.SetMask(new wxMask(bitmap, wxColour(255, 0, 255)));
    wxIcon icon;
    icon.CopyFromBitmap(bitmap);
    return icon;
}

}  // namespace

// Returns a copy; an id with no entry gives an empty string.
std::string CMainFrame::MenuText(int id)
{
    auto it = MenuTexts().find(id);
    return it != MenuTexts().end() ? it->second : std::string();
}

// The sum of the default pad column widths plus 20 becomes the splitter's first sash position.
int CMainFrame::InitialListWidth()
{
    return std::accumulate(std::begin(kDefaultPadColumnWidths), std::end(kDefaultPadColumnWidths), 0) + 20;
}

// Both panes exist before the bars are built. The status bar exists before the lock timer starts,
// since the timer calls UpdateLockIndicators.
CMainFrame::CMainFrame(wxDocManager* manager)
    : wxDocParentFrame(manager, nullptr, wxID_ANY, "Halvyn", wxDefaultPosition, wxSize(1024, 720)),
      m_lockTimer(this),
      m_rankUpdate(std::make_unique<CPageRankUpdate>(kPadSettingsKey, g_bRankUpdating, g_eventStop))
{
    SetIcon(FerncliffIcon());

    m_splitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                      wxSP_3D | wxSP_LIVE_UPDATE | wxCLIP_CHILDREN);
    m_splitter->SetMinimumPaneSize(40);
    m_list = new CHalvynView(m_splitter, wxID_ANY);
    m_browse = new CFernBrowseView(m_splitter);
    m_splitter->SplitVertically(m_list, m_browse, InitialListWidth());
    // The list is the active view until focus or a tab change moves it.
    m_activeView = m_list;

    BuildMenuBar();
    BuildToolBar();
    BuildStatusBar();
    BuildAccelerators();

    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnCloseWindow, this);
    Bind(wxEVT_MENU, &CMainFrame::OnEditDescription, this, ID_FERN_EDIT_DESCRIPTION);
    Bind(wxEVT_MENU, &CMainFrame::OnReport, this, ID_FERN_REPORT);
    Bind(wxEVT_MENU, &CMainFrame::OnAutoSubmit, this, ID_FERN_AUTO_SUBMIT_ALL);
    Bind(wxEVT_MENU, &CMainFrame::OnAutoSubmit, this, ID_FERN_AUTO_SUBMIT_UNSUCCESSFUL);
    Bind(wxEVT_MENU, &CMainFrame::OnStartRankUpdate, this, ID_FERN_PAGERANK_START);
    Bind(wxEVT_MENU, &CMainFrame::OnStopRankUpdate, this, ID_FERN_PAGERANK_STOP);
    // The worker posts from its thread; the site's rank is taken into its record on the UI thread.
    m_rankNotifyId = RegisterNotifyTarget([this](uint32_t, void* site, intptr_t index) {
        // CallAfter moves the work onto the UI thread. A row is refreshed only for a site whose
        // rank TakeRank accepts, and only while the list exists.
        CallAfter([this, site, index] {
            if (m_rankUpdate->TakeRank(site) && m_list)
                m_list->OnRowUpdated(static_cast<PADSITE*>(site), static_cast<long>(index));
        });
    });
    Bind(wxEVT_MENU, &CMainFrame::OnInternetOption, this, ID_FERN_INTERNET_OPTION);
    Bind(wxEVT_MENU, &CMainFrame::OnViewBar, this, ID_FERN_VIEW_TOOLBAR);
    Bind(wxEVT_MENU, &CMainFrame::OnViewBar, this, ID_FERN_VIEW_STATUS_BAR);
    Bind(wxEVT_MENU, &CMainFrame::OnSwitchPane, this, wxID_FORWARD);
    Bind(wxEVT_MENU, &CMainFrame::OnSwitchPane, this, wxID_BACKWARD);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateCommand, this);
    // The lock keys are polled twice a second; UpdateLockIndicators rewrites only the panes whose
    // text changed.
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { UpdateLockIndicators(); });
    m_lockTimer.Start(500);
    // "set-focus" is a GtkWindow signal; the destructor disconnects every handler connected with
    // this frame as data.
    g_signal_connect(GetHandle(), "set-focus", G_CALLBACK(OnWindowSetFocus), this);
    // Changing tabs makes the browser pane the active view; Skip lets the notebook's own handling
    // go on.
    m_browse->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& event) {
        SetActiveView(m_browse);
        event.Skip();
    });
}

// The GTK focus handler is disconnected first, so no signal reaches a frame being torn down. The
// rank worker is stopped before its notify target is unregistered, so it cannot post to an id that
// is gone.
CMainFrame::~CMainFrame()
{
    if (GetHandle())
        g_signal_handlers_disconnect_by_data(GetHandle(), this);
    m_rankUpdate->Stop();
    UnregisterNotifyTarget(m_rankNotifyId);
}

// Takes the manager's first document as the project; the result is null when there is none or it
// is not a CHalvynDoc.
CHalvynDoc* CMainFrame::GetProjectDoc() const
{
    wxDocManager* manager = GetDocumentManager();
    wxDocument* doc = manager && !manager->GetDocumentsVector().empty() ? manager->GetDocumentsVector().front() : nullptr;
    return dynamic_cast<CHalvynDoc*>(doc);
}

void CMainFrame::BuildMenuBar()
{
    auto* file = new wxMenu;
    Append(file, wxID_NEW);
    Append(file, ID_FERN_EDIT_DESCRIPTION);
    Append(file, wxID_OPEN);
    Append(file, wxID_SAVE);
    Append(file, wxID_SAVEAS);
    Append(file, ID_FERN_REPORT);
    file->AppendSeparator();
    Append(file, wxID_PRINT);
    Append(file, wxID_PREVIEW);
    Append(file, wxID_PRINT_SETUP);
    file->AppendSeparator();
    // The placeholder sits between two separators before Exit; UpdateRecentFileMenu finds Exit's
    // position to put the file entries in the same place.
    Append(file, ID_FERN_RECENT_FILE_NONE);
    file->AppendSeparator();
    Append(file, wxID_EXIT);

    auto* submit = new wxMenu;
    Append(submit, ID_FERN_AUTO_SUBMIT_ALL);
    Append(submit, ID_FERN_AUTO_SUBMIT_UNSUCCESSFUL);
    auto* rank = new wxMenu;
    Append(rank, ID_FERN_PAGERANK_START);
    Append(rank, ID_FERN_PAGERANK_STOP);
    submit->AppendSubMenu(rank, "Page Rank");
    submit->AppendSeparator();
    Append(submit, ID_FERN_INTERNET_OPTION);

    auto* edit = new wxMenu;
    Append(edit, wxID_FIND);
    Append(edit, ID_FERN_EDIT_FINDNEXT);
    edit->AppendSeparator();
    Append(edit, ID_FERN_EDIT_SELECTALL);
    Append(edit, ID_FERN_EDIT_INVERTSELECTION);
    edit->AppendSeparator();
    Append(edit, ID_FERN_UP);
    Append(edit, ID_FERN_DOWN);

    auto* view = new wxMenu;
    Append(view, ID_FERN_VIEW_TOOLBAR, wxITEM_CHECK);
    Append(view, ID_FERN_VIEW_STATUS_BAR, wxITEM_CHECK);

    auto* help = new wxMenu;
    Append(help, wxID_ABOUT);

    auto* bar = new wxMenuBar;
    bar->Append(file, "&File");
    bar->Append(submit, "Submit");
    bar->Append(edit, "&Edit");
    bar->Append(view, "&View");
    bar->Append(help, "&Help");
    SetMenuBar(bar);
    // Runs after SetMenuBar, once the GTK menu widgets exist, so the keys GTK bound to stock items
    // can be removed.
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        ShowShortcutTextsOnly(bar->GetMenu(i));
}

void CMainFrame::BuildToolBar()
{
    // Each tool shows its caption beside a 16x16 image.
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
        {ID_FERN_REPORT, "Report", tool_report_xpm},
        {ID_FERN_AUTO_SUBMIT_ALL, "Submit", tool_submit_xpm},
        {wxID_PRINT, "Print", tool_print_xpm},
        {wxID_ABOUT, "About", tool_about_xpm},
        {ID_FERN_UP, "UP", tool_up_xpm},
        {ID_FERN_DOWN, "DOWN", tool_down_xpm},
    };
    // The short help is the menu label without its & marks.
    for (const Tool& t : tools)
        bar->AddTool(t.id, t.caption, wxBitmap(t.image), wxStripMenuCodes(LabelOf(t.id)));
    bar->AddSeparator();
    const Tool browserTools[] = {
        {ID_FERN_BROWSER_BACK, "Back", tool_back_xpm},
        {ID_FERN_BROWSER_FORWARD, "Forwad", tool_forward_xpm},
        {ID_FERN_BROWSER_STOP, "STOP", tool_stop_xpm},
        {ID_FERN_BROWSER_REFRESH, "REFRESH", tool_refresh_xpm},
    };
    // The browser tools have no menu entries, so their caption is also their short help.
    for (const Tool& t : browserTools)
        bar->AddTool(t.id, t.caption, wxBitmap(t.image), t.caption);
    // An empty text 12 pixels wide leaves a gap before the gauge.
    bar->AddControl(new wxStaticText(bar, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(12, 1)));
    // The page progress bar stands in an 80-pixel place of the toolbar, a little inside it.
    m_pageProgress = new wxGauge(bar, ID_FERN_PAGE_PROGRESS, 100, wxDefaultPosition, wxSize(76, 14),
                                 wxGA_HORIZONTAL | wxGA_SMOOTH);
    // The gauge starts at 0 of 100; SetPageProgress replaces the range when given a positive
    // maximum.
    m_pageProgress->SetValue(0);
    bar->AddControl(m_pageProgress);
    bar->AddSeparator();
    bar->Realize();
}

void CMainFrame::BuildStatusBar()
{
    // The message pane and the caps-lock, num-lock and scroll-lock indicators.
    wxStatusBar* bar = CreateStatusBar(4);
    // -1 lets the message pane take the remaining width, and each indicator gets 40 pixels.
    const int widths[4] = {-1, 40, 40, 40};
    bar->SetStatusWidths(4, widths);
    SetStatusText("Ready", 0);
    UpdateLockIndicators();
}

// Panes 1 to 3 show CAP, NUM and SCRL while the key is on and are empty while it is off. Nothing
// changes when there is no status bar or no default display.
void CMainFrame::UpdateLockIndicators()
{
    wxStatusBar* bar = GetStatusBar();
    GdkDisplay* display = gdk_display_get_default();
    GdkKeymap* keymap = display ? gdk_keymap_get_for_display(display) : nullptr;
    if (!bar || !keymap)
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

// F6 and Shift+F6 send wxID_FORWARD and wxID_BACKWARD, which the constructor binds to
// OnSwitchPane.
void CMainFrame::BuildAccelerators()
{
    // The framework's standard set; the other shortcut texts of the menus are shown, not bound.
    const wxAcceleratorEntry entries[] = {
        {wxACCEL_CTRL, 'N', wxID_NEW},
        {wxACCEL_CTRL, 'O', wxID_OPEN},
        {wxACCEL_CTRL, 'S', wxID_SAVE},
        {wxACCEL_CTRL, 'P', wxID_PRINT},
        {wxACCEL_CTRL, 'Z', wxID_UNDO},
        {wxACCEL_ALT, WXK_BACK, wxID_UNDO},
        {wxACCEL_CTRL, 'X', wxID_CUT},
        {wxACCEL_SHIFT, WXK_DELETE, wxID_CUT},
        {wxACCEL_CTRL, 'C', wxID_COPY},
        {wxACCEL_CTRL, WXK_INSERT, wxID_COPY},
        {wxACCEL_CTRL, 'V', wxID_PASTE},
        {wxACCEL_SHIFT, WXK_INSERT, wxID_PASTE},
        {wxACCEL_NORMAL, WXK_F6, wxID_FORWARD},
        {wxACCEL_SHIFT, WXK_F6, wxID_BACKWARD},
    };
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(std::size(entries)), entries));
}

// Removes any wxID_FILE1 to wxID_FILE9 entries and the placeholder, then puts the history entries,
// or the placeholder again, back in their place.
void CMainFrame::UpdateRecentFileMenu(const wxFileHistory& history)
{
    wxMenu* file = GetMenuBar() ? GetMenuBar()->GetMenu(0) : nullptr;
    if (!file)
        return;
    for (int id = wxID_FILE1; id <= wxID_FILE9; ++id)
        if (file->FindChildItem(id))
            file->Destroy(id);
    if (file->FindChildItem(ID_FERN_RECENT_FILE_NONE))
        file->Destroy(ID_FERN_RECENT_FILE_NONE);
    size_t exitPos = 0;
    // Without an Exit item, or with Exit first, there is no separator above it to insert before.
    if (!file->FindChildItem(wxID_EXIT, &exitPos) || exitPos == 0)
        return;
    // Example: once the placeholder is gone, Exit is at 12 and the entries go in from 11, so the
    // separator stays between them and Exit.
    const size_t pos = exitPos - 1;  // before the separator above "E&xit"
    if (history.GetCount() == 0) {
        file->Insert(pos, ID_FERN_RECENT_FILE_NONE, LabelOf(ID_FERN_RECENT_FILE_NONE));
        return;
    }
    for (size_t i = 0; i < history.GetCount(); ++i) {
        wxString path = history.GetHistoryFile(i);
        // The & is doubled so a path character is not read as a mnemonic, and a TAB would
        // otherwise start shortcut text.
        path.Replace("&", "&&");
        path.Replace("\t", " ");
        // Entries take wxID_FILE1 upward with labels "&1 ", "&2 " and so on, so the digit is each
        // entry's mnemonic.
        file->Insert(pos + i, wxID_FILE1 + static_cast<int>(i), wxString::Format("&%d %s", int(i + 1), path));
    }
}

void CMainFrame::UpdateTitle()
{
    wxString title;
    if (CHalvynDoc* doc = GetProjectDoc())
        title = doc->GetTitle();
    // Example: a project titled "Tools" gives "Tools - Halvyn"; no project or an empty title gives
    // "Halvyn".
    SetTitle(title.empty() ? wxString("Halvyn") : title + " - Halvyn");
}

void CMainFrame::SetActiveView(wxWindow* view)
{
    // While OpenSiteInBrowser holds the view, focus changes from the page load cannot take the
    // active view away from the list.
    if (!m_holdActiveView)
        m_activeView = view;
}

// Acts only on the four browser button ids and returns false for any other id. For update events,
// Back and Forward follow the tab's history, and Stop and Refresh are enabled whenever a tab is
// selected. A command arriving with no tab is still reported as handled.
bool CMainFrame::RouteToBrowser(wxEvent& event)
{
    const int id = event.GetId();
    if (id != ID_FERN_BROWSER_BACK && id != ID_FERN_BROWSER_FORWARD && id != ID_FERN_BROWSER_STOP &&
        id != ID_FERN_BROWSER_REFRESH)
        return false;
    CIEView* tab = m_browse ? m_browse->GetSelectedView() : nullptr;
    if (event.GetEventType() == wxEVT_UPDATE_UI) {
        bool enable = tab != nullptr;
        if (tab && id == ID_FERN_BROWSER_BACK)
            enable = tab->CanGoBack();
        if (tab && id == ID_FERN_BROWSER_FORWARD)
            enable = tab->CanGoForward();
        static_cast<wxUpdateUIEvent&>(event).Enable(enable);
        return true;
    }
    if (!tab)
        return true;
    switch (id) {
    case ID_FERN_BROWSER_BACK:
        if (tab->CanGoBack())
            tab->OnGoBack();
        break;
    case ID_FERN_BROWSER_FORWARD:
        if (tab->CanGoForward())
            tab->OnGoForward();
        break;
    case ID_FERN_BROWSER_STOP:
        tab->OnStopBrowser();
        break;
    default:
        tab->OnRefresh();
        break;
    }
    return true;
}

bool CMainFrame::TryBefore(wxEvent& event)
{
    // The browser buttons act on the selected tab; the list commands on the site list; then the
    // document (through the document manager), the frame and the application.
    // A window on its way out (a start-up given up) no longer has its document manager.
    if (IsBeingDeleted())
        return wxFrame::TryBefore(event);
    const wxEventType type = event.GetEventType();
    // m_routing keeps an event that arrives while another is being routed from being routed a
    // second time.
    if (!m_routing && (type == wxEVT_MENU || type == wxEVT_UPDATE_UI)) {
        m_routing = true;
        bool handled = RouteToBrowser(event);
        if (!handled && m_list) {
            // The list decides on its own commands. If it does not handle one, the event goes on
            // to the document manager and the frame.
            for (int id : kListCommands)
                if (event.GetId() == id)
                    handled = m_list->GetEventHandler()->ProcessEventLocally(event);
        }
        m_routing = false;
        if (handled)
            return true;
    }
    return wxDocParentFrame::TryBefore(event);
}

// A maximum of 0 or less keeps the current range. Example: maximum 200 and position 250 set the
// range to 200 and the value to 200.
void CMainFrame::SetPageProgress(int position, int maximum)
{
    if (!m_pageProgress)
        return;
    if (maximum > 0 && m_pageProgress->GetRange() != maximum)
        m_pageProgress->SetRange(maximum);
    m_pageProgress->SetValue(std::clamp(position, 0, m_pageProgress->GetRange()));
}

void CMainFrame::ShowStatusText(const std::string& text)
{
    SetStatusText(wxString::FromUTF8(text), 0);
}

// The stop event is set first, then the rank worker and the pad jobs are stopped, and finally the
// browser tabs drop their submit sites.
void CMainFrame::BringBackgroundWorkToRest()
{
    g_eventStop.Set();
    // Ranks not yet taken, and row reports still on their way, name records that are about to go.
    m_rankUpdate->Stop();
    StopBackgroundWork(PadJobs());
    if (m_browse)
        m_browse->DetachAllSites();
}

// Example: "My/Tool\n" gives "My_Tool_.HTM" and ".net" gives "_net.HTM". The name is cut to 251
// bytes, which leaves room for ".HTM".
std::string CMainFrame::ReportFileName(const std::string& title)
{
    std::string name;
    for (char c : title)
        name += (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '_' : c;
    // A file name holds at most 255 bytes; the cut never splits a character.
    name.resize(Utf8CutLength(name, 255 - 4));
    // A name that starts with a dot would be a hidden file, and no title proposes no name.
    if (!name.empty() && name.front() == '.')
        name.front() = '_';
    return name.empty() ? std::string() : name + ".HTM";
}

bool CMainFrame::CreateSubmitReport(const std::string& path)
{
    // Nothing is opened unless the list wrote the report.
    if (!m_list || !m_list->WriteSubmitReport(path))
        return false;
    OpenReportFile(path);
    return true;
}

void CMainFrame::OnReport(wxCommandEvent&)
{
    wxFileDialog dialog(this, "Save As", wxEmptyString, wxString::FromUTF8(ReportFileName(g_padData.m_title)),
                        wxString::FromUTF8(CaseFreeFileFilter(kReportFileFilter)), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return;
    const std::string path = SavePathFromDialog(dialog, "HTML");
    // An empty path from the dialog writes nothing.
    if (!path.empty())
        CreateSubmitReport(path);
}

bool CMainFrame::CanOpenSitesInTabs() const
{
    return m_browse != nullptr;
}

void CMainFrame::OpenSiteInBrowser(PADSITE* site, bool newTab)
{
    if (!m_browse || !site)
        return;
    // The list that opens the site stays the active view and keeps the focus, so that Up and Down go
    // on walking it while the page loads.
    wxWindow* active = m_activeView.get();
    wxWindow* focus = wxWindow::FindFocus();
    m_holdActiveView = true;
    CIEView* view = nullptr;
    // A new tab opens when one is asked for or when none exists; otherwise the selected tab
    // navigates. With no selected tab, view stays null and no site is attached.
    if (newTab || m_browse->GetTabCount() == 0) {
        view = m_browse->OpenNewTab(site->szurl, 0);
    } else if ((view = m_browse->GetSelectedView())) {
        view->Navigate(site->szurl);
    }
    m_holdActiveView = false;
    m_activeView = active;
    // The focus is given back only when the page load moved it elsewhere.
    if (focus && wxWindow::FindFocus() != focus)
        focus->SetFocus();
    // The tab fills the site's pages from the software description; the user sends the form.
    if (view)
        view->SetSite(MakePadSubmitSite(site), true);
}

bool CMainFrame::CanSubmit() const
{
    return true;
}

void CMainFrame::RunAutoSubmitDialog(std::vector<PADSITE*>& sites)
{
    CAutoSubmitDlg dlg(PadSubmitSites(sites), nullptr);
    dlg.ShowModal();
}

std::vector<PADSITE*> CMainFrame::SitesToSubmit(bool unsuccessfulOnly)
{
    std::vector<PADSITE*> sites;
    // Null entries and PADSITE_MANUAL sites are never submitted. With unsuccessfulOnly, sites
    // whose state text equals the success text m_strSubmitOK are left out as well.
    for (PADSITE* site : g_padData.m_arrSites) {
        if (!site || site->nmethod == PADSITE_MANUAL)
            continue;
        if (unsuccessfulOnly && g_padData.m_strSubmitOK == site->szstate)
            continue;
        sites.push_back(site);
    }
    return sites;
}

void CMainFrame::MarkProjectModified()
{
    if (CHalvynDoc* doc = GetProjectDoc())
        doc->Modify(true);
}

void CMainFrame::OnAutoSubmit(wxCommandEvent& event)
{
    const bool unsuccessful = event.GetId() == ID_FERN_AUTO_SUBMIT_UNSUCCESSFUL;
    std::vector<PADSITE*> sites = SitesToSubmit(unsuccessful);
    // "To Unsuccessful Sites" opens the dispatcher also with no site; "To All Sites" only with some.
    if (unsuccessful || !sites.empty())
        RunAutoSubmitDialog(sites);
    // The project is marked modified and the list states are refreshed even when no dialog ran.
    MarkProjectModified();
    if (m_list)
        m_list->RefreshStates();
}

void CMainFrame::OnEditDescription(wxCommandEvent&)
{
    CDLGPAD dlg(this);
    const bool confirmed = dlg.ShowModal() == wxID_OK;
    // The project is marked modified whatever the answer. Only a confirmed dialog rebuilds the
    // keyword lists and retitles the project.
    MarkProjectModified();
    if (confirmed) {
        BuildPadKeywordLists(g_padData);
        if (CHalvynDoc* doc = GetProjectDoc())
            doc->SetProjectTitle(g_padData.m_title);
    }
}

void CMainFrame::OnStartRankUpdate(wxCommandEvent&)
{
    // g_eventStop is handed to the rank worker and may still be set from an earlier stop, so it is
    // reset before the new run.
    g_eventStop.Reset();
    const uint32_t target = m_rankNotifyId;
    // The callback captures only the notify id and posts; each report reaches the UI thread
    // through the target registered in the constructor.
    m_rankUpdate->Start(CPageRankUpdate::SitesOf(g_padData.m_arrSites), [target](void* site, size_t index) {
        PostNotify(target, WM_ROW_UPDATED, site, static_cast<intptr_t>(index));
    });
}

void CMainFrame::OnStopRankUpdate(wxCommandEvent&)
{
    // The running query is abandoned at once; the worker then ends by itself.
    if (g_bRankUpdating.load() != 0)
        m_rankUpdate->Cancel();
}

void CMainFrame::OnInternetOption(wxCommandEvent&)
{
    CInternetOptionDlg dlg(this, "Ferncliff");
    dlg.ShowModal();
}

void CMainFrame::OnViewBar(wxCommandEvent& event)
{
    wxWindow* bar = event.GetId() == ID_FERN_VIEW_TOOLBAR ? static_cast<wxWindow*>(GetToolBar())
                                                          : static_cast<wxWindow*>(GetStatusBar());
    if (!bar)
        return;
    // SendSizeEvent lays the frame out again, so the splitter takes or gives up the bar's space.
    bar->Show(!bar->IsShown());
    SendSizeEvent();
}

void CMainFrame::OnSwitchPane(wxCommandEvent&)
{
    // F6 and Shift+F6: the focus goes to the other pane of the splitter.
    wxWindow* focus = wxWindow::FindFocus();
    // Focus in the list or any of its children counts as in the list, and focus anywhere else, or
    // none, sends it to the list. With no selected tab the focus stays where it is.
    const bool inList = focus && (focus == m_list || m_list->IsDescendant(focus));
    if (inList) {
        if (CIEView* tab = m_browse->GetSelectedView())
            tab->SetFocus();
    } else {
        m_list->SetFocus();
    }
}

void CMainFrame::OnUpdateCommand(wxUpdateUIEvent& event)
{
    const int id = event.GetId();
    if (id == ID_FERN_VIEW_TOOLBAR || id == ID_FERN_VIEW_STATUS_BAR) {
        wxWindow* bar = id == ID_FERN_VIEW_TOOLBAR ? static_cast<wxWindow*>(GetToolBar())
                                                   : static_cast<wxWindow*>(GetStatusBar());
        event.Check(bar && bar->IsShown());
        return;
    }
    if (id == ID_FERN_PAGERANK_START) {
        // Start and Stop are enabled by opposite states of g_bRankUpdating, so only one of them is
        // available at a time.
        event.Enable(g_bRankUpdating.load() == 0);
        return;
    }
    if (id == ID_FERN_PAGERANK_STOP) {
        event.Enable(g_bRankUpdating.load() != 0);
        return;
    }
    if (id == ID_FERN_RECENT_FILE_NONE) {
        event.Enable(false);
        return;
    }
    for (int notBuilt : CommandsNotYetBuilt()) {
        if (id == notBuilt) {
            event.Enable(false);
            return;
        }
    }
    // Skip passes every other id on, so its own update handlers decide.
    event.Skip();
}

void CMainFrame::StopTimers()
{
    m_lockTimer.Stop();
}

void CMainFrame::OnCloseWindow(wxCloseEvent& event)
{
    // Every background job is told to stop before the project is saved or given up.
    g_eventStop.Set();
    CHalvynDoc* doc = GetProjectDoc();
    // The save question is asked only when the close can be vetoed; declining or failing to save
    // vetoes it.
    if (doc && event.CanVeto() && !doc->OnSaveModified()) {
        event.Veto();
        return;
    }
    BringBackgroundWorkToRest();
    StopTimers();
    // Clearing the modified flag first keeps the document manager from asking to save a second
    // time.
    if (doc)
        doc->Modify(false);  // answered above; the document manager must not ask again
    if (wxDocManager* manager = GetDocumentManager())
        manager->Clear(true);
    Destroy();
}
