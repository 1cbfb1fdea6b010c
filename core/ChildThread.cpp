#include "core/ChildThread.h"

#include "core/JobCounter.h"
#include "core/Messages.h"
#include "core/SubmitWnd.h"
#include "platform/NotifyTarget.h"

namespace {

bool g_failWindowCreation = false;

} // namespace

CChildThread::CChildThread(std::shared_ptr<ISubmitSite> site, bool bAuto) : m_pSite(std::move(site)), m_bAuto(bAuto) {}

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
        m_pSite->WriteFailure("Cannot create the submission window.");
        PostNotify(m_pSite->GetNotify(), WM_SUBMIT_STATUS, m_pSite->GetRecord(), 1);
    }
    ExitInstance();
    return false;
}

bool CChildThread::InitInstance()
{
    if (m_bAuto && m_pSite) {
        m_pSite->Jobs().Add(+1);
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
        m_pSite->Jobs().Add(-1);
    delete this;
}
