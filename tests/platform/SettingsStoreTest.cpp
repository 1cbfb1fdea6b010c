/*
 * Checks a settings store that maps backslash-separated key paths onto folders under
 * XDG_CONFIG_HOME; each test points that variable at a fresh temporary folder. Keys can be opened
 * with or without creation, or for reading only, and hold named text, number and binary values. A
 * number read must be a whole unsigned 32-bit value, and a failed read leaves the caller's
 * variable as it was. Folder permissions decide whether a key can be opened for writing.
 */
#include "platform/SettingsStore.h"
#include "tests/platform/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <fcntl.h>
#include <sys/stat.h>

TEST(SettingsStore, KeyPathBecomesFolderUnderConfigHome)
{
    TempDir dir;
    ScopedConfigHome home(dir.Path());
    // The leading Software segment is dropped, and .. segments never climb above the config
    // folder: both are discarded, leaving just etc under it.
    EXPECT_EQ(CSettingsKey::FolderOf("Software\\Corvessa\\Quillmark"), dir.Path() + "/Corvessa/Quillmark");
    EXPECT_EQ(CSettingsKey::FolderOf("Software\\..\\..\\etc"), dir.Path() + "/etc");
}

TEST(SettingsStore, OpenWithoutCreateFailsThenCreateMakesTheKey)
{
    TempDir dir;
    ScopedConfigHome home(dir.Path());
    EXPECT_FALSE(CSettingsKey::Open("Software\\Corvessa\\Quillmark", false).has_value());
    auto key = CSettingsKey::Open("Software\\Corvessa\\Quillmark", true);
    ASSERT_TRUE(key.has_value());
    EXPECT_TRUE(CSettingsKey::Open("Software\\Corvessa\\Quillmark", false).has_value());
}

TEST(SettingsStore, ValuesRoundTripAndMissingValuesReportSo)
{
    TempDir dir;
    ScopedConfigHome home(dir.Path());
    auto key = CSettingsKey::Open("Software\\Corvessa\\Quillmark", true);
    ASSERT_TRUE(key);

    const unsigned char bytes[] = {0, 1, 2, 0xFF};
    ASSERT_TRUE(key->WriteBinary("sysdata", bytes, sizeof bytes));
    ASSERT_TRUE(key->WriteNumber("sysdatasize", 4));

    std::vector<unsigned char> read;
    ASSERT_TRUE(key->ReadBinary("sysdata", read));
    EXPECT_EQ(read, std::vector<unsigned char>(bytes, bytes + 4));
    uint32_t n = 0;
    ASSERT_TRUE(key->ReadNumber("sysdatasize", n));
    EXPECT_EQ(n, 4u);

    EXPECT_FALSE(key->ReadBinary("absent", read));
    EXPECT_FALSE(key->ReadNumber("absent", n));
}

TEST(SettingsStore, GarbledNumberIsNotANumber)
{
    TempDir dir;
    ScopedConfigHome home(dir.Path());
    auto key = CSettingsKey::Open("Software\\A\\B", true);
    ASSERT_TRUE(key);
    // Empty text, non-digits, trailing junk, a minus sign and a value above 32 bits must all fail.
    for (const char* text : {"", "abc", "12x", "-4", "99999999999"}) {
        ASSERT_TRUE(key->WriteText("n", text));
        uint32_t n = 7;
        EXPECT_FALSE(key->ReadNumber("n", n)) << text;
        // A failed read leaves the caller's 7 in place.
        EXPECT_EQ(n, 7u);
    }
}

TEST(SettingsStore, ReadOnlyFolderCannotBeOpened)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    TempDir dir;
    ScopedConfigHome home(dir.Path());
    ASSERT_TRUE(CSettingsKey::Open("Software\\A\\B", true));
    ::chmod((dir.Path() + "/A/B").c_str(), 0500);
    EXPECT_FALSE(CSettingsKey::Open("Software\\A\\B", false).has_value());
}

TEST(SettingsStore, AKeyThatMayOnlyBeReadOpensForReadingAndItsWritesFail)
{
    TempDir dir;
    ScopedConfigHome home(dir.Path());
    auto key = CSettingsKey::Open("Software\\A\\B", true);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->WriteText("v", "kept"));

    // The check runs as a user whom permissions bind, and each nonzero return names the step that
    // went wrong, with 0 meaning every step held.
    const int result = WithoutWriteRights(dir.Path(), key->Folder(), [] {
        const std::string probe = CSettingsKey::FolderOf("Software\\A\\B") + "/probe";
        if (::open(probe.c_str(), O_WRONLY | O_CREAT, 0600) >= 0)
            return 2;  // writing is still allowed: the check would prove nothing
        if (CSettingsKey::Open("Software\\A\\B", false))
            return 3;  // the key for reading and writing needs the right to write
        auto reader = CSettingsKey::OpenForReading("Software\\A\\B");
        std::string text;
        if (!reader || reader->Writable() || !reader->ReadText("v", text) || text != "kept")
            return 4;
        return reader->WriteText("v", "changed") ? 5 : 0;
    });
    EXPECT_EQ(result, 0);
    std::string text;
    // Read through the writable handle outside the check, the value must still be the one written
    // before.
    ASSERT_TRUE(key->ReadText("v", text));
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(CSettingsKey::OpenForReading("Software\\A\\Absent").has_value());
}
