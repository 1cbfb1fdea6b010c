/*
 * Runs LoadSettings and SaveSettings against a settings key under a temporary configuration home,
 * where the value "sysdata" holds the enciphered property-list document and "sysdatasize" its
 * stated length. The fixture collects every message through SetMessageSink. It also resets the
 * user file and every column width to 1, so a test can tell restored values from leftovers.
 * StoredDocument deciphers the stored value with the suite RC4 key and parses it, so tests can
 * look at the items. Tests corrupt, resize or replace the stored value, or fail allocations and
 * writes. They then check the return code, the messages, what is kept aside as ".unreadable" and
 * what stays untouched.
 */
#include "quillmark/core/Settings.h"
#include "quillmark/core/AppData.h"
#include "core/ColumnWidths.h"
#include "core/MessageBox.h"
#include "core/PropInternal.h"
#include "core/PropList.h"
#include "core/Rc4.h"
#include "core/SettingsDocument.h"
#include "core/TextUtil.h"
#include "tests/platform/TempDir.h"
#include "tests/platform/UnwritableTargets.h"
#include "platform/AtomicFile.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every key written during a test lands under m_dir, which is removed with the fixture.
        m_home = std::make_unique<ScopedConfigHome>(m_dir.Path());
        // The title is dropped and only the message text is kept. TearDown restores the previous
        // sink, so later tests are not affected.
        m_previousSink = SetMessageSink([this](const std::string&, const std::string& text) { messages.push_back(text); });
        g_appData.m_szUserFile[0] = '\0';
        // 1 is not a default width, so DefaultWidths fails unless a load really wrote the
        // defaults.
        std::fill(std::begin(g_appData.m_column_width), std::end(g_appData.m_column_width), 1);
        std::fill(std::begin(g_appData.linkme_column_width), std::end(g_appData.linkme_column_width), 1);
    }
    void TearDown() override { SetMessageSink(m_previousSink); }

    // The folder that holds the key's values as files; tests read and replace "sysdata" there
    // directly.
    std::string KeyFolder() const { return m_dir / "Corvessa/Quillmark"; }

    // Uses EXPECT rather than ASSERT because the function returns a value. A missing key or value
    // yields an empty vector, which fails the caller's own checks.
    std::vector<unsigned char> StoredBytes() const
    {
        auto key = CSettingsKey::Open("Software\\Corvessa\\Quillmark", false);
        std::vector<unsigned char> bytes;
        EXPECT_TRUE(key && key->ReadBinary("sysdata", bytes));
        return bytes;
    }

    // Deciphers a copy with a fresh state keyed by RC4SetSuiteKey and parses it. The result is
    // null if parsing fails; otherwise the caller frees it with PropListFree.
    PROPLIST* StoredDocument() const
    {
        std::vector<unsigned char> bytes = StoredBytes();
        RC4STATE state;
        RC4SetSuiteKey(&state);
        RC4Crypt(bytes.data(), static_cast<int>(bytes.size()), &state);
        PROPLIST* doc = nullptr;
        PropListParse(bytes.data(), static_cast<int>(bytes.size()), &doc);
        return doc;
    }

    // Writes the value and its stated size separately, so a test can make them disagree.
    void Store(const std::vector<unsigned char>& bytes, uint32_t size)
    {
        auto key = CSettingsKey::Open("Software\\Corvessa\\Quillmark", true);
        ASSERT_TRUE(key);
        ASSERT_TRUE(key->WriteBinary("sysdata", bytes.data(), bytes.size()));
        ASSERT_TRUE(key->WriteNumber("sysdatasize", size));
    }

    TempDir m_dir;
    std::unique_ptr<ScopedConfigHome> m_home;
    std::vector<std::string> messages;

private:
    MessageSink m_previousSink;
};

bool DefaultWidths()
{
    return std::equal(std::begin(g_appData.m_column_width), std::end(g_appData.m_column_width), kDefaultSiteColumnWidths) &&
           std::equal(std::begin(g_appData.linkme_column_width), std::end(g_appData.linkme_column_width),
                      kDefaultLinkColumnWidths);
}

}  // namespace

TEST_F(SettingsTest, FirstRunWritesTheSixtyByteDefaultDocument)
{
    ASSERT_EQ(LoadSettings(true), 0);
    std::vector<unsigned char> stored = StoredBytes();
    EXPECT_EQ(stored.size(), 60u);
    uint32_t size = 0;
    ASSERT_TRUE(CSettingsKey::Open("Software\\Corvessa\\Quillmark", false)->ReadNumber("sysdatasize", size));
    EXPECT_EQ(size, 60u);
    // Stored enciphered: the item names are not readable in the value.
    EXPECT_EQ(std::search(stored.begin(), stored.end(), std::begin("qmkuserfile"), std::end("qmkuserfile") - 1), stored.end());

    PROPLIST* doc = StoredDocument();
    ASSERT_NE(doc, nullptr);
    // The default document has two items: an empty user file and "database_type".
    ASSERT_EQ(doc->count, 2);
    EXPECT_STREQ(doc->items[0].name, "qmkuserfile");
    EXPECT_EQ(doc->items[0].size, 0);
    EXPECT_STREQ(doc->items[1].name, "database_type");
    PropListFree(doc);

    EXPECT_STREQ(g_appData.m_szUserFile, "");
    EXPECT_TRUE(DefaultWidths());
    EXPECT_EQ(g_appData.m_strAlreadySubmitted, "Already Submited!");
    EXPECT_TRUE(messages.empty());
}

TEST_F(SettingsTest, SavedPathAndWidthsComeBackAtTheNextStart)
{
    ASSERT_EQ(LoadSettings(true), 0);
    CopyField(g_appData.m_szUserFile, "/home/u/sites/shop.qmk");
    g_appData.m_column_width[0] = 123;
    g_appData.linkme_column_width[5] = 77;
    ASSERT_EQ(SaveSettings(), 0);

    // Clears the values in memory so that only the load can bring them back.
    g_appData.m_szUserFile[0] = '\0';
    g_appData.m_column_width[0] = 1;
    g_appData.linkme_column_width[5] = 1;
    ASSERT_EQ(LoadSettings(true), 0);
    EXPECT_STREQ(g_appData.m_szUserFile, "/home/u/sites/shop.qmk");
    EXPECT_EQ(g_appData.m_column_width[0], 123);
    EXPECT_EQ(g_appData.linkme_column_width[5], 77);

    PROPLIST* doc = StoredDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->count, 3);  // the first save drops "database_type"
    EXPECT_STREQ(doc->items[2].name, "m_column_width");
    EXPECT_EQ(doc->items[2].size, 128);
    PropListFree(doc);
}

TEST_F(SettingsTest, MismatchedSizesAreReplacedByTheDefaultDocument)
{
    ASSERT_EQ(LoadSettings(true), 0);
    CopyField(g_appData.m_szUserFile, "/p.qmk");
    ASSERT_EQ(SaveSettings(), 0);
    std::vector<unsigned char> saved = StoredBytes();

    struct Case {
        const char* what;
        uint32_t size;
    } cases[] = {{"size 0", 0}, {"value longer than its size", static_cast<uint32_t>(saved.size() - 1)}};
    for (const Case& c : cases) {
        Store(saved, c.size);
        CopyField(g_appData.m_szUserFile, "stale");
        ASSERT_EQ(LoadSettings(true), 0) << c.what;
        // A mismatch makes LoadSettings store the 60-byte default document and clear the user
        // file, here from "stale".
        EXPECT_EQ(StoredBytes().size(), 60u) << c.what;
        EXPECT_STREQ(g_appData.m_szUserFile, "") << c.what;
        // What was stored is kept beside, not overwritten.
        const std::string kept = KeyFolder() + "/sysdata.unreadable";
        std::vector<unsigned char> keptBytes;
        ASSERT_TRUE(ReadWholeFile(kept, keptBytes)) << c.what;
        EXPECT_EQ(keptBytes, saved) << c.what;
        // Removing the kept copy makes each case keep its value under the same ".unreadable" name,
        // not a numbered one.
        std::filesystem::remove(kept);
    }
}

TEST_F(SettingsTest, ZeroFirstWidthMeansDefaults)
{
    ASSERT_EQ(LoadSettings(true), 0);
    std::fill(std::begin(g_appData.m_column_width), std::end(g_appData.m_column_width), 55);
    // A first site width of 0 makes the load restore every site width to its default, though the
    // other 55s are in range.
    g_appData.m_column_width[0] = 0;
    ASSERT_EQ(SaveSettings(), 0);
    ASSERT_EQ(LoadSettings(true), 0);
    EXPECT_TRUE(std::equal(std::begin(g_appData.m_column_width), std::end(g_appData.m_column_width), kDefaultSiteColumnWidths));
}

// Damage to a width's bytes in the stored value: a width no screen can show (below 0, above 10,000
// pixels) takes its default; 0 (a hidden column), 10,000 and the other widths are kept.
TEST_F(SettingsTest, DamagedWidthsTakeTheirDefaults)
{
    ASSERT_EQ(LoadSettings(true), 0);
    for (int i = 0; i < kColumnWidthCount; ++i) {
        // Distinct widths (200+i, 300+i) give each list a byte pattern that offsetOf can find
        // unambiguously in the document.
        g_appData.m_column_width[i] = 200 + i;
        g_appData.linkme_column_width[i] = 300 + i;
    }
    ASSERT_EQ(SaveSettings(), 0);
    std::vector<unsigned char> plain = StoredBytes();
    // The RC4 stream applied twice with the same key gives back the input, so enciphering the
    // stored bytes deciphers them.
    EncipherSettingsBytes(plain.data(), plain.size());  // deciphers
    // Where each list's widths stand in the document.
    auto offsetOf = [&](const int32_t* widths) {
        const auto* first = reinterpret_cast<const unsigned char*>(widths);
        auto at = std::search(plain.begin(), plain.end(), first, first + kColumnWidthCount * 4);
        // 0 stands for "not found". The document's header comes before any item (byte 8 is the
        // items' length), so a real list never starts at 0.
        return at == plain.end() ? size_t(0) : size_t(at - plain.begin());
    };
    const size_t siteWidths = offsetOf(g_appData.m_column_width);
    const size_t linkWidths = offsetOf(g_appData.linkme_column_width);
    ASSERT_NE(siteWidths, 0u);
    ASSERT_NE(linkWidths, 0u);

    const struct {
        const char* what;
        int32_t stored;
        bool kept;
    } cases[] = {
        {"one flipped byte", 0x7F000000 | (200 + 2), false},
        {"the largest", INT32_MAX, false},
        {"just too wide", kMaxStoredColumnWidth + 1, false},
        {"negative", -1, false},
        {"the smallest", INT32_MIN, false},
        {"a hidden column", 0, true},
        {"the widest kept", kMaxStoredColumnWidth, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> damaged = plain;
        // Damages site width 2 and link width 12 in the deciphered bytes, four bytes each.
        std::memcpy(&damaged[siteWidths + 2 * 4], &c.stored, 4);
        std::memcpy(&damaged[linkWidths + 12 * 4], &c.stored, 4);
        EncipherSettingsBytes(damaged.data(), damaged.size());
        // The stated size matches the value, so only the width check can reject the value.
        Store(damaged, static_cast<uint32_t>(damaged.size()));
        ASSERT_EQ(LoadSettings(true), 0);
        EXPECT_EQ(g_appData.m_column_width[2], c.kept ? c.stored : kDefaultSiteColumnWidths[2]);
        EXPECT_EQ(g_appData.linkme_column_width[12], c.kept ? c.stored : kDefaultLinkColumnWidths[12]);
        for (int i = 0; i < kColumnWidthCount; ++i) {
            if (i != 2)
                EXPECT_EQ(g_appData.m_column_width[i], 200 + i) << i;
            if (i != 12)
                EXPECT_EQ(g_appData.linkme_column_width[i], 300 + i) << i;
        }
        // A damaged width takes its default silently, with no message.
        EXPECT_TRUE(messages.empty());
    }
}

TEST_F(SettingsTest, AnUnusableValueIsKeptAsideAndNewSettingsAreMade)
{
    ASSERT_EQ(LoadSettings(true), 0);
    CopyField(g_appData.m_szUserFile, "/sites/shop.qmk");
    ASSERT_EQ(SaveSettings(), 0);
    const std::vector<unsigned char> saved = StoredBytes();
    std::vector<unsigned char> flipped = saved;
    // The stated length of the items is changed by one bit, so the whole document is unusable.
    flipped[8] ^= 0x01;  // the stated length of the items
    const std::string value = KeyFolder() + "/sysdata";

    enum Kind { Bytes, Pipe, Folder };
    const struct Case {
        const char* what;
        Kind kind;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"one byte changed", Bytes, flipped},
        {"no document at all", Bytes, std::vector<unsigned char>(40, 0xAB)},
        {"a named pipe", Pipe, {}},
        {"a folder", Folder, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty key folder, so the kept copy always lands at
        // ".unreadable".
        std::filesystem::remove_all(KeyFolder());
        ASSERT_TRUE(std::filesystem::create_directories(KeyFolder()));
        auto key = CSettingsKey::Open("Software\\Corvessa\\Quillmark", false);
        // The stated size is correct, so it is the value itself (bytes, a pipe or a folder) that
        // cannot be used.
        ASSERT_TRUE(key && key->WriteNumber("sysdatasize", static_cast<uint32_t>(saved.size())));
        if (c.kind == Bytes)
            ASSERT_TRUE(key->WriteBinary("sysdata", c.bytes.data(), c.bytes.size()));
        else if (c.kind == Pipe)
            ASSERT_EQ(::mkfifo(value.c_str(), 0600), 0);
        else
            ASSERT_TRUE(std::filesystem::create_directory(value));
        messages.clear();
        CopyField(g_appData.m_szUserFile, "stale");

        ASSERT_EQ(LoadSettings(true), 0);
        EXPECT_STREQ(g_appData.m_szUserFile, "");
        EXPECT_EQ(StoredBytes().size(), 60u);
        const std::string kept = value + ".unreadable";
        // The user is told once, and the message names the path where the old value was kept.
        EXPECT_EQ(messages, std::vector<std::string>{"The settings could not be read. They were kept as " + kept +
                                                     ", and new settings were made."});
        if (c.kind == Bytes) {
            std::vector<unsigned char> keptBytes;
            ASSERT_TRUE(ReadWholeFile(kept, keptBytes));
            EXPECT_EQ(keptBytes, c.bytes);
        } else {
            // A pipe or folder is moved aside as it is, and keeps its file type.
            EXPECT_EQ(std::filesystem::status(kept).type(),
                      c.kind == Pipe ? std::filesystem::file_type::fifo : std::filesystem::file_type::directory);
        }
    }

    // A second damaged value is kept beside the first, which stays as it was.
    Store(std::vector<unsigned char>(40, 0xCD), 40);
    messages.clear();
    ASSERT_EQ(LoadSettings(true), 0);
    EXPECT_EQ(messages, std::vector<std::string>{"The settings could not be read. They were kept as " + value +
                                                 ".unreadable-2, and new settings were made."});
    EXPECT_TRUE(std::filesystem::is_directory(value + ".unreadable"));
    EXPECT_EQ(std::filesystem::file_size(value + ".unreadable-2"), 40u);

    // The new settings are read at the next start without a word.
    messages.clear();
    // The default document written by the previous load now reads without any message.
    ASSERT_EQ(LoadSettings(true), 0);
    EXPECT_TRUE(messages.empty());
}

TEST_F(SettingsTest, AnUnusableValueThatCannotBeMovedAsideEndsTheStart)
{
    Store(std::vector<unsigned char>(40, 0xAB), 40);
    // Runs with the folders made unwritable. A value that cannot be moved aside must make
    // LoadSettings return -5, which the lambda turns into 0.
    const int result = WithoutWriteRights(m_dir.Path(), KeyFolder(), [] { return LoadSettings(true) == -5 ? 0 : 1; });
    EXPECT_EQ(result, 0);
    // Nothing is replaced: the damaged bytes stay where they were.
    EXPECT_EQ(StoredBytes(), std::vector<unsigned char>(40, 0xAB));
    EXPECT_FALSE(std::filesystem::exists(KeyFolder() + "/sysdata.unreadable"));
}

TEST_F(SettingsTest, AStoreThatCannotBeCreatedIsReported)
{
    // The configuration folder is a plain file, so no key folder can be made under it.
    std::string notAFolder = m_dir / "file";
    std::ofstream(notAFolder) << "x";
    // A configuration home that is a plain file, so no key folder can be made under it.
    ScopedConfigHome home(notAFolder);
    // The load fails with -1 and its read message, and the save fails with -1 and its write
    // message, one message each.
    EXPECT_EQ(LoadSettings(true), -1);
    EXPECT_EQ(SaveSettings(), -1);
    EXPECT_EQ(messages, (std::vector<std::string>{"Read reg error,maybe you have not enough rights!",
                                                   "Write reg error,maybe you have not enough rights!"}));
}

TEST_F(SettingsTest, ASaveThatRunsOutOfMemoryKeepsThePreviousValue)
{
    ASSERT_EQ(LoadSettings(true), 0);
    CopyField(g_appData.m_szUserFile, "/old.qmk");
    g_appData.m_column_width[0] = 111;
    ASSERT_EQ(SaveSettings(), 0);
    const std::vector<unsigned char> previous = StoredBytes();

    CopyField(g_appData.m_szUserFile, "/new.qmk");
    g_appData.m_column_width[0] = 222;
    int failures = 0;
    // Fails allocation k of the save, for k = 0, 1, …, until a save gets through. Each failing
    // save must return -1, report once, and leave the stored value as it was.
    for (long k = 0;; ++k) {
        messages.clear();
        PropFailAllocationAfter(k);
        const int rc = SaveSettings();
        // -1 turns allocation failure off again before anything else allocates.
        PropFailAllocationAfter(-1);
        if (rc == 0)
            break;
        ++failures;
        EXPECT_EQ(rc, -1) << "allocation " << k;
        EXPECT_EQ(messages, std::vector<std::string>{"Write reg error,maybe you have not enough rights!"}) << k;
        ASSERT_EQ(StoredBytes(), previous) << "allocation " << k;
        // Bounds the loop in case a save never succeeds.
        ASSERT_LT(k, 100);
    }
    EXPECT_GE(failures, 4);  // the list, each of the three items, the buffer
    // The save that finally got through stored the new path and width.
    ASSERT_EQ(LoadSettings(true), 0);
    EXPECT_STREQ(g_appData.m_szUserFile, "/new.qmk");
    EXPECT_EQ(g_appData.m_column_width[0], 222);
}

TEST_F(SettingsTest, AFirstRunThatRunsOutOfMemoryStoresNothing)
{
    // The same allocation sweep for a first run. The failure code tells whether the default
    // document was ever stored.
    for (long k = 0;; ++k) {
        PropFailAllocationAfter(k);
        const int rc = LoadSettings(true);
        PropFailAllocationAfter(-1);
        if (rc == 0)
            break;
        auto key = CSettingsKey::Open("Software\\Corvessa\\Quillmark", false);
        ASSERT_TRUE(key);
        if (rc == -5) {
            // The default document could not be built: nothing is stored.
            EXPECT_FALSE(std::filesystem::exists(key->ValuePath("sysdata"))) << "allocation " << k;
        } else {
            // It was stored whole, and then reading it back ran out of memory.
            EXPECT_EQ(rc, -7) << "allocation " << k;
            EXPECT_EQ(StoredBytes().size(), 60u) << "allocation " << k;
        }
        ASSERT_LT(k, 100);
    }
    // The sweep ends with the default 60-byte document stored.
    EXPECT_EQ(StoredBytes().size(), 60u);
}

TEST_F(SettingsTest, AHugeSparseValueIsReplacedByTheDefaultDocumentWithoutBeingRead)
{
    // Both a matching and an impossible stated size lead to the same replacement.
    for (uint32_t size : {60u, 0xFFFFFFFFu}) {
        Store({1, 2, 3}, size);
        auto key = CSettingsKey::Open("Software\\Corvessa\\Quillmark", false);
        // off_t(4) << 40 is 4,398,046,511,104 bytes, made sparse by truncate, so reading it whole
        // would not be practical.
        ASSERT_EQ(::truncate(key->ValuePath("sysdata").c_str(), off_t(4) << 40), 0);
        CopyField(g_appData.m_szUserFile, "stale");
        ASSERT_EQ(LoadSettings(true), 0) << size;
        EXPECT_STREQ(g_appData.m_szUserFile, "") << size;
        EXPECT_EQ(StoredBytes().size(), 60u) << size;
    }
}

// A settings save that cannot write the value or its length, whatever stands in its place, shows the
// program's message once and leaves every entry of the key as it was (a value written before its
// length failed goes back).
TEST_F(SettingsTest, AValueThatTakesNoWriteIsReportedOnceAndNothingIsTouched)
{
    // Covers every unwritable kind for each of the two values, starting each time from a fresh key
    // with a saved document.
    for (const char* value : {"sysdata", "sysdatasize"}) {
        for (const UnwritableKind& kind : UnwritableKinds()) {
            SCOPED_TRACE(std::string(value) + ": " + kind.what);
            std::filesystem::remove_all(KeyFolder());
            ASSERT_EQ(LoadSettings(true), 0);
            CopyField(g_appData.m_szUserFile, "/sites/old.qmk");
            ASSERT_EQ(SaveSettings(), 0);
            // The value is removed so that kind.make can put something unwritable in its place.
            std::filesystem::remove(KeyFolder() + "/" + value);
            // A non-empty reason means this kind cannot be made here; the case is reported as
            // skipped rather than failed.
            if (const std::string why = kind.make(KeyFolder() + "/" + value); !why.empty()) {
                std::cout << "[ SKIPPED  ] " << kind.what << ": " << why << "\n";
                continue;
            }
            const auto before = FolderSnapshot(KeyFolder());
            messages.clear();
            CopyField(g_appData.m_szUserFile, "/sites/new.qmk");
            EXPECT_EQ(SaveSettings(), -1);
            EXPECT_EQ(messages, std::vector<std::string>{"Write reg error,maybe you have not enough rights!"});
            // Every entry of the key folder must match its state before the save, including a
            // value written before its length failed.
            EXPECT_EQ(FolderSnapshot(KeyFolder()), before);
        }
    }
}

TEST_F(SettingsTest, SettingsThatMayOnlyBeReadAreRead)
{
    ASSERT_EQ(LoadSettings(true), 0);
    CopyField(g_appData.m_szUserFile, "/sites/shop.qmk");
    g_appData.m_column_width[0] = 99;
    ASSERT_EQ(SaveSettings(), 0);
    g_appData.m_szUserFile[0] = '\0';
    g_appData.m_column_width[0] = 1;

    const auto before = FolderSnapshot(KeyFolder());
    // The lambda reports each failure as its own nonzero code, so the single EXPECT below shows
    // where it stopped.
    const int result = WithoutWriteRights(m_dir.Path(), KeyFolder(), [this, &before] {
        if (::access(CSettingsKey::FolderOf("Software\\Corvessa\\Quillmark").c_str(), W_OK) == 0)
            return 2;  // still writable: the check would prove nothing
        if (LoadSettings(true) != 0)
            return 3;
        if (std::string(g_appData.m_szUserFile) != "/sites/shop.qmk" || g_appData.m_column_width[0] != 99)
            return 4;
        // Writing at exit is what fails, with its message, once, and nothing is touched.
        messages.clear();
        CopyField(g_appData.m_szUserFile, "/sites/other.qmk");
        if (SaveSettings() != -1)
            return 5;
        if (messages != std::vector<std::string>{"Write reg error,maybe you have not enough rights!"})
            return 6;
        // The read-only folder must be exactly as it was before the save was tried.
        return FolderSnapshot(CSettingsKey::FolderOf("Software\\Corvessa\\Quillmark")) == before ? 0 : 7;
    });
    EXPECT_EQ(result, 0);
}
