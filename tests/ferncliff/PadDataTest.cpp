/*
 * Tests the project description CPadData. It checks the table of 39 text fields with their keys
 * and widths, and that a new project copies each built-in site row into a block of its own. It
 * also checks that clearing empties every text and frees the records, and that copies are cut at
 * the field width without splitting a UTF-8 character. The remaining tests cover the submit state
 * texts and the category and keyword lists built from the description.
 */
#include "ferncliff/core/PadData.h"
#include "core/TextUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

namespace {

// Each test works on its own description, so that none depends on what another left in g_padData.
class PadDataTest : public ::testing::Test {
protected:
    // Clearing after every test frees any site records that InitDocumentData allocated into this
    // description.
    void TearDown() override { ClearProjectData(data); }

    // Puts "value of <key>" into each text, for example "value of m_title", so that a later clear
    // or init can be seen to empty all of them.
    void FillEveryText()
    {
        for (const PadTextField& field : PadTextFields(data))
            CopyField(field.text, field.width, std::string("value of ") + field.key);
    }

    CPadData data;
};

size_t SiteCount()
{
    size_t n = 0;
    // The built-in table ends at the first row whose name is empty, so the count excludes that
    // row.
    while (g_builtinPadSites[n].szname[0] != '\0')
        ++n;
    return n;
}

}  // namespace

TEST_F(PadDataTest, TextFieldsAreTheThirtyNineDescriptionTexts)
{
    // The keys are the members' names, under which a project stores them; widths are the members' own.
    const std::map<std::string, size_t> widths = {
        {"m_szurl", 260},       {"m_email", 260},        {"m_shortdescript", 260},
        {"m_longdescript", 4096}, {"m_title", 260},      {"m_keyword", 1024},
        {"m_regnowid", 260},    {"m_shareitid", 260},    {"m_category", 260},
        {"m_telephone", 128},   {"m_company", 260},      {"m_website", 260},
        {"m_Program_Specific_Category", 260}, {"m_Program_Category_Class", 260}, {"m_category_addon1", 260},
        {"m_category_addon2", 260}, {"m_version", 128},  {"m_screeshot", 260},
        {"m_order", 260},       {"m_firstname", 128},    {"m_lastname", 128},
        {"m_download2", 260},   {"m_size_k", 128},       {"m_size_m", 128},
        {"m_price", 128},       {"m_product", 260},      {"m_icon", 260},
        {"m_os", 512},          {"m_country", 260},      {"m_city", 260},
        {"m_address", 260},     {"m_zip", 260},          {"m_state", 260},
        {"m_salephone", 260},   {"m_supportphone", 260}, {"m_description", 260},
        {"m_username", 260},    {"m_password", 260},     {"m_download", 260},
    };
    std::map<std::string, size_t> found;
    // The set holds text addresses, so two fields sharing storage would leave it smaller than 39.
    std::set<const char*> storage;
    for (const PadTextField& field : PadTextFields(data)) {
        found[field.key] = field.width;
        storage.insert(field.text);
    }
    // Comparing whole maps checks every key and every width at once; a repeated key would collapse
    // and make the maps differ.
    EXPECT_EQ(found, widths);
    EXPECT_EQ(storage.size(), 39u);
    // The table order starts at m_szurl and ends at m_download, index 38.
    EXPECT_EQ(PadTextFields(data)[0].text, data.m_szurl);
    EXPECT_EQ(PadTextFields(data)[38].text, data.m_download);
}

TEST_F(PadDataTest, NewProjectHasEverySiteInTableOrderAndEmptyTexts)
{
    // A filled description with a user file path, cleared and then initialised, shows which values
    // a new project resets and which it keeps.
    FillEveryText();
    CopyField(data.m_szUserFile, "/home/user/last.PAD");
    ClearProjectData(data);
    EXPECT_EQ(InitDocumentData(data), 0);

    ASSERT_EQ(data.m_arrSites.size(), SiteCount());
    // The fixed count of 596 catches any change in the length of the built-in table.
    ASSERT_EQ(data.m_arrSites.size(), 596u);
    for (size_t i = 0; i < data.m_arrSites.size(); ++i) {
        // A copy of its built-in row, in its own block.
        ASSERT_NE(data.m_arrSites[i], &g_builtinPadSites[i]);
        // The comparison is byte for byte over the whole PADSITE, so every field of the row is
        // carried into the copy.
        ASSERT_EQ(std::memcmp(data.m_arrSites[i], &g_builtinPadSites[i], sizeof(PADSITE)), 0) << i;
    }
    // Every description text, including those only an import or a project load fills.
    for (const PadTextField& field : PadTextFields(data))
        EXPECT_EQ(field.text[0], '\0') << field.key;
    // The project file's path is a setting, not part of the description.
    EXPECT_STREQ(data.m_szUserFile, "/home/user/last.PAD");
    // Default widths of the four list columns.
    const int32_t widths[kPadColumnWidthCount] = {118, 88, 48, 80};
    for (int i = 0; i < kPadColumnWidthCount; ++i)
        EXPECT_EQ(data.m_column_width[i], widths[i]) << i;
}

TEST_F(PadDataTest, RecordsAreTheProjectsOwn)
{
    InitDocumentData(data);
    // Changing the project's first record must leave built-in row 0 untouched; that holds only
    // because each record is a separate copy.
    CopyField(data.m_arrSites[0]->szstate, "Submit-OK");
    data.m_arrSites[0]->rank = 9;
    EXPECT_EQ(g_builtinPadSites[0].szstate[0], '\0');
    EXPECT_NE(g_builtinPadSites[0].rank, 9);
}

TEST_F(PadDataTest, ClearEmptiesTextsAndFreesRecords)
{
    InitDocumentData(data);
    FillEveryText();
    EXPECT_EQ(ClearProjectData(data), 0);
    EXPECT_TRUE(data.m_arrSites.empty());
    for (const PadTextField& field : PadTextFields(data))
        EXPECT_EQ(field.text[0], '\0') << field.key;

    // On an empty site array it only empties the texts.
    FillEveryText();
    EXPECT_EQ(ClearProjectData(data), 0);
    EXPECT_TRUE(data.m_arrSites.empty());
    EXPECT_EQ(data.m_os[0], '\0');
}

TEST_F(PadDataTest, LongValuesAreCutAtTheFieldWidth)
{
    // 5000 bytes is more than the widest field, m_longdescript at 4096, so every field is cut.
    const std::string longText(5000, 'x');
    for (const PadTextField& field : PadTextFields(data)) {
        CopyField(field.text, field.width, longText);
        // One byte of each field is kept for the terminator, so m_longdescript holds 4095 'x' and
        // m_telephone holds 127.
        EXPECT_EQ(std::strlen(field.text), field.width - 1) << field.key;
    }
    // A cut never splits a character: "é" is two bytes.
    std::string accented(258, 'a');
    // 258 'a' plus the two bytes of "é" make 260 bytes, but m_title has room for only 259, so the
    // whole "é" is dropped and 258 bytes remain.
    accented += "\xC3\xA9";
    CopyField(data.m_title, accented);
    EXPECT_EQ(std::string(data.m_title), std::string(258, 'a'));
}

TEST_F(PadDataTest, StateTextsAreExact)
{
    // The spelling "Submited" is part of the exact text, and the engine tests compare site
    // messages against these strings.
    InitStateTexts(data);
    EXPECT_EQ(data.m_strSubmitOK, "Submit-OK");
    EXPECT_EQ(data.m_strSubmitError, "Submit-Error");
    EXPECT_EQ(data.m_strUnSubmit, "Un-Submit");
    EXPECT_EQ(data.m_strAlreadySubmitted, "Already Submited!");
}

TEST_F(PadDataTest, WordListsComeFromCategoryClassAddonAndKeywords)
{
    CopyField(data.m_Program_Category_Class, "Utilities::Backup");
    CopyField(data.m_category_addon1, "System Utilities / Backup Tools");
    CopyField(data.m_category, "Games");  // not a source of category words here
    CopyField(data.m_keyword, "backup, sync and archive");
    // "Utilities::Backup" gives Utilities and Backup; the addon adds System and Tools, while its
    // repeated Utilities and Backup are not added again and "/" is not a word. Among the keywords,
    // "and" does not appear in the result.
    BuildPadKeywordLists(data);
    EXPECT_EQ(data.m_arrCategoryWords, (std::vector<std::string>{"Utilities", "Backup", "System", "Tools"}));
    EXPECT_EQ(data.m_arrKeywords, (std::vector<std::string>{"backup", "sync", "archive"}));
}
