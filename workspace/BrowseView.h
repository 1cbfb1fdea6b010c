#pragma once

#include <string>

#include <wx/panel.h>

class CIEView;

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
    // Every tab lets go of the site it fills, before the project's records are released.
    void DetachAllSites();
};

// What the browser pane needs from the main window: the toolbar's page progress bar and the status bar.
class IPageStatusSink {
public:
    virtual ~IPageStatusSink() = default;
    virtual void SetPageProgress(int position, int maximum) = 0;
    virtual void ShowStatusText(const std::string& text) = 0;
};
