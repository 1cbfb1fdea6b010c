#pragma once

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
// UI thread only.
class CSharedWebProcess {
public:
    // A new hidden view in the shared process, with settings and a content manager of its own (the
    // caller takes the floating reference, as with webkit_web_view_new).
    static WebKitWebView* NewView();

    // Makes the kept view and starts its process now, unless that is done.
    static void WarmUp();
    // WarmUp in idle time, after the window has first been drawn.
    static void WarmUpWhenIdle(wxWindow* window);
    // The kept view is made and its process has not ended.
    static bool IsWarm();

    // Lets go of the kept view; its process ends once no hidden view is left in it. The program's exit
    // does it; tests do it to start afresh.
    static void Release();
};
