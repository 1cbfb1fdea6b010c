#pragma once

#include "FormFiller.h"
#include "Records.h"

#include <chrono>
#include <memory>
#include <string>

#include <wx/panel.h>
#include <wx/timer.h>

class CBrowserAdapter;
class CChildThread;
class CSubmitWnd;
class CIEView;

// What a browser tab (browse mode) needs from the pane and the main window around it.
class IBrowseHost {
public:
    virtual ~IBrowseHost() = default;
    // Every tab that shows this view takes the text as its caption.
    virtual void SetViewCaption(CIEView* view, const std::string& caption) = 0;
    virtual bool HasTabs() const = 0;
    virtual bool IsSelectedView(const CIEView* view) const = 0;
    // The main window's page progress bar (on the toolbar).
    virtual void SetPageProgress(int position, int maximum) = 0;
    // The main window's status bar message pane.
    virtual void ShowStatusText(const std::string& text) = 0;
    // Opens a new browser tab on the address, selects it and returns its view (null when none could be made).
    virtual CIEView* OpenNewTab(const std::string& url) = 0;
};

// The browser view the submission system stands on. Automatic mode: the only child of a hidden
// submission window, submitting one site. Browse mode: one tab of the browser pane; with a site
// attached it fills every completed page by the form-fill rules and presses nothing.
class CIEView : public wxPanel {
public:
    CIEView(wxWindow* parent, SEARCHENGINE* site, bool bAuto, CChildThread* thread, CSubmitWnd* frame);
    ~CIEView() override;

    SEARCHENGINE* m_pSite = nullptr;
    bool m_bAuto = false;
    int m_nStep = STEP_START;
    CChildThread* m_pThread = nullptr;
    CSubmitWnd* m_pFrame = nullptr;
    std::string m_strHoverLink;
    std::string m_strCurrentURL;

    // Loads the field map of m_pSite into the form filler.
    void LoadFieldMap();
    // Browse mode only: the pane and main window this tab reports to.
    void SetBrowseHost(IBrowseHost* host) { m_pHost = host; }
    // Automatic mode: starts the time-out and stop-poll timers.
    void OnInitialUpdate();
    void SetSilent(bool silent);
    void Navigate(const std::string& url);

    // Commands of the toolbar and the menu.
    void OnGoBack();
    void OnGoForward();
    void OnStopBrowser();
    void OnRefresh();
    void OnFilePrintPreview();
    bool CanGoBack() const;
    bool CanGoForward() const;

    // The site's time-out (160 s) and the stop poll (1 s); tests shorten them before OnInitialUpdate.
    void SetTimerPeriods(std::chrono::milliseconds timeout, std::chrono::milliseconds stopPoll);

    CBrowserAdapter* GetBrowser() const { return m_browser.get(); }

private:
    std::unique_ptr<CBrowserAdapter> m_browser;
    CFormFiller m_filler;
    IBrowseHost* m_pHost = nullptr;
    wxTimer m_timeoutTimer;
    wxTimer m_stopTimer;
    std::chrono::milliseconds m_timeout{160000};
    std::chrono::milliseconds m_stopPoll{1000};
};
