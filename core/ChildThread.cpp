#include "ChildThread.h"

#include "AppData.h"
#include "Messages.h"
#include "SubmitWnd.h"
#include "TextUtil.h"
#include "platform/NotifyTarget.h"

#include <mutex>

namespace {

bool g_failWindowCreation = false;

void CountJob(int delta)
{
    std::lock_guard<std::mutex> lock(g_appData.m_mutexJobs);
    g_appData.m_nRunningJobs += delta;
}

} // namespace

CChildThread::CChildThread(SEARCHENGINE* site, bool bAuto) : m_pSite(site), m_bAuto(bAuto) {}

void CChildThread::SetWindowCreationFailsForTesting(bool fail)
{
    g_failWindowCreation = fail;
}

bool CChildThread::CreateThread()
{
    if (InitInstance())
        return true;
    // Without a window no close will ever end this job: end the site here, so that the dispatcher's
    // run still reaches its total.
    if (m_pSite) {
        CopyField(m_pSite->szstate, g_appData.m_strSubmitError);
        CopyField(m_pSite->szerrormsg, "Cannot create the submission window.");
        PostNotify(m_pSite->hnotify, WM_SUBMIT_STATUS, m_pSite, 1);
    }
    ExitInstance();
    return false;
}

bool CChildThread::InitInstance()
{
    if (m_bAuto) {
        CountJob(+1);
        m_counted = true;
    }
    auto* window = new CSubmitWnd(m_pSite, m_bAuto, this);
    m_pWnd = window;
    if (g_failWindowCreation || !window->CreateHidden()) {
        // The job ends in CreateThread, not through the window.
        window->m_pThread = nullptr;
        m_pWnd = nullptr;
        delete window;
        return false;
    }
    return true;
}

void CChildThread::ExitInstance()
{
    m_pWnd = nullptr;
    if (m_counted)
        CountJob(-1);
    delete this;
}
