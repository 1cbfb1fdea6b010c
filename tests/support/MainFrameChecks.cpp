/*
 * Checks of a program's main frame that the programs' tests share. ExpectMenuBar flattens the bar
 * through CollectEntries into one list of popup and item pairs, then walks it beside the expected
 * list, checking ids, labels and, through GTK, the shortcut each item shows and binds. The
 * keyboard checks first raise the frame and wait until it is active, because simulated keys reach
 * only the active window. They bind an event handler only for as long as they wait on it.
 */
#include "tests/support/MainFrameChecks.h"

#include "tests/support/GuiTest.h"
#include "ui/BrowseView.h"
#include "ui/ListPrinter.h"

#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/notebook.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <chrono>

namespace {

// One flattened item and the label of the popup or submenu it was found in; the vector does not
// own item.
struct FoundEntry {
    std::string popup;
    wxMenuItem* item;
};

// Every entry of the menu in order, separators included; a submenu gives its own entries.
void CollectEntries(wxMenu* menu, const std::string& popup, std::vector<FoundEntry>& entries)
{
    for (wxMenuItem* item : menu->GetMenuItems()) {
        // The submenu item itself is not listed. Its entries are, under its label, so an entry
        // inside nested submenus carries the innermost label.
        if (item->IsSubMenu())
            CollectEntries(item->GetSubMenu(), item->GetItemLabel().utf8_string(), entries);
        else
            entries.push_back({popup, item});
    }
}

}  // namespace

void ExpectMenuBar(wxMenuBar* bar, const std::vector<std::string>& popups, const std::vector<MenuEntryCase>& expected,
                   const std::function<std::string(int)>& menuText)
{
    ASSERT_NE(bar, nullptr);
    // An ASSERT returns from the function, so the loops below never index past the bar's popups
    // or, after the next ASSERT, past found.
    ASSERT_EQ(bar->GetMenuCount(), popups.size());
    std::vector<FoundEntry> found;
    for (size_t i = 0; i < popups.size(); ++i) {
        EXPECT_EQ(bar->GetMenuLabel(i).utf8_string(), popups[i]);
        CollectEntries(bar->GetMenu(i), popups[i], found);
    }
    ASSERT_EQ(found.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const MenuEntryCase& e = expected[i];
        wxMenuItem* item = found[i].item;
        SCOPED_TRACE(std::string(e.popup) + " / " + e.text + " (entry " + std::to_string(i) + ")");
        EXPECT_EQ(found[i].popup, e.popup);
        if (e.id == wxID_SEPARATOR) {
            EXPECT_TRUE(item->IsSeparator());
            continue;
        }
        // A wrong id stops the check here, before the text and GTK checks of this entry and of
        // every later one.
        ASSERT_EQ(item->GetId(), e.id);
        EXPECT_EQ(menuText(e.id), e.text);
        const wxString text = wxString::FromUTF8(e.text);
        // The label is the text before the TAB: "&Open\tCtrl+O" gives the label "&Open" and the
        // shortcut text "Ctrl+O".
        EXPECT_EQ(item->GetItemLabel(), text.BeforeFirst('\t'));

        // GTK's label shows the shortcut text; GTK binds no key to the item.
        GtkWidget* widget = item->GetMenuItem();
        // An empty list comes back as null. Any closure in it means GTK has a key bound to the
        // widget.
        GList* closures = gtk_widget_list_accel_closures(widget);
        EXPECT_EQ(closures, nullptr) << "a key is bound to the menu item";
        g_list_free(closures);
        guint key = 0;
        GdkModifierType mods = GdkModifierType(0);
        // Reads the key that the item's child accel label displays; the key stays 0 when the label
        // shows none.
        gtk_accel_label_get_accel(GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(widget))), &key, &mods);
        const wxString shortcut = text.AfterFirst('\t');
        if (shortcut.empty()) {
            EXPECT_EQ(key, 0u);
        } else {
            EXPECT_EQ(mods, GDK_CONTROL_MASK);
            // Only the last character of the shortcut text is compared, against the keyval in
            // upper case. For "Ctrl+O" that is 'O', with Control as the only modifier.
            EXPECT_EQ(gdk_keyval_to_upper(key), guint(shortcut.Last().GetValue()));
        }
    }
}

void CheckMessagePaneReturnsToReady(wxFrame* frame)
{
    using namespace std::chrono_literals;
    wxStatusBar* bar = frame->GetStatusBar();
    auto pane = [bar] { return bar->GetStatusText(0).utf8_string(); };
    frame->Raise();
    ASSERT_TRUE(PumpUntil([frame] { return frame->IsActive(); }, 10s));
    wxUIActionSimulator input;

    // The menu bar by the keyboard: F10 opens the first popup, Down moves onto its items, Escape twice
    // closes it.
    bool menuClosed = false;
    // Skip lets the frame's own handlers see the close too, so the check does not change what it
    // observes.
    auto onClose = [&](wxMenuEvent& event) {
        menuClosed = true;
        event.Skip();
    };
    frame->Bind(wxEVT_MENU_CLOSE, onClose);
    // Blanking the pane first means that any "Ready" seen later was written after the menu closed,
    // not left over from before.
    frame->SetStatusText("", 0);
    input.Char(WXK_F10);
    input.Char(WXK_DOWN);
    input.Char(WXK_DOWN);
    input.Char(WXK_ESCAPE);
    input.Char(WXK_ESCAPE);
    // The handler is unbound before the ASSERT can return, so no lambda that refers to this
    // function's locals stays bound.
    const bool closed = PumpUntil([&] { return menuClosed; }, 10s);
    frame->Unbind(wxEVT_MENU_CLOSE, onClose);
    ASSERT_TRUE(closed);
    EXPECT_TRUE(PumpUntil([&] { return pane() == "Ready"; }, 2s)) << pane();

    // A toolbar button: the pointer steps along the bar until it is on one, then leaves the bar.
    wxToolBar* tools = frame->GetToolBar();
    int pointed = wxID_NONE;
    auto onEnter = [&](wxCommandEvent& event) {
        pointed = event.GetInt();
        event.Skip();
    };
    tools->Bind(wxEVT_TOOL_ENTER, onEnter);
    frame->SetStatusText("", 0);
    const wxRect bounds = tools->GetScreenRect();
    // Steps 4 pixels at a time along the bar's middle row and waits up to 100 ms at each step. On
    // a 300-pixel bar that tries x = 2, 6, … 298, at most 75 positions.
    for (int x = 2; x < bounds.width && pointed <= 0; x += 4) {
        input.MouseMove(bounds.GetPosition() + wxPoint(x, bounds.height / 2));
        PumpUntil([&] { return pointed > 0; }, 100ms);
    }
    EXPECT_GT(pointed, 0);
    input.MouseMove(bounds.GetPosition() + wxPoint(bounds.width / 2, bounds.height + 200));
    // Leaving the tool reports wxID_ANY as its id.
    EXPECT_TRUE(PumpUntil([&] { return pointed == wxID_ANY; }, 10s));
    tools->Unbind(wxEVT_TOOL_ENTER, onEnter);
    EXPECT_TRUE(PumpUntil([&] { return pane() == "Ready"; }, 2s)) << pane();
}

void CheckPrintPreviewTakesTheKeyboard(wxFrame* frame)
{
    using namespace std::chrono_literals;
    // A preview that is already being deleted counts as gone, so a closed preview that awaits
    // destruction ends the wait below.
    auto openPreview = []() -> CListPreviewFrame* {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* preview = dynamic_cast<CListPreviewFrame*>(top); preview && !preview->IsBeingDeleted())
                return preview;
        return nullptr;
    };
    frame->Raise();
    ASSERT_TRUE(PumpUntil([frame] { return frame->IsActive(); }, 10s));
    PumpPending();
    SendCommandsWithTheirUpdates(frame, {wxID_PREVIEW});
    CListPreviewFrame* preview = openPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(PumpUntil([preview] { return preview->IsActive(); }, 10s)) << "the keyboard stayed with the main window";
    PumpPending();
    // The page holds the focus: Ctrl+Page Down turns it.
    wxPrintPreviewBase* pages = preview->GetPreview();
    EXPECT_EQ(wxWindow::FindFocus(), pages->GetCanvas());
    // Page 2 has to exist for Ctrl+Page Down to reach it.
    EXPECT_GE(pages->GetMaxPage(), 2);
    wxUIActionSimulator keys;
    keys.Char(WXK_PAGEDOWN, wxMOD_CONTROL);
    EXPECT_TRUE(PumpUntil([pages] { return pages->GetCurrentPage() == 2; }, 10s)) << "the page did not take the keys";
    keys.Char(WXK_ESCAPE);
    const bool closed = PumpUntil([&] { return !openPreview(); }, 10s);
    EXPECT_TRUE(closed) << "Esc left the preview open";
    // If Esc did not close the preview, it is closed by force so that no preview stays open after
    // this check.
    if (!closed) {
        preview->Close(true);
        PumpUntil([&] { return !openPreview(); }, 10s);
    }
}

void SendCommandsWithTheirUpdates(wxWindow* window, const std::vector<int>& ids)
{
    for (int id : ids) {
        // The update event goes first, as before a menu opens, so handlers that enable the command
        // have run. Both events are handled at once on this window.
        wxUpdateUIEvent update(id);
        update.SetEventObject(window);
        window->ProcessWindowEvent(update);
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(window);
        window->ProcessWindowEvent(command);
    }
}

char BrowserTabImagePixel(CBrowseView* pane, int x, int y)
{
    // Only the first notebook child that has an image list is read, and only its image 0.
    for (wxWindow* child : pane->GetChildren()) {
        auto* strip = dynamic_cast<wxNotebook*>(child);
        if (!strip || !strip->GetImageList())
            continue;
        const wxImage image = strip->GetImageList()->GetBitmap(0).ConvertToImage();
        // Tried in order: (250,250,250) gives 'w' and (80,80,80) gives 'k'. (60,200,60) gives 'g'
        // because 200 exceeds both 60s by more than 40. (128,128,128) is grey but too light for
        // 'k', so it gives '?'.
        const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
        if (r > 240 && g > 240 && b > 240)
            return 'w';
        if (r == g && g == b && r >= 40 && r < 128)
            return 'k';
        if (g > r + 40 && g > b + 40)
            return 'g';
        return '?';
    }
    ADD_FAILURE() << "the pane has no tab strip with images";
    return 0;
}
