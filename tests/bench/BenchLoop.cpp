/*
 * Drives the GLib main context by hand for benchmarks, and starts a wx application through wxEntry
 * after clearing the proxy variables.
 */
#include "tests/bench/BenchLoop.h"

#include <wx/app.h>
#include <wx/init.h>

#include <glib.h>

#include <cstdlib>

bool Pump(const std::function<bool()>& done, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // A heartbeat, so that a waiting iteration wakes up to look at the clock.
    const guint heartbeat = g_timeout_add(20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        // A non-blocking iteration runs first, and a blocking one waits only if that dispatched
        // nothing. The 20 ms heartbeat bounds the wait.
        g_main_context_iteration(nullptr, FALSE) || g_main_context_iteration(nullptr, TRUE);
        wxTheApp->ProcessPendingEvents();
        if (!g_main_context_pending(nullptr))
            wxTheApp->ProcessIdle();
    }
    g_source_remove(heartbeat);
    return done();
}

void PumpPending()
{
    // At most 1000 non-blocking iterations run, so a source that keeps rescheduling itself cannot
    // hold this call forever.
    for (int i = 0; i < 1000 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
    wxTheApp->ProcessPendingEvents();
}

int RunBenchApp(wxApp* app, int argc, char** argv)
{
    for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "no_proxy", "HTTP_PROXY", "HTTPS_PROXY",
                             "ALL_PROXY", "NO_PROXY"})
        unsetenv(name);
    wxApp::SetInstance(app);
    return wxEntry(argc, argv);
}
