#include "DesktopLauncher.h"

#include "ExternalOpen.h"

#include <wx/utils.h>

#include <gdk/gdk.h>
#include <gio/gio.h>

namespace {

// Opens a file with the application the desktop names for its type. Without one nothing opens the
// file, and the caller is told so: an opener started in the background would fail unseen.
bool OpenWithItsApplication(const std::string& path)
{
    GFile* file = g_file_new_for_path(path.c_str());
    GAppInfo* application = g_file_query_default_handler(file, nullptr, nullptr);
    bool launched = false;
    if (application) {
        GdkDisplay* display = gdk_display_get_default();
        GdkAppLaunchContext* context = display ? gdk_display_get_app_launch_context(display) : nullptr;
        GList files{file, nullptr, nullptr};
        launched = g_app_info_launch(application, &files, context ? G_APP_LAUNCH_CONTEXT(context) : nullptr, nullptr);
        if (context)
            g_object_unref(context);
        g_object_unref(application);
    }
    g_object_unref(file);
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
        return wxLaunchDefaultBrowser(wxString::FromUTF8(target));
    });
}
