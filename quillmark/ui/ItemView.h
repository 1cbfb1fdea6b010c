#pragma once

#include "ui/FrameDocView.h"

#include <string>

class CLinkListView;
class CMainFrame;
class CPPCView;
class CQuillmarkView;
class CListViewBase;
class wxNotebook;

// The left pane of the main window: a tab strip with the project's three lists. It is the document
// template's view; the lists are rebuilt after every New and Open.
class CItemView : public CFrameDocView<CMainFrame> {
    wxDECLARE_DYNAMIC_CLASS(CItemView);

public:
    CItemView() = default;
    ~CItemView() override;

    static constexpr int kTabStripId = 11101;

    // Destroys the three lists and builds them again from the project data; tab 0 is selected.
    void RecreateTabs();
    // Destroys the three lists, so that no row holds a record any more.
    void DestroyTabs();
    // Selects the tab with this caption; false when there is none.
    bool SelectTab(const std::string& caption);

    wxNotebook* GetTabStrip() const { return m_tabs; }

    CQuillmarkView* m_pSiteList = nullptr;
    CPPCView* m_pPPCList = nullptr;
    CLinkListView* m_pLinkList = nullptr;

protected:
    // The tab strip in the main window's left pane.
    bool OnAttached() override;

private:
    template <typename View>
    View* AddTab(const char* caption, int image);

    wxNotebook* m_tabs = nullptr;
};
