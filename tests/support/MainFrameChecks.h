#pragma once

// The main window as both programs show it, checked on either program's own frame: its menus with the
// shortcut texts they show without binding them, and the message pane once a menu or a toolbar button
// is left.

#include <functional>
#include <string>
#include <vector>

class wxFrame;
class wxMenuBar;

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
