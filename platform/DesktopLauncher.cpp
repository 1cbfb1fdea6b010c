#include "platform/DesktopLauncher.h"

#include "platform/ExternalOpen.h"

#include <gdk/gdk.h>
#include <gio/gio.h>

namespace {

// Starts the application with the files or addresses, in the display's launch context when there is
// a display. True when it was started.
bool LaunchApplication(GAppInfo* application, GList* files, GList* uris)
{
    GdkDisplay* display = gdk_display_get_default();
    GdkAppLaunchContext* context = display ? gdk_display_get_app_launch_context(display) : nullptr;
    GAppLaunchContext* launchContext = context ? G_APP_LAUNCH_CONTEXT(context) : nullptr;
    const bool launched = files ? g_app_info_launch(application, files, launchContext, nullptr)
                                : g_app_info_launch_uris(application, uris, launchContext, nullptr);
    if (context)
        g_object_unref(context);
    return launched;
}

// Opens a file with the application the desktop names for its type. Without one nothing opens the
// file, and the caller is told so: an opener started in the background would fail unseen.
bool OpenWithItsApplication(const std::string& path)
{
    GFile* file = g_file_new_for_path(path.c_str());
    GAppInfo* application = g_file_query_default_handler(file, nullptr, nullptr);
    bool launched = false;
    if (application) {
        GList files{file, nullptr, nullptr};
        launched = LaunchApplication(application, &files, nullptr);
        g_object_unref(application);
    }
    g_object_unref(file);
    return launched;
}

// Opens an address with the application the desktop names for its scheme: the browser for http and
// https, the mail program for mailto. As for files, none means false, and no window of the toolkit's
// says so in its own words (the caller does, in the program's).
bool OpenWithItsSchemeApplication(const std::string& uri)
{
    char* scheme = g_uri_parse_scheme(uri.c_str());
    GAppInfo* application = scheme ? g_app_info_get_default_for_uri_scheme(scheme) : nullptr;
    g_free(scheme);
    if (!application)
        return false;
    GList uris{const_cast<char*>(uri.c_str()), nullptr, nullptr};
    const bool launched = LaunchApplication(application, nullptr, &uris);
    g_object_unref(application);
    return launched;
}

}  // namespace

void InstallDesktopLauncher()
{
    if (HasExternalLauncher())
        return;
    SetExternalLauncher([](ExternalKind kind, const std::string& target) {
        // The target goes over as one argument: no shell reads it.
        if (kind == ExternalKind::File)
            return OpenWithItsApplication(target);
        return OpenWithItsSchemeApplication(target);
    });
}
