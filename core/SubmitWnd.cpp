#include "core/SubmitWnd.h"

#include "core/ChildThread.h"
#include "core/IEView.h"

#include <wx/app.h>
#include <wx/sizer.h>

#include <cstring>
#include <unordered_set>
#include <vector>

namespace {

// The hidden windows alive now; UI thread only.
std::unordered_set<CSubmitWnd*>& LiveWindows()
{
    static std::unordered_set<CSubmitWnd*> windows;
    return windows;
}

bool IsLive(CSubmitWnd* window)
{
    return LiveWindows().count(window) != 0;
}

} // namespace

CSubmitWnd::CSubmitWnd(std::shared_ptr<ISubmitSite> site, bool bAuto, CChildThread* thread)
    : m_pSite(std::move(site)), m_pThread(thread), m_bAuto(bAuto)
{
    LiveWindows().insert(this);
    Bind(wxEVT_CLOSE_WINDOW, &CSubmitWnd::OnClose, this);
    Bind(wxEVT_SET_FOCUS, &CSubmitWnd::OnSetFocus, this);
}

CSubmitWnd::~CSubmitWnd()
{
    LiveWindows().erase(this);
    // The view and its browser go first, so that nothing of the site runs once the job is uncounted.
    DestroyChildren();
    m_pView = nullptr;
    if (CChildThread* thread = m_pThread) {
        m_pThread = nullptr;
        thread->ExitInstance();
    }
}

bool CSubmitWnd::CreateHidden()
{
    const std::string title = m_pSite ? m_pSite->GetName() : std::string();
    // The frame has no document: its title stays the site's name.
    if (!wxFrame::Create(nullptr, wxID_ANY, wxString::FromUTF8(title), wxDefaultPosition, wxDefaultSize,
                         wxDEFAULT_FRAME_STYLE))
        return false;

    m_pView = new CIEView(this, m_pSite, m_bAuto, m_pThread, this);
    if (!m_pView->IsBrowserOk())
        return false;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_pView, 1, wxEXPAND);
    SetSizer(sizer);

    if (m_bAuto)
        m_pView->SetSilent(true);
    m_pView->LoadFieldMap();
    if (m_pSite)
        m_pView->Navigate(m_pSite->GetUrl());
    m_pView->OnInitialUpdate();
    return true;
}

void CSubmitWnd::PostClose()
{
    if (m_closePosted)
        return;
    m_closePosted = true;
    // Through the application's queue: the window may be gone (StopBackgroundWork) when it comes.
    CSubmitWnd* self = this;
    wxTheApp->CallAfter([self] {
        if (IsLive(self))
            self->Close(true);
    });
}

void CSubmitWnd::OnClose(wxCloseEvent&)
{
    // Deleted from the application's queue, outside every handler of this window and its browser.
    Hide();
    CSubmitWnd* self = this;
    wxTheApp->CallAfter([self] {
        if (IsLive(self))
            delete self;
    });
}

void CSubmitWnd::OnSetFocus(wxFocusEvent& event)
{
    if (m_pView)
        m_pView->SetFocus();
    else
        event.Skip();
}

size_t CSubmitWnd::GetLiveCount()
{
    return LiveWindows().size();
}

void CSubmitWnd::DestroyAll()
{
    const std::vector<CSubmitWnd*> windows(LiveWindows().begin(), LiveWindows().end());
    for (CSubmitWnd* window : windows) {
        if (IsLive(window))
            delete window;
    }
}
