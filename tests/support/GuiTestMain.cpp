#include "tests/support/GuiTest.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/toplevel.h>

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The test cases run from OnRun, inside an active event loop object but outside its Run().
class GuiTestApp : public wxApp {
public:
    bool OnInit() override { return true; } // no main window, no command line of wx's own

    int OnRun() override
    {
        wxGUIEventLoop loop;
        wxEventLoopActivator activate(&loop);
        const int result = RUN_ALL_TESTS();
        // Windows a failed test left behind go before the application does.
        for (wxWindow* w : wxTopLevelWindows)
            w->Destroy();
        PumpUntil([] { return wxTopLevelWindows.empty(); }, std::chrono::seconds(10));
        return result;
    }
};

} // namespace

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // A heartbeat, so that a blocking iteration wakes up to look at the deadline.
    const guint heartbeat = g_timeout_add(20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        g_main_context_iteration(nullptr, TRUE);
        if (wxTheApp) {
            wxTheApp->ProcessPendingEvents();
            if (!g_main_context_pending(nullptr))
                wxTheApp->ProcessIdle(); // deletes windows closed with Destroy()
        }
    }
    g_source_remove(heartbeat);
    return done();
}

void PumpPending()
{
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    if (wxTheApp) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

int main(int argc, char** argv)
{
    // Test traffic goes to loopback servers only: no proxy may carry it elsewhere.
    for (const char* name : {"http_proxy", "https_proxy", "ftp_proxy", "all_proxy", "no_proxy", "HTTP_PROXY",
                             "HTTPS_PROXY", "FTP_PROXY", "ALL_PROXY", "NO_PROXY"})
        unsetenv(name);

    // The browser engine keeps caches, storage and downloads under the XDG folders: keep them in a
    // folder of this run, removed at the end.
    std::string home = (std::filesystem::temp_directory_path() / "suite-gui-test-XXXXXX").string();
    if (!mkdtemp(home.data())) {
        perror("mkdtemp");
        return 2;
    }
    for (const char* sub : {"config", "cache", "data", "downloads"})
        std::filesystem::create_directory(std::filesystem::path(home) / sub);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("SUITE_TEST_DOWNLOAD_DIR", (home + "/downloads").c_str(), 1);
    // The web processes may outlive the folder by a moment at the end; they need no shader cache.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    {
        // GLib takes the download folder from this file of the configuration folder.
        FILE* f = fopen((home + "/config/user-dirs.dirs").c_str(), "w");
        if (f) {
            fprintf(f, "XDG_DOWNLOAD_DIR=\"%s/downloads\"\n", home.c_str());
            fclose(f);
        }
    }

    testing::InitGoogleTest(&argc, argv);
    wxApp::SetInstance(new GuiTestApp);
    const int result = wxEntry(argc, argv);

    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return result;
}
