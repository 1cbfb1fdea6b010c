// Reading a text file of links.

#include "workspace/LinkImport.h"

#include "core/TextUtil.h"
#include "tests/platform/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>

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

}  // namespace
