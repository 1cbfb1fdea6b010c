#pragma once

// Real input on the rows of a main window's list (both programs' lists are CListViewBase), and what
// the user sees of them. The test display is Xvfb: the list's window must be the active one.

#include "tests/support/GuiTest.h"
#include "ui/ListViewBase.h"

#include <wx/app.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <chrono>

// A point of the row, x pixels from its left edge, on the screen.
inline wxPoint RowScreenPoint(CListViewBase* list, long row, int x)
{
    wxRect rect;
    list->GetItemRect(row, rect);
    return list->ItemPointToScreen(rect.GetPosition() + wxPoint(x, rect.height / 2));
}

// The whole row is within the part of the rows window the list shows.
inline bool RowWhollyShown(CListViewBase* list, long row)
{
    wxRect rect;
    if (!list->GetItemRect(row, rect))
        return false;
    const wxRect shown(wxPoint(0, 0), list->RowsWindow()->GetClientSize());
    return shown.Contains(wxRect(list->ItemPointToRows(rect.GetPosition()), rect.GetSize()));
}

// A right-click on the row with the real mouse; once the context menu is up, the pointer leaves it
// and the keyboard picks its entry `entry` (0 for the first, separators not counted). Returns once
// the menu has closed.
inline bool PickFromContextMenu(CListViewBase* list, long row, int entry, int x = 20)
{
    bool closed = false;
    const wxPoint away = wxGetTopLevelParent(list)->GetScreenRect().GetBottomRight() - wxPoint(10, 10);
    auto onOpen = [entry, away](wxMenuEvent& event) {
        event.Skip();
        if (event.IsPopup())
            wxTheApp->CallAfter([entry, away] {
                wxUIActionSimulator keys;
                keys.MouseMove(away);
                keys.Char(WXK_HOME);
                for (int i = 0; i < entry; ++i)
                    keys.Char(WXK_DOWN);
                keys.Char(WXK_RETURN);
            });
    };
    auto onClose = [&closed](wxMenuEvent& event) {
        event.Skip();
        closed = true;
    };
    list->Bind(wxEVT_MENU_OPEN, onOpen);
    list->Bind(wxEVT_MENU_CLOSE, onClose);
    wxUIActionSimulator mouse;
    mouse.MouseMove(RowScreenPoint(list, row, x));
    mouse.MouseClick(wxMOUSE_BTN_RIGHT);
    const bool done = PumpUntil([&closed] { return closed; }, std::chrono::seconds(20));
    list->Unbind(wxEVT_MENU_OPEN, onOpen);
    list->Unbind(wxEVT_MENU_CLOSE, onClose);
    PumpPending();
    return done;
}
