/*
 * A panel holding a notebook of browser views, whose tab images are drawn in code. Each view is
 * given the nested Host, which updates its tab caption, answers questions about selection and
 * tabs, and passes progress and status to the top-level window when that window implements
 * IPageStatusSink. A right-click on a tab stores its point and shows a "Close" menu; OnCloseTab
 * hit-tests that point again to find the tab. The destructor clears every view's pointer to the
 * Host.
 */
#include "ui/BrowseView.h"

#include "ui/TabWidths.h"

#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/toplevel.h>

namespace {

// Control ids of tab views start at the framework's first pane id.
constexpr int kFirstViewId = 59648;

// The tab strip's images: a page (browser tabs) with its mark, a list and a link.
wxBitmap TabImage(int which, const std::function<void(wxDC&)>& pageMark = {})
{
    // The background colour filled here is the same one the image list uses as its mask, so the
    // background drawn here becomes transparent.
    wxBitmap bitmap(16, 16, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(wxColour(0, 128, 128)));
    dc.Clear();
    dc.SetPen(wxPen(wxColour(60, 60, 60)));
    dc.SetBrush(*wxWHITE_BRUSH);
    switch (which) {
    case 0:
        dc.DrawRectangle(3, 1, 10, 14);
        if (pageMark) {
            pageMark(dc);
            // A page mark replaces the three lines of text; the break inside the if skips those
            // lines.
            break;
        }
        dc.DrawLine(5, 5, 11, 5);
        dc.DrawLine(5, 8, 11, 8);
        dc.DrawLine(5, 11, 11, 11);
        break;
    case 1:
        // Draws three bars, at y = 2, 6 and 10.
        for (int y = 2; y < 14; y += 4)
            dc.DrawRectangle(2, y, 12, 3);
        break;
    default:
        // With a transparent brush, the two overlapping ellipses are drawn as outlines that link
        // together.
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawEllipse(1, 5, 8, 6);
        dc.DrawEllipse(7, 5, 8, 6);
        break;
    }
    // The bitmap is released from the DC before it is returned, so it can be used elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

} // namespace

CBrowseView::CBrowseView(wxWindow* parent) : wxPanel(parent, wxID_ANY)
{
    m_tabs = new wxNotebook(this, 100, wxDefaultPosition, wxDefaultSize, wxCLIP_CHILDREN);
    auto* images = new wxImageList(16, 16, true, 3);
    for (int i = 0; i < 3; ++i)
        images->Add(TabImage(i), wxColour(0, 128, 128));
    m_tabs->AssignImageList(images);
    // Tabs 220 pixels wide, down to 100 as they grow many; a long address never widens its tab.
    TABWIDTHS widths;
    widths.normal = 220;
    widths.least = 100;
    KeepTabWidths(m_tabs, widths);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_tabs, 1, wxEXPAND);
    SetSizer(sizer);

    // Right-clicks on the tab strip go to OnTabRightDown. The menu's "Close" command is bound on
    // the panel.
    m_tabs->Bind(wxEVT_RIGHT_DOWN, &CBrowseView::OnTabRightDown, this);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnCloseTab(); }, ID_BROWSE_CLOSE_TAB);
}

CBrowseView::~CBrowseView()
{
    // The views report to this pane: they go before it.
    for (int i = GetTabCount() - 1; i >= 0; --i) {
        if (CIEView* view = GetView(i))
            view->SetBrowseHost(nullptr);
    }
}

void CBrowseView::SetPageMark(const std::function<void(wxDC&)>& mark)
{
    wxBitmap image = TabImage(0, mark);
    // The rebuilt image replaces entry 0, changing the image of every browser tab at once.
    image.SetMask(new wxMask(image, wxColour(0, 128, 128)));
    m_tabs->GetImageList()->Replace(0, image);
}

CIEView* CBrowseView::OpenNewTab(const std::string& url, int)
{
    const int count = GetTabCount();
    auto* view = new CIEView(m_tabs, nullptr, false, nullptr, nullptr);
    // A view whose browser could not be made is destroyed, and no tab is added.
    if (!view->IsBrowserOk()) {
        view->Destroy();
        return nullptr;
    }
    // Example: with two tabs open, the new view gets id kFirstViewId + 2.
    view->SetId(kFirstViewId + count);
    view->SetBrowseHost(&m_host);
    // The tab starts with the address as its caption and is selected; the view is initialised only
    // after it is added, and navigates last.
    m_tabs->AddPage(view, wxString::FromUTF8(url.c_str()), true, 0);
    view->OnInitialUpdate();
    view->Navigate(url);
    return view;
}

int CBrowseView::GetTabCount() const
{
    return static_cast<int>(m_tabs->GetPageCount());
}

CIEView* CBrowseView::GetView(int index) const
{
    if (index < 0 || index >= GetTabCount())
        return nullptr;
    // A page that is not a CIEView yields null.
    return dynamic_cast<CIEView*>(m_tabs->GetPage(static_cast<size_t>(index)));
}

bool CBrowseView::SelectTab(int index)
{
    if (index < 0 || index >= GetTabCount())
        return false;
    m_tabs->SetSelection(static_cast<size_t>(index));
    return true;
}

CIEView* CBrowseView::GetSelectedView() const
{
    return dynamic_cast<CIEView*>(m_tabs->GetCurrentPage());
}

int CBrowseView::FindTabShowing(const std::string& url) const
{
    for (int i = 0; i < GetTabCount(); ++i) {
        const CIEView* view = GetView(i);
        // Asked for address A, a view showing A or A followed by "/" matches, but a view showing A
        // without the "/" does not match a request for A followed by "/".
        if (view && (view->m_strCurrentURL == url || view->m_strCurrentURL == url + "/"))
            return i;
    }
    return -1;
}

void CBrowseView::DetachAllSites()
{
    for (int i = 0; i < GetTabCount(); ++i) {
        if (CIEView* view = GetView(i))
            view->DetachSite();
    }
}

void CBrowseView::OnTabRightDown(wxMouseEvent& event)
{
    long flags = 0;
    const int index = m_tabs->HitTest(event.GetPosition(), &flags);
    // Clicks outside any tab label, whether on no tab or on the page area, are skipped so that
    // default handling continues.
    if (index == wxNOT_FOUND || (flags & wxBK_HITTEST_ONPAGE)) {
        event.Skip();
        return;
    }
    // The point is kept for OnCloseTab, which runs from the menu.
    m_lastRightClick = event.GetPosition();
    wxMenu menu;
    menu.Append(ID_BROWSE_CLOSE_TAB, "Close");
    m_tabs->PopupMenu(&menu, event.GetPosition());
}

void CBrowseView::OnCloseTab()
{
    long flags = 0;
    const int index = m_tabs->HitTest(m_lastRightClick, &flags);
    // Before any right-click the stored point is (-1, -1), which is expected to hit no tab.
    if (index == wxNOT_FOUND || (flags & wxBK_HITTEST_ONPAGE))
        return;
    CloseTab(index);
}

bool CBrowseView::CloseTab(int index)
{
    // A tab whose window is not a browser view stays.
    if (!GetView(index))
        return false;
    // DeletePage also destroys the page's view.
    m_tabs->DeletePage(static_cast<size_t>(index));
    return true;
}

IPageStatusSink* CBrowseView::FindStatusSink() const
{
    // wxGetTopLevelParent takes a non-const window. The result is null when the top-level window
    // is not a sink, and every caller checks for that.
    return dynamic_cast<IPageStatusSink*>(wxGetTopLevelParent(const_cast<CBrowseView*>(this)));
}

void CBrowseView::Host::SetViewCaption(CIEView* view, const std::string& caption)
{
    for (int i = 0; i < m_pane.GetTabCount(); ++i) {
        // Compares page pointers and keeps looping, so every tab holding this view gets the
        // caption.
        if (m_pane.m_tabs->GetPage(static_cast<size_t>(i)) == view)
            m_pane.m_tabs->SetPageText(static_cast<size_t>(i), wxString::FromUTF8(caption.c_str()));
    }
}

bool CBrowseView::Host::HasTabs() const
{
    return m_pane.GetTabCount() > 0;
}

bool CBrowseView::Host::IsSelectedView(const CIEView* view) const
{
    // A null view is never reported as selected.
    return view && m_pane.m_tabs->GetCurrentPage() == view;
}

void CBrowseView::Host::SetPageProgress(int position, int maximum)
{
    if (IPageStatusSink* sink = m_pane.FindStatusSink())
        sink->SetPageProgress(position, maximum);
}

void CBrowseView::Host::ShowStatusText(const std::string& text)
{
    if (IPageStatusSink* sink = m_pane.FindStatusSink())
        sink->ShowStatusText(text);
}

CIEView* CBrowseView::Host::OpenNewTab(const std::string& url)
{
    // Passes no second argument, so the pane's default is used.
    return m_pane.OpenNewTab(url);
}
