#pragma once

#include <future>
#include <wx/app.h>
#include <wx/event.h>
#include <wx/thread.h>

// Runs f on the UI thread and waits for its result. GTK windows live on the UI thread only, so a
// worker that must show a message box or ask a question comes through here.
template <typename F>
auto CallOnUiThread(wxEvtHandler* handler, F f) -> decltype(f())
{
    using R = decltype(f());
    if (wxIsMainThread())
        return f();
    std::promise<R> promise;
    std::future<R> future = promise.get_future();
    handler->CallAfter([&promise, &f] { promise.set_value(f()); });
    return future.get();
}
