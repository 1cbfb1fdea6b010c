/*
 * Checks the round trip of a project through its saved form: a property list of named items,
 * enciphered with RC4 under the key from CipherKeyText. The fixture builds a fresh project in
 * SetUp and routes message boxes into g_messages, so each test can check both the loaded data and
 * what the user would have been told. Helpers build or read the saved bytes directly, which lets
 * tests write hand-made, damaged or foreign files and look inside saved ones. The last tests cover
 * writing project files to disk and keeping settings in a settings store, including writes that
 * cannot go through.
 */
#include "ferncliff/core/PadData.h"
#include "ferncliff/core/PadProjectFile.h"
#include "ferncliff/core/PadSettings.h"
#include "core/ColumnWidths.h"
#include "core/MessageBox.h"
#include "core/ProjectOpen.h"
#include "core/PropInternal.h"
#include "core/PropList.h"
#include "core/Rc4.h"
#include "core/TextUtil.h"
#include "platform/AtomicFile.h"
#include "platform/SettingsStore.h"
#include "tests/platform/TempDir.h"
#include "tests/platform/UnwritableTargets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Texts passed to the message sink since the last SetUp, in order.
std::vector<std::string> g_messages;

// Each test works on its own project data; message boxes are recorded.
class PadProjectFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_messages.clear();
        SetMessageSink([](const std::string&, const std::string& text) { g_messages.push_back(text); });
        // InitDocumentData builds the full site list, and ClearProjectData in TearDown releases
        // it.
        InitDocumentData(data);
    }
    void TearDown() override
    {
        ClearProjectData(data);
        SetMessageSink(nullptr);
    }

    // SaveProjectData hands back a buffer the caller must release with PropBufferFree, so the
    // bytes are copied into a vector first.
    std::vector<unsigned char> Save()
    {
        unsigned char* buffer = nullptr;
        int length = 0;
        EXPECT_EQ(SaveProjectData(data, &buffer, &length), 0);
        std::vector<unsigned char> out(buffer, buffer + length);
        PropBufferFree(buffer);
        return out;
    }

    // Takes the bytes by value so a test can pass a temporary. It returns LoadProjectData's code:
    // 0 on success and -1 for a rejected file.
    int Load(std::vector<unsigned char> bytes) { return LoadProjectData(data, bytes.data(), static_cast<int>(bytes.size())); }

    // A linear search over every record for an exact name match; returns null when no site has
    // that name.
    PADSITE* Site(const char* name)
    {
        for (PADSITE* site : data.m_arrSites)
            if (std::strcmp(site->szname, name) == 0)
                return site;
        return nullptr;
    }

    CPadData data;
};

// RC4 is its own inverse, so this one call enciphers plain bytes and deciphers enciphered ones.
// Only the first 8 bytes of the key are used.
std::vector<unsigned char> CipherWith(const char* key, std::vector<unsigned char> bytes)
{
    RC4STATE state;
    RC4SetKey(reinterpret_cast<const unsigned char*>(key), 8, &state);
    RC4Crypt(bytes.data(), static_cast<int>(bytes.size()), &state);
    return bytes;
}

// Takes ownership of doc and frees it, so callers must not use doc afterwards.
std::vector<unsigned char> Serialize(PROPLIST* doc)
{
    unsigned char* buffer = nullptr;
    int length = 0;
    EXPECT_EQ(PropListSerialize(doc, &buffer, &length), 0);
    PropListFree(doc);
    std::vector<unsigned char> out(buffer, buffer + length);
    PropBufferFree(buffer);
    return out;
}

// Builds bytes as a saved file holds them: the serialized list, enciphered with the program's key.
std::vector<unsigned char> Encipher(PROPLIST* doc)
{
    return CipherWith(CipherKeyText(), Serialize(doc));
}

// Returns the parsed list, which the caller must free with PropListFree. A failed parse shows up
// as a test failure.
PROPLIST* Decipher(const std::vector<unsigned char>& bytes)
{
    std::vector<unsigned char> plain = CipherWith(CipherKeyText(), bytes);
    PROPLIST* doc = nullptr;
    EXPECT_EQ(PropListParse(plain.data(), static_cast<int>(plain.size()), &doc), 0);
    return doc;
}

struct SavedRow {
    std::string name;
    std::string state;
};

// A site table as a file may hold it: every cell present, here without the "rank" column's cells.
void AddSiteTable(PROPLIST* doc, const std::vector<SavedRow>& rows)
{
    // Three columns only, so a loaded row has no rank cell, and its rank must come out as 0.
    CPropTable table;
    ASSERT_EQ(table.Create(static_cast<int>(rows.size()), 3), 0);
    for (size_t r = 0; r < rows.size(); ++r) {
        const int row = static_cast<int>(r);
        ASSERT_EQ(table.SetCellText(row, 0, rows[r].name.c_str(), "szname", 0), 0);
        ASSERT_EQ(table.SetCellText(row, 1, rows[r].state.c_str(), "szstate", 0), 0);
        ASSERT_EQ(table.SetCellText(row, 2, "", "szerrormsg", 0), 0);
    }
    // Stored under "m_searchengine", the name a saved site table has.
    ASSERT_EQ(PropListAddTable(doc, table.GetTable(), "m_searchengine"), 0);
}

}  // namespace

TEST_F(PadProjectFileTest, NewProjectSavesFortyThreeItemsInOrder)
{
    // Set so the check below can confirm that both "m_country" items hold the same value.
    CopyField(data.m_country, "Iceland");
    PROPLIST* doc = Decipher(Save());
    ASSERT_NE(doc, nullptr);
    // The expected order of the 43 items. Names are compared exactly, so each must stay as written
    // here; "m_country" occurs twice, at indexes 12 and 27.
    const std::vector<std::string> names = {
        "m_searchengine", "m_searchengine_count", "m_email", "m_firstname", "m_lastname", "m_longdescript",
        "m_shortdescript", "m_szurl", "m_keyword", "m_title", "m_telephone", "m_category", "m_country",
        "m_regnowid", "m_shareitid", "m_company", "m_website", "m_version", "m_screeshot", "m_order",
        "m_download2", "m_size_k", "m_size_m", "m_price", "m_product", "m_icon", "m_os", "m_country", "m_city",
        "m_address", "m_zip", "m_state", "m_salephone", "m_supportphone", "m_Program_Category_Class",
        "m_Program_Specific_Category", "m_category_addon1", "m_category_addon2", "m_username", "m_password",
        "m_download", "m_description", "m_column_width"};
    ASSERT_EQ(doc->count, 43);
    for (int i = 0; i < doc->count; ++i) {
        EXPECT_EQ(doc->items[i].name, names[i]) << i;
        EXPECT_EQ(doc->items[i].flag, 0) << i;
    }
    EXPECT_EQ(doc->items[0].type, PROP_TABLE);
    const auto* table = static_cast<const PROPTABLE*>(doc->items[0].data);
    // 596 rows, one for each site a new project holds, and 4 columns, one more than AddSiteTable
    // writes.
    EXPECT_EQ(table->rows, 596);
    EXPECT_EQ(table->cols, 4);
    EXPECT_EQ(doc->items[1].type, PROP_INT);
    // Both "m_country" items hold the one value.
    EXPECT_EQ(std::string(static_cast<const char*>(doc->items[12].data), doc->items[12].size), "Iceland");
    EXPECT_EQ(std::string(static_cast<const char*>(doc->items[27].data), doc->items[27].size), "Iceland");
    // The last item is the column widths as a 16-byte blob, compared byte for byte with the
    // expected table below.
    EXPECT_EQ(doc->items[42].type, PROP_BLOB);
    ASSERT_EQ(doc->items[42].size, 16);
    const unsigned char widths[16] = {118, 0, 0, 0, 88, 0, 0, 0, 48, 0, 0, 0, 80, 0, 0, 0};
    EXPECT_EQ(std::memcmp(doc->items[42].data, widths, 16), 0);
    PropListFree(doc);
}

TEST_F(PadProjectFileTest, SavedStatesTextsAndWidthsComeBack)
{
    PADSITE* first = data.m_arrSites.front();
    PADSITE* last = data.m_arrSites.back();
    // Only the first site gets a state, a message and a rank. The last site stays untouched, to
    // show that unsubmitted rows load empty.
    CopyField(first->szstate, "Submit-Error");
    CopyField(first->szerrormsg, "Error 404:Object not found!");
    first->rank = 7;
    const std::string firstName = first->szname;
    const std::string lastName = last->szname;
    // Each text field gets a non-ASCII prefix plus its own key, so a field swapped with another,
    // or cut at a multi-byte character, would show.
    for (const PadTextField& field : PadTextFields(data))
        CopyField(field.text, field.width, std::string("é ") + field.key);
    data.m_column_width[2] = 61;
    const std::vector<unsigned char> file = Save();

    ClearProjectData(data);
    InitDocumentData(data);
    // Set to a different value, so the check below proves the width came from the file.
    data.m_column_width[2] = 5;
    ASSERT_EQ(Load(file), 0);
    // A good file produces no message box.
    EXPECT_TRUE(g_messages.empty());
    ASSERT_EQ(data.m_arrSites.size(), 596u);
    EXPECT_STREQ(Site(firstName.c_str())->szstate, "Submit-Error");
    EXPECT_STREQ(Site(firstName.c_str())->szerrormsg, "Error 404:Object not found!");
    EXPECT_EQ(Site(firstName.c_str())->rank, 7);
    EXPECT_STREQ(Site(lastName.c_str())->szstate, "");  // never submitted
    for (const PadTextField& field : PadTextFields(data))
        EXPECT_EQ(field.text, std::string("é ") + field.key);
    EXPECT_EQ(data.m_column_width[2], 61);
}

TEST_F(PadProjectFileTest, MissingItemsAndUnknownSitesAreNoErrors)
{
    // A hand-made file: one known and one unknown site, a count beyond the table, no texts, widths
    // starting with 0; the texts of the open project do not survive into the opened one.
    const std::string known = data.m_arrSites[3]->szname;
    PROPLIST* doc = nullptr;
    PropListCreate(&doc);
    // The unknown site's row is dropped without error; the known site carries a 300-character
    // state.
    AddSiteTable(doc, {{"No Such Download Site", "Submit-OK"}, {known, std::string(300, 'x')}});
    // A count far beyond the table's two rows is accepted, and the site list stays at 596.
    PropListAddInt(doc, 1000000, "m_searchengine_count", 0);
    // With 0 as the first width, all four widths take their defaults below, whereas a 0 alone in
    // the third slot is kept in the damaged-width test.
    const int32_t zeroWidths[4] = {0, 99, 99, 99};
    PropListAddBlob(doc, zeroWidths, sizeof zeroWidths, "m_column_width", 0);
    // Set before loading. The file has no "m_title", so an empty title after Load shows the open
    // project's texts are not carried over.
    CopyField(data.m_title, "Previous");

    ASSERT_EQ(Load(Encipher(doc)), 0);
    EXPECT_TRUE(g_messages.empty());
    EXPECT_EQ(data.m_arrSites.size(), 596u);
    // The state is cut to 127 characters to fit its field, instead of failing the load.
    EXPECT_EQ(std::string(Site(known.c_str())->szstate), std::string(127, 'x'));  // cut to the field
    EXPECT_EQ(Site(known.c_str())->rank, 0);                                       // no rank cell
    EXPECT_STREQ(data.m_title, "");
    const int32_t defaults[4] = {118, 88, 48, 80};
    EXPECT_EQ(std::memcmp(data.m_column_width, defaults, sizeof defaults), 0);
}

// Damage to a width's bytes in a saved project: a width no screen can show (below 0, above 10,000
// pixels) takes its default; 0 (a hidden column), 10,000 and the other widths are kept.
TEST_F(PadProjectFileTest, DamagedWidthsTakeTheirDefaults)
{
    // Four distinct widths make their bytes easy to find in the plain saved document.
    const int32_t saved[kPadColumnWidthCount] = {201, 202, 203, 204};
    std::memcpy(data.m_column_width, saved, sizeof saved);
    // Deciphering the save gives the plain list, where the widths' bytes appear as they are laid
    // out in memory.
    const std::vector<unsigned char> plain = CipherWith(CipherKeyText(), Save());
    const auto* first = reinterpret_cast<const unsigned char*>(saved);
    // Finds the widths blob by searching for those bytes; `widths` is its offset in the plain
    // bytes.
    const auto at = std::search(plain.begin(), plain.end(), first, first + sizeof saved);
    ASSERT_NE(at, plain.end());
    const size_t widths = static_cast<size_t>(at - plain.begin());

    const struct {
        const char* what;
        int32_t stored;
        bool kept;
    } cases[] = {
        {"one flipped byte", 0x7F000000 | 203, false},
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
        // Overwrites only the third width, 2 * 4 bytes into the blob, then enciphers the bytes
        // again before loading.
        std::memcpy(&damaged[widths + 2 * 4], &c.stored, 4);
        ASSERT_EQ(Load(CipherWith(CipherKeyText(), damaged)), 0);
        EXPECT_TRUE(g_messages.empty());
        // Only the third width changes: to the stored value when it is kept, otherwise to its
        // default. The other three keep their saved values.
        const int32_t expected[kPadColumnWidthCount] = {201, 202, c.kept ? c.stored : kDefaultPadColumnWidths[2], 204};
        EXPECT_EQ(std::vector<int32_t>(std::begin(data.m_column_width), std::end(data.m_column_width)),
                  std::vector<int32_t>(std::begin(expected), std::end(expected)));
    }
}

TEST_F(PadProjectFileTest, BrokenFilesLeaveTheOpenProjectWhole)
{
    CopyField(data.m_title, "Open Tool");
    CopyField(data.m_arrSites[0]->szstate, "Submit-OK");
    PADSITE* const firstRecord = data.m_arrSites[0];

    // Seeded with 13, so the random bytes, and any failure they cause, are the same on every run.
    std::vector<unsigned char> random(4096);
    std::mt19937 gen(13);
    for (auto& b : random)
        b = static_cast<unsigned char>(gen());
    const std::string padXml =
        "<?xml version=\"1.0\"?><XML_DIZ_INFO><Program_Info><Program_Name>Tool</Program_Name></Program_Info></XML_DIZ_INFO>";
    // Each case is rejected for a different reason: no bytes, noise, a saved list enciphered with
    // a different key, and plain XML that was never enciphered.
    const struct {
        const char* what;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"empty", {}},
        {"random bytes", random},
        {"another key", CipherWith("otherkey", CipherWith(CipherKeyText(), Save()))},
        {"PAD XML file", std::vector<unsigned char>(padXml.begin(), padXml.end())},
    };
    for (const auto& c : cases) {
        g_messages.clear();
        // Load reports -1 and shows exactly one "Data error!" message.
        EXPECT_EQ(Load(c.bytes), -1) << c.what;
        EXPECT_EQ(g_messages, std::vector<std::string>{"Data error!"}) << c.what;
        EXPECT_STREQ(data.m_title, "Open Tool") << c.what;
        ASSERT_EQ(data.m_arrSites.size(), 596u) << c.what;
        // The same record pointer shows the site list was not rebuilt, so a rejected file replaces
        // nothing.
        EXPECT_EQ(data.m_arrSites[0], firstRecord) << c.what;
        EXPECT_STREQ(data.m_arrSites[0]->szstate, "Submit-OK") << c.what;
    }
}

TEST_F(PadProjectFileTest, QuillmarkProjectOpensWithSharedTextsOnly)
{
    // A file with only a site table, a count and two texts, one of which ("m_user") is not in this
    // project's item list.
    PROPLIST* doc = nullptr;
    PropListCreate(&doc);
    AddSiteTable(doc, {{"Google", "Submit-OK"}});
    PropListAddInt(doc, 1, "m_searchengine_count", 0);
    PropListAddText(doc, "http://www.example.test/", "m_szurl", 0);
    PropListAddText(doc, "someone", "m_user", 0);
    // Loads without a message: the shared "m_szurl" text is taken, but the row's "Submit-OK" state
    // is applied to no site.
    ASSERT_EQ(Load(Encipher(doc)), 0);
    EXPECT_TRUE(g_messages.empty());
    EXPECT_STREQ(data.m_szurl, "http://www.example.test/");
    for (PADSITE* site : data.m_arrSites)
        EXPECT_STREQ(site->szstate, "");
}

TEST_F(PadProjectFileTest, FailedFileSaveKeepsThePreviousFile)
{
    TempDir dir;
    const std::string path = dir / "tool.PAD";
    CopyField(data.m_title, "First");
    ASSERT_EQ(SavePadProjectFile(data, path), 0);
    std::vector<unsigned char> before;
    ASSERT_TRUE(ReadWholeFile(path, before));
    CopyField(data.m_title, "Second");
    // The target folder does not exist, so the save fails with -1.
    EXPECT_EQ(SavePadProjectFile(data, dir / "missing/tool.PAD"), -1);

    CopyField(data.m_title, "Other");
    // Opening the first file again yields "First", so the failed save did not touch it.
    EXPECT_EQ(LoadPadProjectFile(data, path), PROJECT_OPENED);
    EXPECT_STREQ(data.m_title, "First");
    bool released = false;
    // A missing file gives PROJECT_UNREADABLE; the callback passed in is not called and no message
    // is shown.
    EXPECT_EQ(LoadPadProjectFile(data, dir / "absent.PAD", [&] { released = true; }), PROJECT_UNREADABLE);
    EXPECT_FALSE(released);
    EXPECT_TRUE(g_messages.empty());
}

TEST(PadSettings, FirstRunWritesDefaultsAndThePathComesBack)
{
    TempDir dir;
    // Points the configuration home at the temporary folder for the test's lifetime, so the
    // settings store writes there.
    ScopedConfigHome home(dir.Path());
    CPadData data;
    // On a first run the load writes default settings, and the user file path starts empty.
    ASSERT_EQ(LoadPadSettings(data, true), 0);
    EXPECT_STREQ(data.m_szUserFile, "");
    const std::string folder = CSettingsKey::FolderOf(kPadSettingsKey);
    EXPECT_EQ(folder, dir.Path() + "/Halvyn/Halvyn");
    std::optional<CSettingsKey> key = CSettingsKey::Open(kPadSettingsKey, false);
    ASSERT_TRUE(key);
    uint32_t size = 0;
    std::vector<unsigned char> stored;
    // The store keeps the settings as a binary "sysdata" value, with its length in "sysdatasize";
    // the two must agree.
    ASSERT_TRUE(key->ReadNumber("sysdatasize", size));
    ASSERT_TRUE(key->ReadBinary("sysdata", stored));
    EXPECT_EQ(size, stored.size());

    CopyField(data.m_szUserFile, "/home/user/tools/é.PAD");
    ASSERT_EQ(SavePadSettings(data), 0);
    CPadData next;
    // A fresh CPadData loads the saved path back, including its non-ASCII character.
    ASSERT_EQ(LoadPadSettings(next, true), 0);
    EXPECT_STREQ(next.m_szUserFile, "/home/user/tools/é.PAD");

    // A stored document that does not parse is kept aside, said so, and new settings are made.
    const unsigned char garbage[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    // Fourteen bytes that are not a settings document, stored with a matching length, so only the
    // parse fails.
    ASSERT_TRUE(key->WriteBinary("sysdata", garbage, sizeof garbage));
    ASSERT_TRUE(key->WriteNumber("sysdatasize", sizeof garbage));
    std::vector<std::string> messages;
    SetMessageSink([&](const std::string&, const std::string& text) { messages.push_back(text); });
    EXPECT_EQ(LoadPadSettings(next, true), 0);
    SetMessageSink(nullptr);
    // The load still returns 0: the unreadable bytes are moved to sysdata.unreadable in the same
    // folder, the user is told once, and default settings take their place.
    EXPECT_STREQ(next.m_szUserFile, "");
    const std::string kept = folder + "/sysdata.unreadable";
    EXPECT_EQ(messages, std::vector<std::string>{"The settings could not be read. They were kept as " + kept +
                                                 ", and new settings were made."});
    std::vector<unsigned char> keptBytes;
    ASSERT_TRUE(ReadWholeFile(kept, keptBytes));
    EXPECT_EQ(keptBytes, std::vector<unsigned char>(std::begin(garbage), std::end(garbage)));
    ASSERT_TRUE(key->ReadBinary("sysdata", stored));
    // The rewritten defaults are the same size as the first run's.
    EXPECT_EQ(stored.size(), size);
}

// Ferncliff's settings save goes through the same store: a value or length that takes no write shows
// the program's message once and touches nothing.
TEST(PadSettings, AValueThatTakesNoWriteIsReportedOnceAndNothingIsTouched)
{
    TempDir dir;
    ScopedConfigHome home(dir.Path());
    std::vector<std::string> messages;
    SetMessageSink([&](const std::string&, const std::string& text) { messages.push_back(text); });
    const std::string folder = CSettingsKey::FolderOf(kPadSettingsKey);
    const struct {
        const char* value;
        const char* kind;
    } cases[] = {{"sysdata", "a link to a named pipe"}, {"sysdatasize", "a loop of two links"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value) + ": " + c.kind);
        // Each case starts from an empty folder and a good saved state.
        std::filesystem::remove_all(folder);
        CPadData data;
        ASSERT_EQ(LoadPadSettings(data, true), 0);
        CopyField(data.m_szUserFile, "/tools/old.PAD");
        ASSERT_EQ(SavePadSettings(data), 0);
        std::filesystem::remove(folder + "/" + c.value);
        ASSERT_EQ(UnwritableKindNamed(c.kind).make(folder + "/" + c.value), "");
        // Taken before the failing save and compared after it, to show that no file in the folder
        // changed.
        const auto before = FolderSnapshot(folder);
        messages.clear();
        CopyField(data.m_szUserFile, "/tools/new.PAD");
        EXPECT_EQ(SavePadSettings(data), -1);
        // Exactly one message, with the program's own text.
        EXPECT_EQ(messages, std::vector<std::string>{"Write reg error,maybe you have not enough rights!"});
        EXPECT_EQ(FolderSnapshot(folder), before);
    }
    SetMessageSink(nullptr);
}
