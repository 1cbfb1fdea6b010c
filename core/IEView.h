#pragma once

#include "core/ShownLines.h"
#include "core/SubmitSite.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/panel.h>
#include <wx/timer.h>

class CBrowserAdapter;
class CChildThread;
class CPageSnapshot;
class CPageTexts;
class CSnapshotElement;
class CSubmitWnd;
class CIEView;
struct ApplyResult;
struct SnapshotTexts;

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

// The browser view the submission system stands on, for either program: the site, with its program's
// rules and answers, comes through ISubmitSite. Automatic mode: the only child of a hidden submission
// window, submitting one site. Browse mode: one tab of the browser pane; with a site attached it fills
// every completed page by the form-fill rules and presses nothing.
//
// The element walk is asynchronous: a completed document takes one snapshot script, the rules and
// triggers run over the snapshot in C++, and one script applies what they decided. Element texts are
// read only where they can matter: after the click, in a document other than the one pressed in, for
// elements whose text could hold an answer. An answer is judged only on the lines of text that the page
// pressed in did not show already (read by the apply script just before its click): a notice or a
// field's tip that the site shows again with its form is no answer.
// Everything runs on the UI thread.
// The name is the historical one: the view runs WebKit (through wxWebView), not Internet Explorer.
class CIEView : public wxPanel {
public:
    CIEView(wxWindow* parent, std::shared_ptr<ISubmitSite> site, bool bAuto, CChildThread* thread, CSubmitWnd* frame);
    ~CIEView() override;

    // The site being submitted or filled; null in a plain browser tab, and once an automatic run has
    // ended by its time-out or a navigation error.
    ISubmitSite* GetSite() const { return m_site.get(); }
    // Its record (null without a site).
    void* GetSiteRecord() const { return m_site ? m_site->GetRecord() : nullptr; }
    // Browse mode: the tab fills the site's pages from now on (with its field map, or with the per-site
    // corrections and the general rules alone), from step 0.
    void SetSite(std::shared_ptr<ISubmitSite> site, bool withFieldMap);
    // The tab goes back to a plain browser.
    void DetachSite();

    bool m_bAuto = false;
    int m_nStep = STEP_START;
    CChildThread* m_pThread = nullptr;
    CSubmitWnd* m_pFrame = nullptr;
    std::string m_strHoverLink;
    std::string m_strCurrentURL;

    // Loads the site's field map.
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

    // The site's time-out (its program's) and the stop poll (1 s); tests shorten them before OnInitialUpdate.
    // Timers already running start again with the new periods.
    void SetTimerPeriods(std::chrono::milliseconds timeout, std::chrono::milliseconds stopPoll);
    // The periods every view constructed from now on starts with, in place of its program's time-out
    // (tests and benchmarks shorten them for views that the dispatcher creates).
    static void SetDefaultTimerPeriods(std::chrono::milliseconds timeout, std::chrono::milliseconds stopPoll);

    // Whether the view has a working browser (false when the web view could not be created).
    bool IsBrowserOk() const;
    CBrowserAdapter* GetBrowser() const { return m_browser.get(); }

    // One element walk as the engine carried it out, for benchmarks and tests.
    struct WalkReport {
        int elements = 0;         // elements of the page
        int texts = 0;            // of them, elements whose text was read
        int scripts = 0;          // script round trips of the walk: snapshot, texts after a trigger, apply
        bool applied = false;     // an apply script ran
        std::chrono::steady_clock::duration engineTime{};  // the walk's own time: the scripts and the rules
        std::chrono::steady_clock::duration rulesTime{};   // of it, the rules and triggers in C++
    };
    using WalkObserver = std::function<void(const CIEView& view, const WalkReport& report)>;
    // Called on the UI thread at the end of every walk of every view; empty to stop.
    static void SetWalkObserver(WalkObserver observer);

    // Tests: walks of automatic views read every element's text in their snapshot, as if no text could
    // be left out (the reference the filtered walks are compared with).
    static void SetFullTextWalksForTesting(bool full);

private:
    // Browser events.
    void OnNavigationStart(const std::string& url);
    void OnDocumentComplete(const std::string& url);
    void OnTitleChange(const std::string& title);
    void OnStatusTextChange(const std::string& text);
    void OnProgressChange(int progress, int maximum);
    void OnNewWindow(const std::string& url);
    void OnNavigateError(const std::string& url, uint32_t status);
    void OnProcessEnded(const char* message);
    void OnTimer(wxTimerEvent& event);

    // The element walk.
    void WalkDocument();
    SnapshotTexts WalkTexts() const;
    // The texts an answer is read from: those that could hold the classifier's words, or every one.
    SnapshotTexts AnswerTexts() const;
    // Judges what the text adds to the pressed page's lines; an answer ends the site.
    void JudgeText(const std::string& text);
    void OnSnapshot(bool ok, CPageSnapshot& snapshot);
    // Runs the rules over the walk's snapshot from the element at index on, then applies the decisions;
    // reads the texts of the elements after the trigger first when it fires in the middle of the walk.
    void ContinueWalk(size_t index);
    // The texts after the trigger, or the page read whole after a snapshot of its root alone; the rules
    // go on at resumeIndex.
    void OnTexts(bool ok, CPageTexts& texts, size_t resumeIndex);
    void OnTexts(bool ok, CPageSnapshot& whole, size_t resumeIndex);
    void ApplyWalk();
    void OnApplied(bool ok, const ApplyResult& result);
    void FireTrigger(CSnapshotElement& element, const char* message);
    void FinishWalk();

    // Ends the site by an answer of the classifier (page text or title).
    void EndSiteByAnswer(int answer, bool fromTitle);
    // Lets go of the site after a time-out or a navigation error.
    void DropSite();
    void PostStatus(intptr_t lParam);
    void PostCloseToFrame();
    void StartTimers();

    std::shared_ptr<ISubmitSite> m_site;
    std::unique_ptr<CBrowserAdapter> m_browser;
    IBrowseHost* m_pHost = nullptr;
    wxTimer m_timeoutTimer;
    wxTimer m_stopTimer;
    std::chrono::milliseconds m_timeout{160000};
    std::chrono::milliseconds m_stopPoll{1000};

    // A walk is in flight from its snapshot request to the end of its apply script; a document that
    // completes meanwhile queues one more walk, which then snapshots the newest document.
    bool m_walkInFlight = false;
    bool m_rewalkQueued = false;
    // Answers of an abandoned walk are recognised by their generation and dropped.
    unsigned m_walkGeneration = 0;
    bool m_walkClickRecorded = false;
    // The walk's document may be filled and pressed (its host is the site's, as the site sees it).
    bool m_walkMayFill = true;
    // The walk's document is not the one the site's control was pressed in: its texts may answer.
    bool m_walkJudges = true;
    // The document the control was pressed in (its snapshot token), its title then, and the lines of
    // its texts (those that could hold an answer) as the click found them.
    std::string m_pressedDocument;
    std::string m_pressedTitle;
    CShownLines m_pressedLines;
    bool m_walkTextsRead = false;   // the walk's text script ran (once at most)
    std::unique_ptr<CPageSnapshot> m_walkSnapshot;
    // The adapter answers every script, with a failure when its page goes away; a page whose own script
    // keeps the browser busy can still hold an answer back for good. A walk that waits this long for its
    // scripts is given up, so that later documents are walked again.
    wxTimer m_walkWatchdog;
    static constexpr int kWalkWatchdogMs = 10000;
    std::chrono::steady_clock::time_point m_walkStart;
    std::chrono::steady_clock::duration m_walkScriptTime{};
    WalkReport m_walkReport;
};
