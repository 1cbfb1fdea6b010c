/*
 * Creates a dialog's progress bar and the status line under it, and adds both to the given sizer.
 * The dialog owns the two controls, and the caller uses the returned pointers to update them.
 */
#include "quillmark/ui/ProgressLines.h"

#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

ProgressLines AddProgressLines(wxWindow* dialog, wxSizer* sizer, int barId, int statusId, int range)
{
    ProgressLines lines;
    lines.bar = new wxGauge(dialog, barId, range, wxDefaultPosition, wxSize(360, 18), wxGA_HORIZONTAL | wxGA_SMOOTH);
    lines.status = new wxStaticText(dialog, statusId, wxEmptyString, wxDefaultPosition, wxSize(360, -1),
                                    wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
    sizer->Add(lines.bar, 0, wxEXPAND | wxALL, 10);
    sizer->Add(lines.status, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    return lines;
}
