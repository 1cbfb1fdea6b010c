#pragma once

// The main window as both programs show it, checked on either program's own frame: its menus with the
// shortcut texts they show without binding them, and the message pane once a menu or a toolbar button
// is left.

#include <functional>
#include <string>
#include <vector>

class CBrowseView;
class wxFrame;
class wxMenuBar;
class wxWindow;

// One entry of a menu, in menu order: its id (wxID_SEPARATOR for a separator), the popup it stands in
// (a submenu's items stand in the submenu) and its whole text, shortcut text after a TAB.
struct MenuEntryCase {
    int id;
    const char* popup;
    const char* text;
};

// The bar holds exactly these popups and these entries in this order; each item has its text, shows
// its shortcut text in GTK's label, and GTK binds no key to it. menuText is the program's text of an id.
void ExpectMenuBar(wxMenuBar* bar, const std::vector<std::string>& popups, const std::vector<MenuEntryCase>& entries,
                   const std::function<std::string(int)>& menuText);

// The message pane shows "Ready" again once a menu opened by the keyboard has closed and once the
// pointer has left a toolbar button, also when it was blank before. Real input through the X server.
void CheckMessagePaneReturnsToReady(wxFrame* frame);

// Print Preview opened from the active main window as the menu opens it: the preview takes the
// keyboard by itself (it becomes the active window, its page holding the focus), so that real keys act
// at once, with no click on it first: Ctrl+Page Down turns the page, Esc closes it.
void CheckPrintPreviewTakesTheKeyboard(wxFrame* frame);

// Sends each command to the window as a menu choice does, after its update event.
void SendCommandsWithTheirUpdates(wxWindow* window, const std::vector<int>& ids);

// What a pixel of the browser tabs' image (a 16 by 16 page on the tab strip) shows: 'w' the white
// page, 'k' grey ink, 'g' green, '?' anything else (the strip's mask colour, edges smoothed).
char BrowserTabImagePixel(CBrowseView* pane, int x, int y);
