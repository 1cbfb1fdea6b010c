/*
 * Checks the updater's version handling piece by piece. The tests cover comparing version texts,
 * naming backups, and reading the version stamp from program bytes. Stamps are written as the
 * marker, a dotted version and a NUL, placed among filler bytes.
 */
#include "tests/updater/UpdaterTestSupport.h"
#include "cmake/VersionStamp.h"
#include "platform/VersionStampReader.h"
#include "updater/WebUpdater.h"

#include <gtest/gtest.h>

using namespace updater_test;

// By this table, parts compare as numbers, so "2.10" beats "2.9". Missing parts count as zero,
// empty parts and leading zeros are ignored, and values past 32 bits still order correctly. The
// table expects -21 whenever the first text is rejected, even when both are, and -22 when only the
// second is.
TEST(CompareVersions, Table)
{
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const std::vector<Case> cases = {
        {"2.5.2", "2.5.1.0", 1},
        {"2.5.1", "2.5.1.0", 0},
        {"2.5", "2.5.0.0", 0},
        {"2.10", "2.9", 1},
        {"2.9", "2.10", -1},
        {"1..2", "1.2", 0},
        {".1.2.", "1.2", 0},
        {"3.0.0.1", "3.0.0.0", 1},
        {"007.1", "7.1", 0},
        {"99999999999999999999.0", "4294967296.0", 1},
        {"1.2.3.4.5", "1.0", -21},
        {"", "1.0", -21},
        {"...", "1.0", -21},
        {"1.2", "1.x", -22},
        {"2.5.2\n", "2.5.1.0", -21},
        {"1.x", "1.y", -21},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CWebUpdater::CompareVersions(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    // An empty string counts as numeric, but a sign does not.
    EXPECT_TRUE(CWebUpdater::IsNumeric(""));
    EXPECT_TRUE(CWebUpdater::IsNumeric("0123"));
    EXPECT_FALSE(CWebUpdater::IsNumeric("12a"));
    EXPECT_FALSE(CWebUpdater::IsNumeric("-1"));
}

// The extension is dropped and "_old.bak" appended; a dot in a folder name is not taken as an
// extension.
TEST(BackupPath, BaseNamePlusOldBak)
{
    EXPECT_EQ(CWebUpdater::BackupPathOf("/opt/suite/quillmark"), "/opt/suite/quillmark_old.bak");
    EXPECT_EQ(CWebUpdater::BackupPathOf("/opt/suite/Tideturn.EXE"), "/opt/suite/Tideturn_old.bak");
    EXPECT_EQ(CWebUpdater::BackupPathOf("/opt/su.ite/ferncliff"), "/opt/su.ite/ferncliff_old.bak");
}

// The stamp as a program carries it: the marker, the version, a NUL, somewhere among other bytes.
TEST(FileVersion, FromStamp)
{
    TempDir dir;
    auto program = [&](const std::string& version) {
        // The 70000 filler bytes put the stamp past the 65536-byte mark that the boundary cases
        // below probe.
        std::string bytes = std::string(70000, '\x7f') + "ELF" + SUITE_VERSION_STAMP_MARKER + version +
                            std::string(1, '\0') + std::string(1000, 'z');
        std::string path = dir / "prog";
        WriteFileBytes(path, bytes, 0755);
        return GetFileVersionString(path);
    };
    // Two trailing zero parts are dropped and all zeros yield an empty text. Five parts,
    // non-digits, or a part above 65535 are rejected as well.
    EXPECT_EQ(program("2.5.0.0"), "2.5");
    EXPECT_EQ(program("2.5.1.0"), "2.5.1.0");
    EXPECT_EQ(program("2.5.0.7"), "2.5.0.7");
    EXPECT_EQ(program("0.0.0.0"), "");
    EXPECT_EQ(program("3.1"), "3.1");
    EXPECT_EQ(program("70000.1"), "");  // not a 16-bit number
    EXPECT_EQ(program("1.2.3.4.5"), "");
    EXPECT_EQ(program("2.x"), "");

    // A marker without a version (as the reader's own text is) is passed over.
    std::string bytes = std::string(SUITE_VERSION_STAMP_MARKER) + std::string(1, '\0') + "junk" +
                        SUITE_VERSION_STAMP_MARKER + "4.2.0.1" + std::string(1, '\0');
    std::array<uint16_t, 4> v{};
    ASSERT_TRUE(FindVersionStamp(bytes, v));
    EXPECT_EQ(v, (std::array<uint16_t, 4>{4, 2, 0, 1}));

    // A stamp cut by the reader's block boundary is still found.
    for (size_t pad : {65536u - 5u, 65536u - 30u, 65536u + 3u}) {
        std::string path = dir / "edge";
        WriteFileBytes(path, std::string(pad, 'a') + SUITE_VERSION_STAMP_MARKER + "9.8.7.6" + std::string(1, '\0'));
        EXPECT_EQ(GetFileVersionString(path), "9.8.7.6") << pad;
    }

    WriteFileBytes(dir / "nostamp", std::string(100000, 'q'));
    EXPECT_EQ(GetFileVersionString(dir / "nostamp"), "");
    // A file without a stamp and a file that does not exist both give an empty text.
    EXPECT_EQ(GetFileVersionString(dir / "missing"), "");
}

// This test program includes the generated header, so it carries the build's stamp itself.
TEST(FileVersion, OwnExecutableCarriesTheStamp)
{
    std::array<uint16_t, 4> own{};
    // /proc/self/exe is this running test binary.
    ASSERT_TRUE(ReadVersionStamp("/proc/self/exe", own));
    std::array<uint16_t, 4> expected{};
    ASSERT_TRUE(FindVersionStamp(std::string_view(g_suiteVersionStamp, sizeof g_suiteVersionStamp), expected));
    EXPECT_EQ(own, expected);
    EXPECT_EQ(std::string(g_suiteVersionStamp), std::string(SUITE_VERSION_STAMP_MARKER) + SUITE_VERSION_TEXT);
}
