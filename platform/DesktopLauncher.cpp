#include "DesktopLauncher.h"

#include "ExternalOpen.h"

#include <wx/utils.h>

void InstallDesktopLauncher()
{
    if (HasExternalLauncher())
        return;
    SetExternalLauncher([](ExternalKind kind, const std::string& target) {
        wxString text = wxString::FromUTF8(target);
        // The desktop's opener gets the target as one argument: no shell reads it.
        if (kind == ExternalKind::File)
            return wxLaunchDefaultApplication(text);
        return wxLaunchDefaultBrowser(text);
    });
}
