/*
 * Tests of CCabExtractor::Extract on fixture cabinets and on cabinets made by gcab through
 * MakeCabinet, some of them edited byte by byte at offsets that CabEntries and FirstDataBlock
 * report. Each CabTest gets a temporary root holding an empty out folder. Strays then shows
 * whether anything was written beside out. Failing cases also expect out to stay empty.
 */
#include "tests/updater/UpdaterTestSupport.h"
#include "updater/CabExtractor.h"

#include <ctime>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace updater_test;

namespace {

const std::string kFixtures = UPDATER_FIXTURES;

time_t LocalTime(int y, int mo, int d, int h, int mi, int s)
{
    struct tm tm {};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // -1 lets mktime decide whether daylight saving applies on that date, so summer and winter
    // dates both give local time.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

time_t MTimeOf(const std::string& path)
{
    // lstat reads a symbolic link's own time, not its target's.
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mtime;
}

void SetMTime(const std::string& path, time_t t)
{
    // Access and modification times are both set to t, in whole seconds.
    struct timespec times[2] = {{t, 0}, {t, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// A root folder holding the cabinet and an empty "out" folder to unpack into, so a test can see
// that nothing lands beside "out".
class CabTest : public ::testing::Test {
protected:
    // Each test starts with out created afresh; if mkdir fails, the ASSERT stops the test.
    void SetUp() override { ASSERT_EQ(::mkdir(Out().c_str(), 0755), 0); }
    std::string Out() const { return m_root / "out"; }
    std::string OutFile(const std::string& name) const { return Out() + "/" + name; }

    std::string CopyFixture(const std::string& name)
    {
        std::string path = m_root / name;
        WriteFileBytes(path, ReadFileBytes(kFixtures + "/" + name));
        return path;
    }
    // Makes a cabinet with gcab from files written into a source folder; returns its bytes.
    std::string MakeCab(const std::vector<std::pair<std::string, std::string>>& files, bool zip)
    {
        // The files are written into src and packed, then src and the made cabinet are removed, so
        // only the returned bytes remain.
        std::string src = m_root / "src";
        ::mkdir(src.c_str(), 0755);
        std::vector<std::string> paths;
        for (const auto& [name, content] : files) {
            WriteFileBytes(src + "/" + name, content);
            paths.push_back(src + "/" + name);
        }
        std::string cab = m_root / "made.cab";
        EXPECT_TRUE(MakeCabinet(cab, paths, zip));
        std::string bytes = ReadFileBytes(cab);
        std::filesystem::remove_all(src);
        ::unlink(cab.c_str());
        return bytes;
    }
    std::string WriteCab(const std::string& bytes, const std::string& name = "test.cab")
    {
        std::string path = m_root / name;
        WriteFileBytes(path, bytes);
        return path;
    }
    // Everything in the root but "out" and the cabinets.
    std::vector<std::string> Strays() const
    {
        std::vector<std::string> out;
        for (const std::string& n : ListFolder(m_root.Path())) {
            // Any name containing ".cab" is left out, so fixtures and written cabinets are not
            // counted as strays.
            if (n != "out" && n.find(".cab") == std::string::npos)
                out.push_back(n);
        }
        return out;
    }

    TempDir m_root;
};

std::string Pattern(size_t size, unsigned seed)
{
    std::string s(size, '\0');
    unsigned x = seed;
    for (char& c : s) {
        // The same seed always gives the same bytes. Each step updates the state, and the byte
        // kept comes from its bits 16 to 23.
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 16);
    }
    return s;
}

}  // namespace

// What a sound extractor does with each cabinet of the real corpus.
TEST_F(CabTest, RealCabinets)
{
    struct Case {
        const char* file;
        bool ok;
        std::vector<std::string> files;
    };
    // Each case lists the names expected in out. Every failing case expects out to stay empty.
    const std::vector<Case> cases = {
        {"mixed.cab", true, {"lzx.txt", "mszip.txt", "qtm.txt"}},
        {"normal_2files_2folders.cab", true, {"lzx1.txt", "lzx2.txt", "mszip1.txt", "mszip2.txt"}},
        {"simple.cab", true, {"hello.c", "welcome.c"}},
        {"reserve_---.cab", true, {"test1.txt", "test2.txt"}},
        {"bad_signature.cab", false, {}},
        {"partial_shortfile1.cab", false, {}},
        {"partial_nodata.cab", false, {}},
        {"cve-2010-2800-mszip-infinite-loop.cab", false, {}},
        {"cve-2015-4471-lzx-under-read.cab", false, {}},
        {"multi_basic_pt1.cab", false, {}},
        {"multi_basic_pt2.cab", false, {}},
        {"dirwalk-vulns.cab", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string cab = CopyFixture(c.file);
        CCabExtractor extractor;
        EXPECT_EQ(extractor.Extract(cab.c_str(), Out().c_str()), c.ok);
        EXPECT_EQ(ListFolder(Out()), c.files);
        EXPECT_TRUE(Strays().empty());
        // out is emptied by recreating it for the next case.
        std::filesystem::remove_all(Out());
        ::mkdir(Out().c_str(), 0755);
    }
}

TEST_F(CabTest, EveryCompressionAndStoredTimes)
{
    std::string cab = CopyFixture("mixed.cab");
    ASSERT_TRUE(CCabExtractor().Extract(cab.c_str(), Out().c_str()));
    EXPECT_NE(ReadFileBytes(OutFile("mszip.txt")).find("MSZIP decompressor is working"), std::string::npos);
    EXPECT_NE(ReadFileBytes(OutFile("lzx.txt")).find("LZX decompressor is working"), std::string::npos);
    EXPECT_NE(ReadFileBytes(OutFile("qtm.txt")).find("Quantum decompressor is working"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(OutFile("lzx.txt")).size(), 187u);

    cab = CopyFixture("simple.cab");
    ASSERT_TRUE(CCabExtractor().Extract(cab.c_str(), Out().c_str()));
    // Expected times are built as local times on those dates.
    EXPECT_EQ(MTimeOf(OutFile("hello.c")), LocalTime(1997, 3, 12, 11, 13, 52));
    EXPECT_EQ(MTimeOf(OutFile("welcome.c")), LocalTime(1997, 3, 12, 11, 15, 14));

    cab = CopyFixture("normal_2files_2folders.cab");
    ASSERT_TRUE(CCabExtractor().Extract(cab.c_str(), Out().c_str()));
    for (const char* name : {"mszip1.txt", "mszip2.txt", "lzx1.txt", "lzx2.txt"})
        EXPECT_EQ(MTimeOf(OutFile(name)), LocalTime(2018, 11, 2, 4, 1, 32)) << name;
}

// Names stored in the Windows code page come out as UTF-8 names inside the folder.
TEST_F(CabTest, Latin1NamesBecomeUtf8)
{
    std::string cab = CopyFixture("encoding-latin1.cab");
    ASSERT_TRUE(CCabExtractor().Extract(cab.c_str(), Out().c_str()));
    std::vector<std::string> names = ListFolder(Out());
    ASSERT_EQ(names.size(), 3u);
    // The name is the 32 characters from U+00A0 to U+00BF, each of them two bytes in UTF-8.
    EXPECT_TRUE(Exists(OutFile("\u00a0\u00a1\u00a2\u00a3\u00a4\u00a5\u00a6\u00a7\u00a8\u00a9\u00aa\u00ab\u00ac\u00ad\u00ae\u00af"
                               "\u00b0\u00b1\u00b2\u00b3\u00b4\u00b5\u00b6\u00b7\u00b8\u00b9\u00ba\u00bb\u00bc\u00bd\u00be\u00bf")));
    EXPECT_TRUE(Strays().empty());
}

// Cabinets made by gcab, stored and MSZIP: contents, an empty file, a file spanning several blocks,
// and the modification time (MS-DOS times have two-second steps).
TEST_F(CabTest, GcabCabinets)
{
    for (bool zip : {false, true}) {
        SCOPED_TRACE(zip ? "MSZIP" : "stored");
        std::string src = m_root / "src";
        ::mkdir(src.c_str(), 0755);
        // The 150000 bytes of ferncliff span several data blocks; empty gives a file of size zero.
        const std::vector<std::pair<std::string, std::string>> files = {
            {"ferncliff", Pattern(150000, 1)}, {"notes.txt", "plain text\n"}, {"empty", ""}};
        std::vector<std::string> paths;
        // The seconds value of 10 is even, so a two-second MS-DOS time keeps it exactly and the
        // extracted time must match to the second.
        time_t when = LocalTime(2021, 6, 7, 8, 9, 10);
        for (const auto& [name, content] : files) {
            WriteFileBytes(src + "/" + name, content);
            SetMTime(src + "/" + name, when);
            paths.push_back(src + "/" + name);
        }
        std::string cab = m_root / "made.cab";
        ASSERT_TRUE(MakeCabinet(cab, paths, zip));
        std::filesystem::remove_all(src);

        ASSERT_TRUE(CCabExtractor().Extract(cab.c_str(), Out().c_str()));
        for (const auto& [name, content] : files) {
            EXPECT_EQ(ReadFileBytes(OutFile(name)), content) << name;
            EXPECT_EQ(MTimeOf(OutFile(name)), when) << name;
            // A file not stored read-only comes out writable by its owner.
            EXPECT_NE(ModeOf(OutFile(name)) & S_IWUSR, 0u) << name;
        }
        EXPECT_EQ(ListFolder(Out()).size(), files.size());
        std::filesystem::remove_all(Out());
        ::mkdir(Out().c_str(), 0755);
    }
}

// A file stored read-only comes out read-only, and a second extraction does not overwrite it.
TEST_F(CabTest, ReadOnlyBit)
{
    std::string bytes = MakeCab({{"locked.txt", "keep me\n"}, {"open.txt", "free\n"}}, false);
    std::vector<CabEntry> entries = CabEntries(bytes);
    ASSERT_EQ(entries.size(), 2u);
    // Sets bit 0x01 in the first entry's attribute byte of the made cabinet, the bit that marks it
    // as stored read-only here.
    bytes[entries[0].attribOffset] = static_cast<char>(bytes[entries[0].attribOffset] | 0x01);
    std::string cab = WriteCab(bytes);

    ASSERT_TRUE(CCabExtractor().Extract(cab.c_str(), Out().c_str()));
    // No write bit remains for owner, group or others.
    EXPECT_EQ(ModeOf(OutFile("locked.txt")) & 0222, 0u);
    EXPECT_NE(ModeOf(OutFile("open.txt")) & S_IWUSR, 0u);

    // The second run fails, and locked.txt keeps its content.
    EXPECT_FALSE(CCabExtractor().Extract(cab.c_str(), Out().c_str()));
    EXPECT_EQ(ReadFileBytes(OutFile("locked.txt")), "keep me\n");
    EXPECT_EQ(ListFolder(Out()), (std::vector<std::string>{"locked.txt", "open.txt"}));
}

// A stored name that is not a plain file name fails the extraction before anything is written.
TEST_F(CabTest, NamesThatAreNotPlainFileNames)
{
    struct Case {
        const char* stored;  // same length as "zzzz"
        const char* label;
    };
    // Each stored text overwrites the 4 name bytes in place, so no offset in the cabinet moves. A
    // NUL ends the name early, so "..\0\0" reads as "..". Only "ab\nc" of "ab\ncd" is copied.
    const std::vector<Case> cases = {
        {"../x", "parent folder"}, {"/etc", "absolute"}, {"a/bc", "slash"}, {"a\\bc", "backslash"},
        {"..\0\0", "dot dot"},     {".\0\0\0", "dot"},   {"\0zzz", "empty"}, {"ab\ncd", "control character"},
    };
    // good.txt comes first, so an empty out shows that the bad name stopped the run before any
    // file was written.
    std::string bytes = MakeCab({{"good.txt", "innocent\n"}, {"zzzz", "payload\n"}}, true);
    std::vector<CabEntry> entries = CabEntries(bytes);
    ASSERT_EQ(entries.size(), 2u);
    ASSERT_EQ(entries[1].name, "zzzz");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string crafted = bytes;
        std::memcpy(&crafted[entries[1].nameOffset], c.stored, 4);
        std::string cab = WriteCab(crafted);
        EXPECT_FALSE(CCabExtractor().Extract(cab.c_str(), Out().c_str()));
        EXPECT_TRUE(ListFolder(Out()).empty());
        EXPECT_TRUE(Strays().empty());
    }
    // Dots inside a name still make a plain file name.
    EXPECT_TRUE(CCabExtractor::PlainFileName("a..b", false) == "a..b");
}

// A damaged data block or a cut-off cabinet fails, and no half-written file is left.
TEST_F(CabTest, DamagedAndTruncated)
{
    for (bool zip : {false, true}) {
        SCOPED_TRACE(zip ? "MSZIP" : "stored");
        std::string bytes = MakeCab({{"big.bin", Pattern(200000, 7)}}, zip);

        std::string damaged = bytes;
        // Flips a byte 48 bytes into the first data block; the ASSERT makes sure the cabinet is
        // long enough for that offset.
        size_t block = FirstDataBlock(damaged);
        ASSERT_LT(block + 100, damaged.size());
        // XOR with 0x55 flips four bits of that byte.
        damaged[block + 8 + 40] = static_cast<char>(damaged[block + 8 + 40] ^ 0x55);
        std::string cab = WriteCab(damaged, "damaged.cab");
        EXPECT_FALSE(CCabExtractor().Extract(cab.c_str(), Out().c_str()));
        EXPECT_TRUE(ListFolder(Out()).empty());

        // Keeps the first 60 percent of the cabinet: 10000 bytes become 6000.
        std::string truncated = bytes.substr(0, bytes.size() * 6 / 10);
        cab = WriteCab(truncated, "truncated.cab");
        EXPECT_FALSE(CCabExtractor().Extract(cab.c_str(), Out().c_str()));
        EXPECT_TRUE(ListFolder(Out()).empty());
    }
}

// A longer file of the same name is replaced whole; a symbolic link of that name is replaced, and
// what it pointed at is left alone.
TEST_F(CabTest, ReplacesExistingFilesWithoutFollowingLinks)
{
    std::string cab = WriteCab(MakeCab({{"short.txt", "new\n"}, {"linked.txt", "new content\n"}}, true));
    // 5000 bytes that the 4-byte new file must replace whole, leaving no tail behind.
    WriteFileBytes(OutFile("short.txt"), std::string(5000, 'x'));
    std::string outside = m_root / "outside.txt";
    WriteFileBytes(outside, "outside\n");
    ASSERT_EQ(::symlink(outside.c_str(), OutFile("linked.txt").c_str()), 0);

    ASSERT_TRUE(CCabExtractor().Extract(cab.c_str(), Out().c_str()));
    EXPECT_EQ(ReadFileBytes(OutFile("short.txt")), "new\n");
    EXPECT_EQ(ReadFileBytes(outside), "outside\n");
    struct stat st {};
    ASSERT_EQ(::lstat(OutFile("linked.txt").c_str(), &st), 0);
    // lstat shows that the link itself has become a regular file.
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(ReadFileBytes(OutFile("linked.txt")), "new content\n");
}

// Without a destination the cabinet's own folder is used; a bare name means the current folder.
TEST_F(CabTest, DefaultDestination)
{
    std::string bytes = MakeCab({{"here.txt", "here\n"}}, false);
    // The cabinet sits inside out, so with no destination given, here.txt lands in out.
    std::string cab = m_root / "out/pkg.cab";
    WriteFileBytes(cab, bytes);
    ASSERT_TRUE(CCabExtractor().Extract(cab.c_str()));
    EXPECT_EQ(ReadFileBytes(OutFile("here.txt")), "here\n");

    std::string sub = m_root / "cwd";
    ::mkdir(sub.c_str(), 0755);
    WriteFileBytes(sub + "/pkg.cab", bytes);
    char old[4096];
    ASSERT_NE(::getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(::chdir(sub.c_str()), 0);
    // A bare cabinet name with an empty destination extracts into the current folder.
    bool ok = CCabExtractor().Extract("pkg.cab", "");
    // The old folder is restored before any check, so a failed check cannot leave the process in
    // sub.
    ASSERT_EQ(::chdir(old), 0);
    EXPECT_TRUE(ok);
    EXPECT_EQ(ReadFileBytes(sub + "/here.txt"), "here\n");
}

TEST_F(CabTest, NoCabinet)
{
    CCabExtractor extractor;
    EXPECT_FALSE(extractor.Extract(nullptr, Out().c_str()));
    EXPECT_FALSE(extractor.Extract("", Out().c_str()));
    EXPECT_FALSE(extractor.Extract((m_root / "missing.cab").c_str(), Out().c_str()));
    std::string html = m_root / "page.cab";
    WriteFileBytes(html, "<html><body>404 Not Found</body></html>\n");
    EXPECT_FALSE(extractor.Extract(html.c_str(), Out().c_str()));
    // A file that is not a cabinet fails with a missing destination folder too.
    EXPECT_FALSE(extractor.Extract(html.c_str(), (m_root / "no-such-folder").c_str()));
    // None of these failures wrote anything into out.
    EXPECT_TRUE(ListFolder(Out()).empty());
}
