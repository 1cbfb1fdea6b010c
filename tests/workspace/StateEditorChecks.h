#pragma once

// The state editor as a user meets it, driven with real mouse and keyboard input through the X server:
// the checks both programs' site lists pass, on their own list, editor and project.

#include <functional>
#include <string>

#include <wx/gdicmn.h>

class CCellComboBox;
class CListViewBase;

struct StateEditorSubject {
    CListViewBase* list = nullptr;
    CCellComboBox* editor = nullptr;
    int stateColumn = -1;
    // Writes the state into the row's record and cell and marks the project saved.
    std::function<void(long row, const std::string& state)> setState;
    // The row's record's state, and whether the project is modified.
    std::function<std::string(long row)> recordState;
    std::function<bool()> modified;
};

class StateEditorDriver {
public:
    explicit StateEditorDriver(StateEditorSubject subject) : s(std::move(subject)) {}

    std::string Cell(long row) const;
    // The cell's rectangle on the screen.
    wxRect CellRect(long row, int column) const;
    // A click in the cell; clicks alternate between two points, so that two in a row never make a
    // double-click.
    void ClickCell(long row, int column);
    bool EditorHasFocus() const;
    // A click on the row's state cell, until the editor is shown and has the focus.
    void OpenEditor(long row);
    // Escape, until the editor is hidden.
    void CloseEditor();

    StateEditorSubject s;

private:
    bool m_leftHalf = false;
};

// A turn of the wheel over the open editor, either way, changes nothing and writes nothing.
void CheckAWheelTurnIsNotAPick(StateEditorDriver& driver);
// A sort by a header click, a scroll of the list with the wheel and a column resized by dragging the
// header each end the edit without writing; Enter afterwards writes nothing either.
void CheckSortingScrollingAndResizingEndTheEdit(StateEditorDriver& driver);
// At the default 80-pixel column the editor is as wide as its text needs and stays within its row.
void CheckTheEditorShowsItsWholeTextWithinItsRow(StateEditorDriver& driver);
// A mouse pick of the entry that is selected already writes it and closes the editor.
void CheckAPickOfTheSelectedEntryWritesIt(StateEditorDriver& driver);
