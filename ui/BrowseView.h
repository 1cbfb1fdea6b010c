#pragma once

#include "core/IEView.h"

#include <functional>
#include <string>

#include <wx/panel.h>

class wxDC;
class wxNotebook;
class wxBookCtrlEvent;

// What the browser pane needs from the main window: the toolbar's page progress bar and the status bar.
// The pane finds it as its top-level window.
class IPageStatusSink {
public:
    virtual ~IPageStatusSink() = default;
    virtual void SetPageProgress(int position, int maximum) = 0;
    virtual void ShowStatusText(const std::string& text) = 0;
};

// Command of the tab context menu.
constexpr int ID_BROWSE_CLOSE_TAB = 32783;

// The main window's browser pane: a tab strip of browse-mode CIEViews.
class CBrowseView : public wxPanel {
public:
    explicit CBrowseView(wxWindow* parent);
    ~CBrowseView() override;

    // Opens the address in a new browse-mode tab, selects it and returns its view (null when no view
    // could be made). The ignored argument keeps the callers' form.
    CIEView* OpenNewTab(const std::string& url, int ignored = 0);
    int GetTabCount() const;
    // The view of the selected tab, or null without tabs.
    CIEView* GetSelectedView() const;
    // The view of tab index, or null.
    CIEView* GetView(int index) const;
    // Selects tab index; false when there is no such tab.
    bool SelectTab(int index);
    // The first tab whose view shows the address, or the address followed by "/" (letter case counts);
    // -1 for none.
    int FindTabShowing(const std::string& url) const;
    // Every tab lets go of the site it fills, before the project's records are released.
    void DetachAllSites();
    // The browser tabs' image is a page with the program's mark drawn on it (16 by 16 pixels; by
    // default lines of text).
    void SetPageMark(const std::function<void(wxDC&)>& mark);

    // The tab context menu's "Close": closes the tab under the last right-click, if any.
    void OnCloseTab();
    // Closes tab index when it shows a browser view; false otherwise.
    bool CloseTab(int index);

private:
    // The view's side of the pane and the main window (IBrowseHost is kept off the pane's own calls).
    class Host : public IBrowseHost {
    public:
        explicit Host(CBrowseView& pane) : m_pane(pane) {}
        void SetViewCaption(CIEView* view, const std::string& caption) override;
        bool HasTabs() const override;
        bool IsSelectedView(const CIEView* view) const override;
        void SetPageProgress(int position, int maximum) override;
        void ShowStatusText(const std::string& text) override;
        CIEView* OpenNewTab(const std::string& url) override;

    private:
        CBrowseView& m_pane;
    };

    IPageStatusSink* FindStatusSink() const;
    void OnTabRightDown(wxMouseEvent& event);

    wxNotebook* m_tabs = nullptr;
    Host m_host{*this};
    wxPoint m_lastRightClick{-1, -1};
};
