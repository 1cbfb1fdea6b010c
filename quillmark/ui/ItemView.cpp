/*
 * Builds the left pane's tab strip in the main frame and keeps its three lists in step with the
 * frame. OnAttached creates the strip, registers this view with the frame and makes the frame's
 * active view follow the selected tab. RecreateTabs and DestroyTabs rebuild or empty the lists;
 * the frame is told to forget each list before its page is deleted.
 */
#include "quillmark/ui/ItemView.h"

#include "quillmark/ui/LinkListView.h"
#include "quillmark/ui/MainFrame.h"
#include "quillmark/ui/PPCView.h"
#include "res/QuillmarkImages.h"
#include "quillmark/ui/QuillmarkView.h"
#include "ui/TabWidths.h"

#include <wx/imaglist.h>
#include <wx/notebook.h>
#include <wx/sizer.h>

wxIMPLEMENT_DYNAMIC_CLASS(CItemView, wxView);

CItemView::~CItemView()
{
    // The frame's pointer to this view is cleared first, so nothing reaches the view while its
    // tabs are torn down.
    if (m_frame)
        m_frame->SetItemView(nullptr);
    if (m_tabs) {
        // The lists are forgotten by the frame before the strip and its pages are destroyed.
        DestroyTabs();
        m_tabs->Destroy();
        m_tabs = nullptr;
    }
}

bool CItemView::OnAttached()
{
    wxWindow* host = m_frame->GetLeftPaneHost();
    m_tabs = new wxNotebook(host, kTabStripId, wxDefaultPosition, wxDefaultSize, wxCLIP_CHILDREN | wxCLIP_SIBLINGS);
    // The image indices 0, 1 and 2 are the ones RecreateTabs passes for its three tabs.
    wxImageList* images = new wxImageList(16, 16, true, 3);
    images->Add(wxBitmap(tab_sites_xpm));
    images->Add(wxBitmap(tab_ppc_xpm));
    images->Add(wxBitmap(tab_links_xpm));
    m_tabs->AssignImageList(images);
    // Tabs 160 pixels wide; in a narrower pane the three share it, so that none hides behind the
    // strip's scroll arrows.
    TABWIDTHS widths;
    widths.normal = 160;
    widths.least = 40;
    widths.keepCaption = true;
    KeepTabWidths(m_tabs, widths);
    host->GetSizer()->Add(m_tabs, 1, wxEXPAND);
    host->Layout();

    // The list on the selected tab becomes the view that list commands go to.
    m_tabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& event) {
        // Only page changes of this strip count, not those of another book control whose events
        // reach it.
        if (event.GetEventObject() == m_tabs && m_frame && m_tabs->GetCurrentPage())
            m_frame->SetActiveView(m_tabs->GetCurrentPage());
        event.Skip();
    });
    m_frame->SetItemView(this);
    return true;
}

template <typename View>
View* CItemView::AddTab(const char* caption, int image)
{
    View* view = new View(m_tabs, wxID_ANY);
    // Each new page is selected as it is added, and is set up only once it sits in the strip.
    m_tabs->AddPage(view, caption, true, image);
    view->OnInitialUpdate();
    return view;
}

void CItemView::DestroyTabs()
{
    if (!m_tabs)
        return;
    if (m_frame) {
        // The frame forgets the lists before their pages are deleted, so it holds no pointer to a
        // destroyed window.
        for (wxWindow* list : {static_cast<wxWindow*>(m_pSiteList), static_cast<wxWindow*>(m_pPPCList),
                               static_cast<wxWindow*>(m_pLinkList)})
            if (list)
                m_frame->ForgetView(list);
    }
    m_pSiteList = nullptr;
    m_pPPCList = nullptr;
    m_pLinkList = nullptr;
    m_tabs->DeleteAllPages();
}

void CItemView::RecreateTabs()
{
    if (!m_tabs)
        return;
    DestroyTabs();
    m_pSiteList = AddTab<CQuillmarkView>("Search Engine Submit", 0);
    m_pPPCList = AddTab<CPPCView>("PPC Manage", 1);
    m_pLinkList = AddTab<CLinkListView>("Link To My Website", 2);
    // Each AddPage selected its own tab, which would leave the last one showing; tab 0 is chosen
    // explicitly.
    m_tabs->SetSelection(0);
    if (m_frame)
        m_frame->SetActiveView(m_pSiteList);
}

bool CItemView::SelectTab(const std::string& caption)
{
    if (!m_tabs)
        return false;
    for (size_t i = 0; i < m_tabs->GetPageCount(); ++i) {
        // Captions are compared as exact UTF-8 text, and the first match wins.
        if (m_tabs->GetPageText(i).utf8_string() == caption) {
            m_tabs->SetSelection(i);
            return true;
        }
    }
    return false;
}
