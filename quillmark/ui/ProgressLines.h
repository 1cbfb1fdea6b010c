#pragma once

class wxGauge;
class wxSizer;
class wxStaticText;
class wxWindow;

// The two lines of the program's small progress dialogs: a bar and, under it, a line of text that
// says what is happening, each 360 pixels wide, added to the dialog's sizer with its margins.
struct ProgressLines {
    wxGauge* bar = nullptr;
    wxStaticText* status = nullptr;
};

// The ids are the dialog's ids of the bar and the text line; range is the bar's full value.
ProgressLines AddProgressLines(wxWindow* dialog, wxSizer* sizer, int barId, int statusId, int range);
