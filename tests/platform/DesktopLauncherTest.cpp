// The desktop's launcher opens a file with the application the desktop names for its type, and an
// address with the one it names for its scheme, and says when there is none, on a desktop of the
// test's own: its applications and their choice in folders of the test, the system's file types, none
// of the system's applications (so nothing of the machine's handles "mailto:").

#include "tests/platform/TempDir.h"
#include "platform/DesktopLauncher.h"
#include "platform/ExternalOpen.h"

#include <wx/init.h>
#include <wx/log.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace {

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The desktop, made once for the test program before the desktop's library reads its folders (it reads
// them once). Its two applications record what they were given, each in a file of its own.
class TestDesktop {
public:
    static TestDesktop& Get()
    {
        static TestDesktop desktop;
        return desktop;
    }

    // What the application recorded in `record` (its file is gone afterwards); "" when nothing came
    // within the safety limit. The applications run on their own, so the test waits for them.
    std::string TakeRecord(const std::string& record)
    {
        const std::string path = m_dir / record;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!std::filesystem::exists(path) && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::string text = ReadText(path);
        std::filesystem::remove(path);
        return text;
    }
    std::string Path(const std::string& name) const { return m_dir / name; }

private:
    TestDesktop()
    {
        const std::string applications = m_dir / "data/applications";
        std::filesystem::create_directories(applications);
        std::filesystem::create_directories(m_dir / "config");
        std::filesystem::create_directories(m_dir / "system");
        std::filesystem::create_directory_symlink("/usr/share/mime", m_dir / "system/mime");
        // recorder.sh <record> <argument>: the argument, written whole into the record.
        const std::string recorder = m_dir / "recorder.sh";
        std::ofstream(recorder) << "#!/bin/sh\nprintf '%s' \"$2\" > \"$1.part\"\nmv \"$1.part\" \"$1\"\n";
        ::chmod(recorder.c_str(), 0755);
        std::ofstream(applications + "/viewer.desktop")
            << "[Desktop Entry]\nType=Application\nName=Viewer\nExec=" << recorder << " " << (m_dir / "file")
            << " %f\nMimeType=text/html;\n";
        std::ofstream(applications + "/browser.desktop")
            << "[Desktop Entry]\nType=Application\nName=Browser\nExec=" << recorder << " " << (m_dir / "address")
            << " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n";
        std::ofstream(m_dir / "config/mimeapps.list") << "[Default Applications]\ntext/html=viewer.desktop\n"
                                                          "x-scheme-handler/http=browser.desktop\n"
                                                          "x-scheme-handler/https=browser.desktop\n";
        ::setenv("XDG_DATA_HOME", (m_dir / "data").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (m_dir / "system").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_dir / "config").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (m_dir / "config").c_str(), 1);
        InstallDesktopLauncher();
    }

    TempDir m_dir;
    // The toolkit as a program without windows has it, so that whatever the launcher asks of it works.
    wxInitializer m_toolkit;
};

// What reaches the toolkit's log, whose errors the running program shows in the toolkit's error box.
class LogRecorder : public wxLog {
public:
    LogRecorder() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~LogRecorder() override { wxLog::SetActiveTarget(m_previous); }
    std::vector<std::string> messages;

protected:
    void DoLogRecord(wxLogLevel, const wxString& message, const wxLogRecordInfo&) override
    {
        messages.push_back(message.utf8_string());
    }

private:
    wxLog* m_previous;
};

TEST(DesktopLauncher, OpensAFileWithItsTypesApplicationOrSaysThereIsNone)
{
    TestDesktop& desktop = TestDesktop::Get();
    const std::string report = desktop.Path("report.HTML");
    std::ofstream(report) << "<html><body>report</body></html>";
    ASSERT_TRUE(OpenFilePath(report));
    EXPECT_EQ(desktop.TakeRecord("file"), report);

    // No application on this desktop takes cabinet files: nothing opens, and the launcher says so.
    const std::string cabinet = desktop.Path("update.cab");
    std::ofstream(cabinet) << "MSCF";
    EXPECT_FALSE(OpenFilePath(cabinet));
}

TEST(DesktopLauncher, OpensAnAddressWithItsSchemesApplicationOrSaysThereIsNone)
{
    TestDesktop& desktop = TestDesktop::Get();
    LogRecorder log;
    // The address reaches the browser as one argument, as it was, whatever the letter case of its scheme.
    for (const std::string address : {"http://127.0.0.1:9/page?a=1&b='2';c=$(x)", "HTTPS://127.0.0.1:9/"}) {
        ASSERT_TRUE(OpenWebAddress(address)) << address;
        EXPECT_EQ(desktop.TakeRecord("address"), address);
    }
    // No application on this desktop takes mail: nothing opens, the launcher says so, and it says
    // nothing to the toolkit (whose error box would tell of an unrelated system error).
    EXPECT_FALSE(OpenMailTo("owner@shop.example.test"));
    wxLog::FlushActive();
    EXPECT_EQ(log.messages, std::vector<std::string>{});
}

}  // namespace
