// Reading a text file of links.

#include "quillmark/core/LinkImport.h"

#include "core/TextUtil.h"
#include "tests/platform/TempDir.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

namespace {

const std::string kFixture = std::string(LINK_FIXTURES) + "/links-import.txt";

TEST(LinkImport, LinesWithHttpGiveTheirTrimmedTextInFileOrder)
{
    std::vector<std::string> links;
    ASSERT_TRUE(ReadLinkImportFile(kFixture, links));
    const std::string longAddress = "http://long.example.test/" + std::string(700, 'a');
    const std::vector<std::string> expected = {
        "http://first.example.test/",
        "https://padded.example.test/page?q=1",
        "see HtTp://inner.example.test/ for more",
        "http://caf\xC3\xA9.example.test/men\xC3\xBC",
        "http://utf8.example.test/\xC3\xA9t\xC3\xA9",
        "javascript:alert('http')",
        longAddress,
        "",  // the line beyond the cap: checked below
        "http://same.example.test/",
        "http://same.example.test/",
        "http://last.example.test/no-newline",
    };
    ASSERT_EQ(links.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        if (i == 7)
            continue;
        EXPECT_EQ(links[i], expected[i]) << "line " << i;
    }
    // A line longer than the cap is read from its start; its rest makes no link of its own.
    const std::string& huge = links[7];
    EXPECT_TRUE(huge.starts_with("http://huge.example.test/\xC3\xA9\xC3\xA9"));
    EXPECT_TRUE(IsValidUtf8(huge));
    EXPECT_EQ(huge.find("second-half"), std::string::npos);
    EXPECT_EQ(Utf8CharCount(huge), kImportLineCap);
}

TEST(LinkImport, AddressesAreCutToTheirFieldOnACharacter)
{
    // "é" is two bytes: a cut at 512 bytes must not split one.
    const std::string line = "http://x.test/" + std::string(300, '\xE9');
    const std::string address = LinkAddressFromLine(line);
    char field[513];
    CopyField(field, address);
    EXPECT_TRUE(IsValidUtf8(field));
    EXPECT_EQ(std::string(field).size(), 14 + 2 * 249u);
}

TEST(LinkImport, LinesWithoutAnAddress)
{
    for (const char* line : {"", "   ", "\r", "ftp://files.test/", "javascript:void(0)", "HTT P://gap.test/"})
        EXPECT_EQ(LinkAddressFromLine(line), "") << line;
    EXPECT_EQ(LinkAddressFromLine(std::string("http://nul.test/\0x", 18)), "http://nul.test/x");
}

TEST(LinkImport, FilesThatCannotBeReadAndReadOnlyFiles)
{
    TempDir dir;
    std::vector<std::string> links;
    EXPECT_FALSE(ReadLinkImportFile(dir / "missing.txt", links));
    EXPECT_FALSE(ReadLinkImportFile(dir.Path(), links));  // a folder
    EXPECT_FALSE(ReadLinkImportFile("/dev/zero", links));  // a device that never ends
    const std::string readOnly = dir / "read-only.txt";
    std::ofstream(readOnly) << "http://read.only.test/\n";
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    ASSERT_TRUE(ReadLinkImportFile(readOnly, links));
    EXPECT_EQ(links, std::vector<std::string>{"http://read.only.test/"});
}

// A named pipe that no program writes to: opening it for reading would wait for a writer for good.
TEST(LinkImport, ANamedPipeIsRefusedWithoutWaitingForAWriter)
{
    TempDir dir;
    const std::string pipe = dir / "links.txt";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::vector<std::string> links;
    auto reading = std::async(std::launch::async, [&] { return ReadLinkImportFile(pipe, links); });
    // A safety net against a hang, not a timed check: a reader still waiting is released by a writer
    // that opens and closes the pipe, and the case fails.
    if (reading.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "the import waits for a writer";
        const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    EXPECT_FALSE(reading.get());
    EXPECT_TRUE(links.empty());
}

// The file fed in pieces of any size gives what the whole file gives: lines, cut lines and the last
// line without a line end may fall across pieces.
TEST(LinkImport, TheLineReaderFedInPiecesGivesTheFilesAddresses)
{
    std::vector<std::string> whole;
    ASSERT_TRUE(ReadLinkImportFile(kFixture, whole));
    std::ifstream in(kFixture, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string file = bytes.str();
    for (size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{4096}, size_t{8193}, file.size()}) {
        CLinkLineReader reader;
        std::vector<std::string> addresses;
        for (size_t at = 0; at < file.size(); at += piece)
            reader.Feed(std::string_view(file).substr(at, piece), addresses);
        reader.Finish(addresses);
        EXPECT_EQ(addresses, whole) << "pieces of " << piece;
    }
}

class LinkImportJobTest : public ::testing::Test {
protected:
    // A file of count lines, every third one without a link.
    std::string WriteLinks(int count)
    {
        const std::string path = m_dir / "links.txt";
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < count; ++i)
            out << (i % 3 == 2 ? "no link here " : "  http://link.example.test/") << i << "\r\n";
        return path;
    }
    // Started with a notice that wakes WaitForNotice.
    void Start(CLinkImportJob& job)
    {
        job.Start([this] {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_notices;
            m_cond.notify_all();
        });
    }
    // Waits until the job has said something since the last wait, or until it has ended.
    void WaitForNotice(const CLinkImportJob& job)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cond.wait_for(lock, std::chrono::seconds(30), [&] { return m_notices > m_seen || job.Ended(); });
        m_seen = m_notices;
    }

    TempDir m_dir;
    std::mutex m_mutex;
    std::condition_variable m_cond;
    int m_notices = 0;
    int m_seen = 0;
};

// The worker hands over records of the file's addresses in file order, each with the moment the
// import started as its time added, and never runs more than its batches ahead of the taker.
TEST_F(LinkImportJobTest, RecordsComeInFileOrderAFewBatchesAheadOfTheTaker)
{
    const std::string path = WriteLinks(3000);
    std::vector<std::string> expected;
    ASSERT_TRUE(ReadLinkImportFile(path, expected));
    ASSERT_EQ(expected.size(), 2000u);

    CLinkImportJob::Limits limits;
    limits.batchSize = 64;
    limits.batchesAhead = 3;
    auto job = std::make_unique<CLinkImportJob>(limits);
    const int32_t before = static_cast<int32_t>(std::time(nullptr));
    ASSERT_TRUE(job->Open(path));
    EXPECT_GT(job->FileSize(), 0u);
    EXPECT_EQ(job->LinksExpected(), 0u);
    Start(*job);
    std::vector<std::unique_ptr<LINKINFO>> records;
    size_t mostAtOnce = 0;
    for (;;) {
        WaitForNotice(*job);
        const bool ended = job->Ended();
        std::vector<std::unique_ptr<LINKINFO>> taken = job->TakeRecords();
        mostAtOnce = std::max(mostAtOnce, taken.size());
        for (auto& link : taken)
            records.push_back(std::move(link));
        if (ended)
            break;
    }
    EXPECT_LE(mostAtOnce, 3u * 64u);
    EXPECT_EQ(job->BytesRead(), job->FileSize());
    // Once the whole file is read, the links expected are those it gave.
    EXPECT_EQ(job->LinksExpected(), expected.size());
    job.reset();
    ASSERT_EQ(records.size(), expected.size());
    for (size_t i = 0; i < records.size(); ++i) {
        ASSERT_EQ(FieldText(records[i]->m_szlink), expected[i]) << i;
        ASSERT_EQ(records[i]->m_addtime, records[0]->m_addtime);
    }
    EXPECT_GE(records[0]->m_addtime, before);
    EXPECT_STREQ(records[0]->m_szlinktext, "");

    // A taker may ask for part of what waits: whole batches until there are at least that many.
    m_notices = m_seen = 0;
    CLinkImportJob again(limits);
    ASSERT_TRUE(again.Open(path));
    Start(again);
    while (m_seen < 3)
        WaitForNotice(again);
    EXPECT_TRUE(again.TakeRecords(0).empty());
    EXPECT_EQ(again.TakeRecords(1).size(), 64u);
    EXPECT_EQ(again.TakeRecords(65).size(), 128u);
}

// Cancel ends a worker that waits for its taker; what it made and nobody took goes with the job.
TEST_F(LinkImportJobTest, CancelEndsTheWorkerWithoutTheRestOfTheFile)
{
    const std::string path = WriteLinks(30000);
    CLinkImportJob::Limits limits;
    limits.batchSize = 100;
    limits.batchesAhead = 2;
    auto job = std::make_unique<CLinkImportJob>(limits);
    ASSERT_TRUE(job->Open(path));
    Start(*job);
    // Nothing is taken: the worker stops two batches ahead.
    while (m_seen < 2)
        WaitForNotice(*job);
    job->Cancel();
    while (!job->Ended())
        WaitForNotice(*job);
    EXPECT_LT(job->BytesRead(), job->FileSize());
    // The lines read so far, two of three with a link, point to about 20,000 links in the whole file
    // (its later lines are a little longer).
    EXPECT_NEAR(static_cast<double>(job->LinksExpected()), 20000.0, 2000.0);
    EXPECT_LE(job->TakeRecords().size(), 2u * 100u);
    job.reset();
}

TEST_F(LinkImportJobTest, FilesThatCannotBeReadAreRefusedWithoutWaiting)
{
    const std::string pipe = m_dir / "pipe.txt";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& path : {m_dir / "missing.txt", m_dir.Path(), pipe, std::string("/dev/zero")}) {
        CLinkImportJob job;
        EXPECT_FALSE(job.Open(path)) << path;
        job.Start();  // nothing to start
        EXPECT_FALSE(job.Ended()) << path;
        EXPECT_TRUE(job.TakeRecords().empty());
    }
}

}  // namespace
