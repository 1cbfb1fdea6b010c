#include "ferncliff/ui/FernBrowseView.h"

#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/notebook.h>

namespace {

// A page with a green fern stem: the image of every browser tab.
wxBitmap FernTabImage()
{
    wxBitmap bitmap(16, 16, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(wxColour(0, 128, 128)));
    dc.Clear();
    dc.SetPen(wxPen(wxColour(60, 60, 60)));
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(3, 1, 10, 14);
    dc.SetPen(wxPen(wxColour(40, 120, 50)));
    dc.DrawLine(8, 13, 8, 3);
    for (int y = 4; y <= 11; y += 3) {
        dc.DrawLine(8, y + 1, 5, y);
        dc.DrawLine(8, y + 1, 11, y);
    }
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

}  // namespace

CFernBrowseView::CFernBrowseView(wxWindow* parent)
    : CBrowseView(parent)
{
    // The pane's tab strip is its one notebook; its first image is the browser tabs'.
    for (wxWindow* child : GetChildren()) {
        auto* tabs = dynamic_cast<wxNotebook*>(child);
        if (tabs && tabs->GetImageList() && tabs->GetImageList()->GetImageCount() > 0) {
            wxBitmap image = FernTabImage();
            image.SetMask(new wxMask(image, wxColour(0, 128, 128)));
            tabs->GetImageList()->Replace(0, image);
            break;
        }
    }
}
