/*
 * Runs the web updater end to end against a local test update server and a temporary program
 * folder, then checks the result code, the files left behind, the messages shown and the requests
 * made. Each UpdateRunTest starts by installing three old programs with distinct modes. It sends
 * shown messages into m_messages through a message sink and records the dialog's posts and answers
 * in a CRecordingTarget. Publish serves a version file, a package and its signature from m_server,
 * and Run builds a fresh CWebUpdater from the fixture's config and returns its result. The cancel
 * event is reset in SetUp and set in TearDown, so every test begins uncancelled.
 */
#include "tests/updater/UpdaterTestSupport.h"
#include "cmake/VersionStamp.h"
#include "core/MessageBox.h"
#include "platform/SettingsStore.h"
#include "tests/support/ClosedLoopbackPort.h"
#include "updater/UpdateEvents.h"
#include "updater/UpdateThread.h"
#include "updater/UpdaterConfig.h"
#include "updater/WebUpdater.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

using namespace updater_test;

namespace {

const char* const kQuestion = "An update of Version 2.6.0.0 is now available. Proceed with the update?";
const char* const kDecompressError = "Error in decompress the update file!";
const char* const kNotVerified = "The update package could not be verified.";

// Stands in for the update dialog: records what the job posts and answers its question.
class CRecordingTarget : public CUpdateTarget {
public:
    // Every post is recorded under the lock, but the progress hook is called after the lock is
    // released. A hook that blocks, as in ProgressInPercent, therefore never holds m_mutex while
    // the job waits.
    void PostMessage(uint32_t message, uintptr_t wParam, intptr_t) override
    {
        std::function<void(int)> hook;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_posted.emplace_back(message, wParam);
            if (message == WM_UPDATE_PROGRESS)
                hook = onProgress;
        }
        if (hook)
            hook(static_cast<int>(wParam));
    }
    // Records the question, then answers with onAsk. With no hook set the answer is yes. onAsk is
    // read without the lock, so it is set before Run starts.
    bool AskYesNo(const std::string& text) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_questions.push_back(text);
        }
        return onAsk ? onAsk(text) : true;
    }
    // Returns the wParam of each WM_UPDATE_PROGRESS post in posting order; these are the
    // percentages the tests compare.
    std::vector<int> Progress() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<int> out;
        for (const auto& [m, w] : m_posted) {
            if (m == WM_UPDATE_PROGRESS)
                out.push_back(static_cast<int>(w));
        }
        return out;
    }
    // The posted messages other than progress, in order.
    std::vector<unsigned> Others() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<unsigned> out;
        for (const auto& [m, w] : m_posted) {
            if (m != WM_UPDATE_PROGRESS)
                out.push_back(m);
        }
        return out;
    }
    // Returns a copy under the lock, so a caller can look while the job thread may still be
    // asking.
    std::vector<std::string> Questions() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_questions;
    }
    // Empties both records but keeps onAsk and onProgress, which each test sets anew where it
    // matters.
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_posted.clear();
        m_questions.clear();
    }

    // Hooks called on the updater's thread; onProgress receives the percentage from wParam.
    std::function<bool(const std::string&)> onAsk;
    std::function<void(int)> onProgress;

private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<unsigned, uintptr_t>> m_posted;
    std::vector<std::string> m_questions;
};

// Modes of the three programs in kProgramFiles order. Each differs, so a test can see that every
// replaced or restored program keeps its own mode.
const mode_t kModes[3] = {0755, 0750, 0700};

class UpdateRunTest : public ::testing::Test {
protected:
    // The cancel event is reset because the previous test's TearDown set it. The previous sink is
    // saved here and restored in TearDown.
    void SetUp() override
    {
        g_eventCancel.Reset();
        m_previousSink = SetMessageSink([this](const std::string&, const std::string& text) {
            std::lock_guard<std::mutex> lock(m_messagesMutex);
            m_messages.push_back(text);
        });
        ::mkdir(Programs().c_str(), 0755);
        ::mkdir(TempRoot().c_str(), 0700);
        InstallOldPrograms();
    }
    void TearDown() override
    {
        SetMessageSink(m_previousSink);
        // Setting the cancel event at the end lets a worker still waiting on it stop.
        g_eventCancel.Set();
    }

    std::string Programs() const { return m_root / "programs"; }
    std::string TempRoot() const { return m_root / "tmp"; }
    std::string Program(int i) const { return Programs() + "/" + CWebUpdater::kProgramFiles[i]; }
    // The backup path comes from the updater's own rule; the FullUpdate listing shows it as the
    // program name plus "_old.bak".
    std::string Backup(int i) const { return CWebUpdater::BackupPathOf(Program(i)); }

    static std::string OldContent(int i) { return Stamped(std::string("old ") + CWebUpdater::kProgramFiles[i], "2.5.1.0"); }
    static std::string NewContent(int i) { return Stamped(std::string("new ") + CWebUpdater::kProgramFiles[i], "2.6.0.0"); }

    // The whole folder is removed first, so every case in RunsThatReplaceNothing starts from
    // exactly the three old programs with their modes.
    void InstallOldPrograms()
    {
        std::filesystem::remove_all(Programs());
        ::mkdir(Programs().c_str(), 0755);
        for (int i = 0; i < 3; ++i)
            WriteFileBytes(Program(i), OldContent(i), kModes[i]);
    }

    // A package made with gcab (MSZIP) of the named files.
    std::string MakePackage(const std::vector<std::pair<std::string, std::string>>& files)
    {
        // The named files are written to a scratch folder and packed into a compressed cabinet,
        // which is read back as bytes. Both the folder and the cabinet file are then removed, so
        // nothing stays in m_root.
        std::string src = m_root / "src";
        std::filesystem::remove_all(src);
        ::mkdir(src.c_str(), 0755);
        std::vector<std::string> paths;
        for (const auto& [name, content] : files) {
            WriteFileBytes(src + "/" + name, content);
            paths.push_back(src + "/" + name);
        }
        std::string cab = m_root / "package.cab";
        EXPECT_TRUE(MakeCabinet(cab, paths, true));
        std::string bytes = ReadFileBytes(cab);
        std::filesystem::remove_all(src);
        ::unlink(cab.c_str());
        return bytes;
    }
    std::string NewPackage()
    {
        return MakePackage({{"ferncliff", NewContent(0)}, {"quillmark", NewContent(1)}, {"tideturn", NewContent(2)}});
    }

    // The three programs, all stamped with version.
    std::string StampedPackage(const std::string& version)
    {
        std::vector<std::pair<std::string, std::string>> files;
        for (int i = 0; i < 3; ++i)
            files.emplace_back(CWebUpdater::kProgramFiles[i], Stamped(std::string("other ") + CWebUpdater::kProgramFiles[i], version));
        return MakePackage(files);
    }

    // Serves a version file announcing the package's size, the package and its signature.
    void Publish(const std::string& package, const std::string& version = "2.6.0.0")
    {
        m_server.Set("/update.txt", 200, version + "," + std::to_string(package.size()));
        m_server.Set("/update/halvyn.cab", 200, package);
        // The signature covers the exact package bytes with the fixture's key, whose public half
        // Config passes to the updater.
        m_server.Set("/update/halvyn.cab.sig", 200, m_signer.Sign(package));
    }

    UPDATERCONFIG Config() const
    {
        UPDATERCONFIG config;
        config.serverBase = m_server.Base();
        config.programFolder = Programs();
        config.tempRoot = TempRoot();
        config.publicKey = m_signer.publicKey;
        // Generous connect and stall limits keep ordinary tests from timing out; the time-out
        // tests lower stall or total on their own copy.
        config.timeouts.connect = std::chrono::milliseconds(5000);
        config.timeouts.stall = std::chrono::milliseconds(10000);
        return config;
    }

    int Run(const UPDATERCONFIG& config)
    {
        // A new updater per run, so no state carries from one run to the next; both URLs are built
        // from serverBase.
        CWebUpdater updater(&m_target, config.serverBase + "/update.txt", config.serverBase + "/update/halvyn.cab");
        updater.Configure(config);
        return updater.Run();
    }
    int Run() { return Run(Config()); }

    std::vector<std::string> Messages()
    {
        std::lock_guard<std::mutex> lock(m_messagesMutex);
        return m_messages;
    }

    // The installed programs are as they were: old contents and modes, no backups, nothing else.
    void ExpectUntouched()
    {
        // A missing program is skipped because one case deletes it; the others must still hold
        // their old bytes and modes and have no backup.
        for (int i = 0; i < 3; ++i) {
            if (!Exists(Program(i)))
                continue;
            EXPECT_EQ(ReadFileBytes(Program(i)), OldContent(i)) << i;
            EXPECT_EQ(ModeOf(Program(i)), kModes[i]) << i;
            EXPECT_FALSE(Exists(Backup(i))) << i;
        }
        // At most the three programs remain: no backups or stray extracted files.
        EXPECT_LE(ListFolder(Programs()).size(), 3u);
        // An empty temp root shows the run removed whatever it downloaded or unpacked.
        EXPECT_TRUE(ListFolder(TempRoot()).empty());
    }

    TempDir m_root;
    CTestUpdateServer m_server;
    TestSigner m_signer;
    CRecordingTarget m_target;
    MessageSink m_previousSink;
    std::mutex m_messagesMutex;
    std::vector<std::string> m_messages;
};

}  // namespace

TEST_F(UpdateRunTest, FullUpdate)
{
    Publish(NewPackage());
    // A stale backup for the second program must be replaced by a backup of the current file.
    WriteFileBytes(Backup(1), "an older backup");
    // 99 stands for "never asked". The hook stores how many package requests had been made when
    // the question came; expecting 1 shows the package is fetched before the user is asked.
    size_t packageRequestsWhenAsked = 99;
    m_target.onAsk = [&](const std::string&) {
        packageRequestsWhenAsked = m_server.Count("/update/halvyn.cab");
        return true;
    };

    EXPECT_EQ(Run(), UPDATE_DONE);

    EXPECT_EQ(m_target.Questions(), std::vector<std::string>{kQuestion});
    EXPECT_EQ(packageRequestsWhenAsked, 1u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(CWebUpdater::kProgramFiles[i]);
        EXPECT_EQ(ReadFileBytes(Program(i)), NewContent(i));
        EXPECT_EQ(ReadFileBytes(Backup(i)), OldContent(i));
        EXPECT_EQ(ModeOf(Program(i)), kModes[i]);
    }
    EXPECT_EQ(ListFolder(Programs()),
              (std::vector<std::string>{"ferncliff", "ferncliff_old.bak", "quillmark", "quillmark_old.bak", "tideturn",
                                        "tideturn_old.bak"}));
    EXPECT_TRUE(ListFolder(TempRoot()).empty());
    EXPECT_TRUE(Messages().empty());
    ASSERT_FALSE(m_target.Progress().empty());
    EXPECT_EQ(m_target.Progress().back(), 100);
    // The order shows the signature is fetched only after the package.
    EXPECT_EQ(m_server.Requests(),
              (std::vector<std::string>{"/update.txt", "/update/halvyn.cab", "/update/halvyn.cab.sig"}));
    for (const std::string& agent : m_server.Agents())
        EXPECT_EQ(agent, "Microsoft Internet Explorer");
    for (const std::string& version : m_server.Versions())
        EXPECT_EQ(version, "HTTP/1.0");

    // Now installed, the same version is not offered again.
    m_target.Clear();
    EXPECT_EQ(Run(), UPDATE_NOT_NEWER);
    EXPECT_TRUE(m_target.Questions().empty());
}

// Every way a run ends without replacing anything: the result, the messages shown, whether the
// package was asked for and whether the user was asked.
TEST_F(UpdateRunTest, RunsThatReplaceNothing)
{
    // One row per ending: the expected result and messages, how many package requests the run
    // adds, and whether the user was asked.
    struct Case {
        const char* label;
        std::function<void()> setup;
        int result;
        std::vector<std::string> messages;
        size_t packageRequests;
        bool asked;
    };
    std::string package = NewPackage();
    auto publish = [&] { Publish(package); };
    // Publishes the normal package and signature, then replaces only the version file's text.
    auto versionFile = [&](const std::string& text) {
        publish();
        m_server.Set("/update.txt", 200, text);
    };
    // Announced sizes are built from the real package size, so the short and long cases differ
    // from it by exactly one byte.
    const std::string size = std::to_string(package.size());
    std::vector<Case> cases = {
        {"same version", [&] { versionFile("2.5.1.0," + size); }, UPDATE_NOT_NEWER, {}, 0, false},
        {"older version", [&] { versionFile("2.5," + size); }, UPDATE_NOT_NEWER, {}, 0, false},
        {"equal without a size", [&] { versionFile("2.5.1"); }, UPDATE_NOT_NEWER, {}, 0, false},
        {"line end and no comma", [&] { versionFile("2.5.2\n"); }, UPDATE_NOT_NEWER, {}, 0, false},
        {"one-character version", [&] { versionFile("3,1000"); }, UPDATE_NOT_NEWER, {}, 0, false},
        {"malformed version file", [&] { versionFile("<html>version two</html>"); }, UPDATE_NOT_NEWER, {}, 0, false},
        {"version file 404", [&] { publish(); m_server.Remove("/update.txt"); }, UPDATE_NOT_NEWER, {}, 0, false},
        {"version file 500", [&] { publish(); m_server.Set("/update.txt", 500, "2.6.0.0," + size); },
         UPDATE_NO_REQUEST, {"HTTP server error: 500. Server failure."}, 0, false},
        {"version file 400", [&] { publish(); m_server.Set("/update.txt", 400, "x"); },
         UPDATE_NO_REQUEST, {"Network error in server receiving data. "}, 0, false},
        {"empty version file", [&] { versionFile(""); }, UPDATE_NO_VERSION_TEXT, {}, 0, false},
        {"package 500", [&] { publish(); m_server.Set("/update/halvyn.cab", 500, "oops"); },
         UPDATE_NO_REQUEST, {"HTTP server error: 500. Server failure."}, 1, false},
        {"declined", publish, UPDATE_NOT_INSTALLED, {}, 1, true},
        {"package one byte short", [&] { versionFile("2.6.0.0," + std::to_string(package.size() + 1)); },
         UPDATE_DOWNLOAD_FAILED, {}, 1, true},
        {"package one byte long", [&] { versionFile("2.6.0.0," + std::to_string(package.size() - 1)); },
         UPDATE_DOWNLOAD_FAILED, {}, 1, true},
        {"no size announced", [&] { versionFile("2.6.0.0"); }, UPDATE_DOWNLOAD_FAILED, {}, 1, true},
        {"package 404", [&] { publish(); m_server.Remove("/update/halvyn.cab"); }, UPDATE_DOWNLOAD_FAILED, {}, 1, true},
        {"wrong signature", [&] { publish(); m_server.Set("/update/halvyn.cab.sig", 200, m_signer.Sign(package + "x")); },
         UPDATE_DOWNLOAD_FAILED, {kNotVerified}, 1, true},
        {"signed by another key", [&] { publish(); m_server.Set("/update/halvyn.cab.sig", 200, TestSigner().Sign(package)); },
         UPDATE_DOWNLOAD_FAILED, {kNotVerified}, 1, true},
        {"signature missing", [&] { publish(); m_server.Remove("/update/halvyn.cab.sig"); },
         UPDATE_DOWNLOAD_FAILED, {kNotVerified}, 1, true},
        {"signature cut short", [&] { publish(); m_server.Set("/update/halvyn.cab.sig", 200, m_signer.Sign(package).substr(0, 63)); },
         UPDATE_DOWNLOAD_FAILED, {kNotVerified}, 1, true},
        {"signature 500", [&] { publish(); m_server.Set("/update/halvyn.cab.sig", 500, m_signer.Sign(package)); },
         UPDATE_DOWNLOAD_FAILED, {"HTTP server error: 500. Server failure.", kNotVerified}, 1, true},
        {"signed, not a cabinet", [&] { Publish("<html>Service unavailable</html>"); },
         UPDATE_NOT_INSTALLED, {kDecompressError}, 1, true},
        {"signed, a hostile name", [&] {
             // Packs a second entry named "zzzz", then overwrites its four stored name bytes in
             // place with "../x". The same length keeps every offset valid. The checks after the
             // run confirm no x appeared outside the program folder.
             std::string bad = MakePackage({{"ferncliff", NewContent(0)}, {"zzzz", "escape"}});
             std::vector<CabEntry> entries = CabEntries(bad);
             std::memcpy(&bad[entries[1].nameOffset], "../x", 4);
             Publish(bad);
         }, UPDATE_NOT_INSTALLED, {kDecompressError}, 1, true},
        // A replayed package: validly signed, but not what the version file offers.
        {"signed, stamped older than installed", [&] { Publish(StampedPackage("2.4.0.0")); },
         UPDATE_NOT_INSTALLED, {}, 1, true},
        {"signed, stamped as installed", [&] { Publish(StampedPackage("2.5.1.0")); }, UPDATE_NOT_INSTALLED, {}, 1, true},
        {"signed, stamped newer than offered", [&] { Publish(StampedPackage("2.7")); }, UPDATE_NOT_INSTALLED, {}, 1, true},
        {"signed, ferncliff unstamped", [&] {
             Publish(MakePackage({{"ferncliff", "no stamp"}, {"quillmark", NewContent(1)}, {"tideturn", NewContent(2)}}));
         }, UPDATE_NOT_INSTALLED, {}, 1, true},
        {"package lacks a program", [&] {
             Publish(MakePackage({{"ferncliff", NewContent(0)}, {"quillmark", NewContent(1)}}));
         }, UPDATE_NOT_INSTALLED, {}, 1, true},
        {"a program file missing", [&] { publish(); ::unlink(Program(1).c_str()); }, UPDATE_NOT_INSTALLED, {}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        InstallOldPrograms();
        m_target.Clear();
        // Declines only for the "declined" case; c is taken by reference and lives through this
        // iteration.
        m_target.onAsk = [&](const std::string&) { return std::string(c.label) != "declined"; };
        {
            std::lock_guard<std::mutex> lock(m_messagesMutex);
            m_messages.clear();
        }
        // The server's counts accumulate across cases, so each case measures the difference from
        // before its own setup.
        size_t before = m_server.Count("/update/halvyn.cab");
        size_t sigBefore = m_server.Count("/update/halvyn.cab.sig");
        c.setup();

        EXPECT_EQ(Run(), c.result);
        EXPECT_EQ(Messages(), c.messages);
        EXPECT_EQ(m_server.Count("/update/halvyn.cab") - before, c.packageRequests);
        EXPECT_EQ(m_target.Questions().size(), c.asked ? 1u : 0u);
        // When no question was asked, the signature must not have been requested either.
        if (!c.asked) {
            EXPECT_EQ(m_server.Count("/update/halvyn.cab.sig"), sigBefore);
        }
        ExpectUntouched();
        EXPECT_FALSE(Exists(m_root / "x"));
        EXPECT_FALSE(Exists(TempRoot() + "/x"));
    }
}

TEST_F(UpdateRunTest, NoServer)
{
    // The port must be known and non-zero before it is used. A refused connection and an http-less
    // address both end as UPDATE_NO_REQUEST.
    ClosedLoopbackPort closed;
    ASSERT_NE(closed.Port(), 0);
    UPDATERCONFIG config = Config();
    config.serverBase = "http://127.0.0.1:" + std::to_string(closed.Port());
    EXPECT_EQ(Run(config), UPDATE_NO_REQUEST);
    config.serverBase = "ftp://127.0.0.1:21";
    EXPECT_EQ(Run(config), UPDATE_NO_REQUEST);
    ExpectUntouched();
}

// A server that accepts the request and never answers is given up after the stall time-out.
TEST_F(UpdateRunTest, ServerThatNeverAnswers)
{
    CTestUpdateServer::Resource hanging;
    // The server accepts the request and never replies; Release at the end frees its handler.
    hanging.hang = true;
    m_server.Set("/update.txt", hanging);
    UPDATERCONFIG config = Config();
    config.timeouts.stall = std::chrono::milliseconds(200);
    EXPECT_EQ(Run(config), UPDATE_NO_REQUEST);
    m_server.Release();
}

// A body that stops arriving half-way is given up after the stall time-out.
TEST_F(UpdateRunTest, DownloadThatStalls)
{
    std::string package = NewPackage();
    Publish(package);
    CTestUpdateServer::Resource r;
    r.body = package;
    // Half the body is sent, then the hold blocks until Release. The 200 ms stall limit therefore
    // runs out first.
    r.split = package.size() / 2;
    r.hold = [this] { m_server.WaitReleased(); };
    m_server.Set("/update/halvyn.cab", r);
    UPDATERCONFIG config = Config();
    config.timeouts.stall = std::chrono::milliseconds(200);
    EXPECT_EQ(Run(config), UPDATE_DOWNLOAD_FAILED);
    m_server.Release();
    ExpectUntouched();
}

// A body sent a few bytes at a time, never slow enough to stall, is given up after the overall time-out.
TEST_F(UpdateRunTest, DownloadThatTrickles)
{
    std::string package = NewPackage();
    Publish(package);
    CTestUpdateServer::Resource r;
    r.body = package;
    // Pieces come 20 ms apart, far below the 10 s stall limit; only the 300 ms total limit can end
    // the download.
    r.trickle = std::chrono::milliseconds(20);
    m_server.Set("/update/halvyn.cab", r);
    UPDATERCONFIG config = Config();
    config.timeouts.total = std::chrono::milliseconds(300);
    EXPECT_EQ(Run(config), UPDATE_DOWNLOAD_FAILED);
    m_server.Release();
    ExpectUntouched();
}

// Redirects are followed for every resource; a version file longer than one read is cut at 8192
// bytes, which still holds the version and size.
TEST_F(UpdateRunTest, RedirectsAndLongVersionFile)
{
    std::string package = NewPackage();
    Publish(package);
    for (const char* path : {"/update.txt", "/update/halvyn.cab", "/update/halvyn.cab.sig"}) {
        // Placeholders for the redirect targets; the three Set calls after the loop give them
        // their real bodies.
        m_server.Set(std::string("/moved") + path, 200, "");
        CTestUpdateServer::Resource moved;
        moved.status = 302;
        moved.location = std::string("/moved") + path;
        m_server.Set(path, moved);
    }
    m_server.Set("/moved/update.txt", 200, "2.6.0.0," + std::to_string(package.size()) + "," + std::string(20000, ' ') + "9.9");
    m_server.Set("/moved/update/halvyn.cab", 200, package);
    m_server.Set("/moved/update/halvyn.cab.sig", 200, m_signer.Sign(package));
    EXPECT_EQ(Run(), UPDATE_DONE);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ReadFileBytes(Program(i)), NewContent(i));
    EXPECT_EQ(m_server.Count("/moved/update/halvyn.cab"), 1u);
}

TEST_F(UpdateRunTest, ProgressInPercent)
{
    // A 2000-byte body split at 1000. The hold keeps back the second half until the progress hook
    // has seen at least 50, which pins the posted percentages to exactly 50 and then 100.
    std::string package(2000, 'p');
    Publish(package);
    std::mutex mutex;
    std::condition_variable cond;
    bool half = false;
    CTestUpdateServer::Resource r;
    r.body = package;
    r.split = 1000;
    // Runs on the server's thread, while the hook below runs on the updater's thread; the flag and
    // condition variable hand the signal between them.
    r.hold = [&] {
        std::unique_lock<std::mutex> lock(mutex);
        cond.wait(lock, [&] { return half; });
    };
    m_server.Set("/update/halvyn.cab", r);
    m_target.onProgress = [&](int percent) {
        if (percent >= 50) {
            std::lock_guard<std::mutex> lock(mutex);
            half = true;
            cond.notify_all();
        }
    };
    EXPECT_EQ(Run(), UPDATE_NOT_INSTALLED);  // the signature holds, the cabinet does not
    EXPECT_EQ(m_target.Progress(), (std::vector<int>{50, 100}));
}

TEST_F(UpdateRunTest, CancelDuringDownload)
{
    // 100000 extra bytes keep the download far from complete. The first progress post sets cancel,
    // so the run fails without ever requesting the signature.
    std::string package = NewPackage() + std::string(100000, 'z');
    Publish(package);
    CTestUpdateServer::Resource r;
    r.body = package;
    r.split = 1000;
    r.hold = [this] { m_server.WaitReleased(); };
    m_server.Set("/update/halvyn.cab", r);
    m_target.onProgress = [](int) { g_eventCancel.Set(); };
    EXPECT_EQ(Run(), UPDATE_DOWNLOAD_FAILED);
    m_server.Release();
    EXPECT_EQ(m_server.Count("/update/halvyn.cab.sig"), 0u);
    ExpectUntouched();
}

// A cancel while the signature is being fetched ends the run without a word: the user has gone.
TEST_F(UpdateRunTest, CancelDuringTheSignatureCheck)
{
    std::string package = NewPackage();
    Publish(package);
    CTestUpdateServer::Resource r;
    r.body = m_signer.Sign(package);
    r.split = 10;
    // Cancel is set once 10 bytes of the signature have gone out. The signature is requested once,
    // and the run ends with no message.
    r.hold = [this] {
        g_eventCancel.Set();
        m_server.WaitReleased();
    };
    m_server.Set("/update/halvyn.cab.sig", r);
    EXPECT_EQ(Run(), UPDATE_DOWNLOAD_FAILED);
    m_server.Release();
    EXPECT_EQ(m_server.Count("/update/halvyn.cab.sig"), 1u);
    EXPECT_TRUE(Messages().empty());
    ExpectUntouched();
}

// When the third program cannot be replaced, the first two get their old files back.
TEST_F(UpdateRunTest, FailedReplacementPutsBackupsBack)
{
    Publish(NewPackage());
    // A directory with a file in it sits at the third program's backup path, so that program's
    // backup cannot be made. The first two are then restored from their backups, which are
    // removed, and the blocking directory stays in the listing.
    std::string blocker = Backup(2);
    ::mkdir(blocker.c_str(), 0755);
    WriteFileBytes(blocker + "/keep", "x");

    EXPECT_EQ(Run(), UPDATE_NOT_INSTALLED);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ReadFileBytes(Program(i)), OldContent(i)) << i;
        EXPECT_EQ(ModeOf(Program(i)), kModes[i]) << i;
    }
    EXPECT_FALSE(Exists(Backup(0)));
    EXPECT_FALSE(Exists(Backup(1)));
    EXPECT_EQ(ListFolder(Programs()), (std::vector<std::string>{"ferncliff", "quillmark", "tideturn", "tideturn_old.bak"}));
}

// A ferncliff without a stamp counts as 1.0.0.0.
TEST_F(UpdateRunTest, UnstampedFerncliffIsVersionOne)
{
    WriteFileBytes(Program(0), "no stamp here", 0755);
    m_server.Set("/update.txt", 200, "1.0.0.0,10");
    EXPECT_EQ(Run(), UPDATE_NOT_NEWER);
    m_server.Set("/update.txt", 200, "1.0.0.1,10");
    m_target.onAsk = [](const std::string&) { return false; };
    EXPECT_EQ(Run(), UPDATE_NOT_INSTALLED);
    ::unlink(Program(0).c_str());
    // With the first program gone, the declining hook still gives UPDATE_NOT_INSTALLED.
    EXPECT_EQ(Run(), UPDATE_NOT_INSTALLED);
}

// The worker's final messages and posts to the dialog.
TEST_F(UpdateRunTest, WorkerReportsToTheDialog)
{
    Publish(NewPackage());
    // The worker returns 0 in every run shown, so its outcome is read from messages and posts. A
    // completed update posts WM_CLOSE_REQUEST before WM_UPDATE_DONE.
    EXPECT_EQ(UpdateThreadProc(&m_target, Config()), 0);
    EXPECT_EQ(Messages(), std::vector<std::string>{"The application was updated and will be available next time you run it."});
    EXPECT_EQ(m_target.Others(), (std::vector<unsigned>{WM_CLOSE_REQUEST, WM_UPDATE_DONE}));

    m_target.Clear();
    m_messages.clear();
    EXPECT_EQ(UpdateThreadProc(&m_target, Config()), 0);
    EXPECT_EQ(Messages(), std::vector<std::string>{"No update version to download at this time."});
    EXPECT_EQ(m_target.Others(), std::vector<unsigned>{WM_UPDATE_DONE});

    m_target.Clear();
    m_messages.clear();
    // The server error is shown first, then the no-update message.
    m_server.Set("/update.txt", 500, "");
    EXPECT_EQ(UpdateThreadProc(&m_target, Config()), 0);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"HTTP server error: 500. Server failure.",
                                                    "No update version to download at this time."}));

    // Cancelled: the user has gone, no message.
    m_target.Clear();
    m_messages.clear();
    // Cancel is set before the run, so it ends silently but still posts WM_UPDATE_DONE.
    g_eventCancel.Set();
    EXPECT_EQ(UpdateThreadProc(&m_target, Config()), 0);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(m_target.Others(), std::vector<unsigned>{WM_UPDATE_DONE});
}

TEST(UpdaterConfig, ServerAddressSetting)
{
    TempDir home;
    // Settings are read from a temporary home, so the defaults apply until a value is written.
    ScopedConfigHome scoped(home.Path());
    UPDATERCONFIG config = LoadUpdaterConfig();
    EXPECT_EQ(config.serverBase, kDefaultUpdateServer);
    EXPECT_EQ(config.serverBase.rfind("http://", 0), 0u);
    EXPECT_EQ(config.publicKey, BuiltInUpdateKey());

    auto key = CSettingsKey::Open(kUpdaterSettingsKey, true);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->Folder(), home.Path() + "/Halvyn/Tideturn");
    // Surrounding blanks, the newline and the trailing slash are all trimmed from the stored
    // address.
    ASSERT_TRUE(key->WriteText(kUpdateServerValue, "  http://127.0.0.1:8080/updates/ \n"));
    EXPECT_EQ(LoadUpdaterConfig().serverBase, "http://127.0.0.1:8080/updates");

    // A key is 64 hex characters read as 32 bytes, so "AA" gives 0xAA. 63 characters or a non-hex
    // 'g' are rejected.
    std::array<unsigned char, 32> parsed{};
    EXPECT_TRUE(ParseUpdateKey(std::string(64, 'A'), parsed));
    EXPECT_EQ(parsed[0], 0xAA);
    EXPECT_FALSE(ParseUpdateKey(std::string(63, 'a'), parsed));
    EXPECT_FALSE(ParseUpdateKey(std::string(64, 'g'), parsed));
}
