#pragma once

#include <cstddef>

class wxWindow;
typedef struct _WebKitWebView WebKitWebView;

// The one web process that every hidden browser of the program shares.
//
// Starting a web process costs several times the pages a hidden window loads in it, so hidden views
// are made as related views of one kept view that is never shown or navigated: WebKit puts their pages
// in its process, one page per view. A hidden view paints nothing (no accelerated compositing). When
// the process ends (a crash, too much memory), every hidden page in it ends too and each view reports
// it; the next hidden view gets a new kept view, and with it a new process.
//
// The first web view a program makes pays WebKit's one-time set-up on the UI thread (graphics, the
// session bus, the helper processes). WarmUpWhenIdle pays it in idle time once the main window has
// been drawn, so that no command of the user waits for it.
//
// Making a view and its page, and closing them, costs more than a small page's load: the views of
// finished pages are kept (a few at most) for the next ones. A view handed back is cleared before it is
// handed out again: its load stopped, fresh settings, zoom 1, no user scripts or style sheets, the
// page's name and session storage emptied, about:blank loaded and its history set back to that one
// page. A view whose pages went to more than one origin (whose session storage could not all be
// emptied), or whose process ended, is closed instead.
//
// UI thread only.
class CSharedWebProcess {
public:
    // A new hidden view in the shared process, with settings and a content manager of its own (the
    // caller takes the floating reference, as with webkit_web_view_new).
    static WebKitWebView* NewView();

    // A hidden view for a new page: a kept one that has been cleared, or a new one. The caller owns a
    // full reference and hands the view back with GiveBack once it has let go of it (its own signal
    // handlers, scripts and message handlers gone, the view out of its container).
    static WebKitWebView* TakeView();
    // Takes the caller's reference to a view from TakeView: the view is cleared and kept, or closed.
    static void GiveBack(WebKitWebView* view);
    // Views kept now, cleared or being cleared (tests).
    static size_t KeptViewCount();
    static size_t ReadyViewCount();

    // Makes the kept view and starts its process now, unless that is done.
    static void WarmUp();
    // WarmUp in idle time, after the window has first been drawn.
    static void WarmUpWhenIdle(wxWindow* window);
    // The kept view is made and its process has not ended.
    static bool IsWarm();

    // Lets go of the kept view and the views kept for reuse; its process ends once no hidden view is
    // left in it. The program's exit does it; tests do it to start afresh.
    static void Release();
};
