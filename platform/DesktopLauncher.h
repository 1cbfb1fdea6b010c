#pragma once

// Installs the desktop's launcher behind OpenWebAddress, OpenMailTo and OpenFilePath (ExternalOpen.h),
// unless a launcher is already installed (the tests install a recorder first).
void InstallDesktopLauncher();
