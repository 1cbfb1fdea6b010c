#include "ferncliff/ui/FernBrowseView.h"

#include <wx/dc.h>

CFernBrowseView::CFernBrowseView(wxWindow* parent)
    : CBrowseView(parent)
{
    // A green fern stem on the page of every browser tab.
    SetPageMark([](wxDC& dc) {
        dc.SetPen(wxPen(wxColour(40, 120, 50)));
        dc.DrawLine(8, 13, 8, 3);
        for (int y = 4; y <= 11; y += 3) {
            dc.DrawLine(8, y + 1, 5, y);
            dc.DrawLine(8, y + 1, 11, y);
        }
    });
}
