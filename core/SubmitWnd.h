#pragma once

#include "core/SubmitSite.h"

#include <cstddef>
#include <memory>

#include <wx/frame.h>

class CChildThread;
class CIEView;

// The hidden window of one automatic submission: a frame that is never shown, whose only child is the
// engine view in automatic mode. It lives from its job's start until its own close; destroying it ends
// the job (CChildThread). Every live window is known, so that StopBackgroundWork can end them all.
class CSubmitWnd : public wxFrame {
public:
    CSubmitWnd(std::shared_ptr<ISubmitSite> site, bool bAuto, CChildThread* thread);
    ~CSubmitWnd() override;

    // Creates the window hidden with its view, switches the browser to silent mode, loads the field map,
    // navigates to the site's address and starts the view's timers. False when the frame or the view
    // cannot be made; the caller then deletes the window.
    bool CreateHidden();

    // The view asks for the window to close: the close runs later from the event loop, never inside
    // the browser callback that asked. Asking again changes nothing.
    void PostClose();

    CIEView* m_pView = nullptr;
    std::shared_ptr<ISubmitSite> m_pSite;
    CChildThread* m_pThread = nullptr;
    bool m_bAuto = false;

    // The hidden windows alive now.
    static size_t GetLiveCount();
    // Destroys every hidden window at once (their jobs uncount themselves); see StopBackgroundWork.
    static void DestroyAll();

private:
    void OnClose(wxCloseEvent& event);
    void OnSetFocus(wxFocusEvent& event);

    bool m_closePosted = false;
};
