// The desktop's launcher opens a file with the application the desktop names for its type, and
// says when there is none, on a desktop of the test's own (applications and their choice in
// folders of the test; the system's file types).

#include "TempDir.h"
#include "platform/DesktopLauncher.h"
#include "platform/ExternalOpen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(DesktopLauncher, OpensAFileWithItsTypesApplicationOrSaysThereIsNone)
{
    TempDir dir;
    const std::string applications = dir / "data/applications";
    std::filesystem::create_directories(applications);
    std::filesystem::create_directories(dir / "config");
    // The one application of this desktop, for HTML files, records the file it was given.
    const std::string recorder = dir / "recorder.sh";
    std::ofstream(recorder) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << (dir / "opened.part") << "'\nmv '"
                            << (dir / "opened.part") << "' '" << (dir / "opened") << "'\n";
    ::chmod(recorder.c_str(), 0755);
    std::ofstream(applications + "/recorder.desktop") << "[Desktop Entry]\nType=Application\nName=Recorder\nExec="
                                                      << recorder << " %f\nMimeType=text/html;\n";
    std::ofstream(dir / "config/mimeapps.list") << "[Default Applications]\ntext/html=recorder.desktop\n";
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (dir / "config").c_str(), 1);

    InstallDesktopLauncher();
    const std::string report = dir / "report.HTML";
    std::ofstream(report) << "<html><body>report</body></html>";
    ASSERT_TRUE(OpenFilePath(report));
    // The application runs on its own; the test waits for what it recorded (a safety limit only).
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(dir / "opened") && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ReadText(dir / "opened"), report);

    // No application on this desktop takes cabinet files: nothing opens, and the launcher says so.
    const std::string cabinet = dir / "update.cab";
    std::ofstream(cabinet) << "MSCF";
    EXPECT_FALSE(OpenFilePath(cabinet));
}

}  // namespace
