#pragma once

#include "quillmark/core/BackLinkRules.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <wx/frame.h>
#include <wx/timer.h>

class CBrowserAdapter;
class HttpCancelToken;

// One engine's back-link search: a hidden frame, never shown, with a silent browser that loads the
// engine's result pages one after the other on the UI thread. When the top-level document of a page
// completes, one script reads its anchors; a worker thread parses and filters them and gets the page
// rank of the new ones (no lock held across a query); they are appended to the project's links
// together and announced to the link list in one notice; then the paging rule asks for the next page
// or ends the search. A page that does not load within its time limit counts as a page without links.
//
// The search counts itself as a running job before its window is made and uncounts itself once, when
// the window is destroyed (also when it could not be made). Every live search is known, so that all
// can be closed at once (DestroyAll).
class CSearchWnd : public wxFrame {
public:
    // A result page not loaded within this time is given up as a page without links, as the program's
    // HTTP client gives up a fetch that is not done within its overall limit.
    static constexpr std::chrono::milliseconds kPageLoadLimit{60000};

    struct Options {
        std::chrono::milliseconds timeout{999000};    // the whole search of one engine
        std::chrono::milliseconds pageLoad{kPageLoadLimit};  // one result page, to its document complete
        std::chrono::milliseconds stopCheck{1000};    // period of the stop-signal check
        int pageLimit = 0;                            // further pages at most; 0: the setting
    };

    // Counts the job, makes the hidden window and requests the first page. The window owns the job.
    // Null when the window could not be made (the job is then uncounted again).
    static CSearchWnd* Start(const SEARCHJOB& job, const Options& options);
    static CSearchWnd* Start(const SEARCHJOB& job) { return Start(job, Options()); }

    ~CSearchWnd() override;

    // Ends the search from the event loop, never inside a browser callback. Asking again changes nothing.
    void PostClose();

    const SEARCHJOB& GetJob() const { return m_job; }
    CBrowserAdapter* GetBrowser() const { return m_browser.get(); }
    int GetPagesRequested() const { return m_nPagesRequested; }

    static size_t GetLiveCount();
    // Destroys every search window at once; each uncounts its job.
    static void DestroyAll();

private:
    CSearchWnd(const SEARCHJOB& job, const Options& options);
    bool CreateHidden();

    void OnDocumentComplete(bool topFrame);
    void OnNavigateError(uint32_t status);
    void OnProcessEnded();
    void ReadPage();
    void OnAnchorsRead(bool ok, const std::string& json);
    // The anchors read from the page (the script's answer) are parsed, filtered and ranked on a worker.
    void RankCandidates(std::string anchorsJson);
    void OnRanked(std::vector<RankedCandidate> ranked, bool stopped);
    void AfterPage(bool pageYieldedLinks);
    void RequestNextPage();
    // Loads the page, its time limit running.
    void LoadPage(const std::string& address);
    void OnPageLoadTimeout();
    void OnTimer(wxTimerEvent& event);
    void StopRanking();
    void EndSearch();

    SEARCHJOB m_job;
    Options m_options;
    // Read from the settings once, as the search starts, not for each page on the UI thread.
    std::string m_resultService;
    int m_pageLimit = 0;
    int m_nPagesRequested = 0;
    bool m_pageInWork = false;      // a page is being read or ranked: other completions are not a new page
    bool m_closePosted = false;
    bool m_ending = false;          // stop or time-out: no further page
    bool m_counted = false;
    std::unique_ptr<CBrowserAdapter> m_browser;
    wxTimer m_timeoutTimer;
    wxTimer m_pageTimer;
    wxTimer m_stopTimer;
    std::shared_ptr<HttpCancelToken> m_cancel;
    std::thread m_rankThread;
};
