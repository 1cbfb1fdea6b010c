#pragma once

#include "core/SubmitSite.h"

#include <memory>

class CSubmitWnd;

// One automatically submitted site as a job of its own. GTK and WebKit live on the UI thread, so the
// job is not a thread of the system: it owns a hidden CSubmitWnd on the UI thread, and the page loads
// in WebKit's own web process, beside the other jobs' pages.
//
// The job counts itself in its program's job counter when it starts and uncounts itself when its window
// is destroyed; the window ends only through its own close (outcome, time-out, navigation error, stop
// event) or StopBackgroundWork. The job object deletes itself then.
class CChildThread {
public:
    CChildThread(std::shared_ptr<ISubmitSite> site, bool bAuto);
    CChildThread(const CChildThread&) = delete;
    CChildThread& operator=(const CChildThread&) = delete;

    // Starts the job on the calling (UI) thread: counts it and creates its hidden window, which
    // navigates to the site's submission page. When the window or its view cannot be created, the
    // site ends as "Submit-Error" with a message, its end is posted and the job is gone at once; the
    // result is then false. Either way the object must not be used after the call but through
    // GetWindow() while that window lives.
    bool CreateThread();

    // The hidden window while it lives (null before CreateThread and once it is gone).
    CSubmitWnd* GetWindow() const { return m_pWnd; }

    std::shared_ptr<ISubmitSite> m_pSite;
    bool m_bAuto = false;

    // Tests: the next jobs' windows fail to be created, as when the system has no room for a browser.
    static void SetWindowCreationFailsForTesting(bool fail);

private:
    friend class CSubmitWnd;
    ~CChildThread() = default;

    bool InitInstance();
    // The window is being destroyed: uncount and delete this job.
    void ExitInstance();

    CSubmitWnd* m_pWnd = nullptr;
    bool m_counted = false;
};
