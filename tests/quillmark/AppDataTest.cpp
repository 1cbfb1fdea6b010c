/*
 * Tests the process-wide g_appData. Three functions are covered: FreeDocumentData,
 * InitDocumentData and BuildRecordsFromBuiltinRows. The tests check how they make and drop the
 * per-project site records from the built-in tables, which fields survive a free, and the defaults
 * a new project gets. The fixture releases everything before and after each test, because the data
 * outlives every test in the process. WebsiteTexts lists the seventeen text fields with their
 * widths, so the fill and check loops treat them all alike. ExpectBuiltinRecords compares each
 * record byte for byte with its table row and by address. This shows that every record is a
 * separate copy.
 */
#include "quillmark/core/AppData.h"
#include "core/TextUtil.h"
#include "platform/ManualResetEvent.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// The seventeen website texts, with their widths.
struct WebsiteText {
    // The field's member name, used both as part of its fill value and in failure messages.
    const char* key;
    // Points straight into g_appData's fixed char array, so writes through it change the global.
    char* text;
    // The array's full size from sizeof, given to CopyField as the limit.
    size_t width;
};

// The fields are fixed arrays inside the global, so these pointers stay valid across Free and
// Init, which change only their contents.
std::vector<WebsiteText> WebsiteTexts()
{
    CAppData& d = g_appData;
    return {
        {"m_szurl", d.m_szurl, sizeof d.m_szurl},
        {"m_email", d.m_email, sizeof d.m_email},
        {"m_firstname", d.m_firstname, sizeof d.m_firstname},
        {"m_lastname", d.m_lastname, sizeof d.m_lastname},
        {"m_shortdescript", d.m_shortdescript, sizeof d.m_shortdescript},
        {"m_longdescript", d.m_longdescript, sizeof d.m_longdescript},
        {"m_title", d.m_title, sizeof d.m_title},
        {"m_password", d.m_password, sizeof d.m_password},
        {"m_user", d.m_user, sizeof d.m_user},
        {"m_keyword", d.m_keyword, sizeof d.m_keyword},
        {"m_country", d.m_country, sizeof d.m_country},
        {"m_category", d.m_category, sizeof d.m_category},
        {"m_telephone", d.m_telephone, sizeof d.m_telephone},
        {"m_category_addon1", d.m_category_addon1, sizeof d.m_category_addon1},
        {"m_address", d.m_address, sizeof d.m_address},
        {"m_zip", d.m_zip, sizeof d.m_zip},
        {"m_city", d.m_city, sizeof d.m_city},
    };
}

// Each field gets "value of " plus its own key, so a check can tell one field's text from
// another's.
void FillWebsiteTexts()
{
    // CopyField is given the field's width so a long value stays within the array.
    for (const WebsiteText& t : WebsiteTexts())
        CopyField(t.text, t.width, std::string("value of ") + t.key);
    // The host is not in WebsiteTexts. It is set on its own so
    // InitEmptiesTheWebsiteTextsButNotTheHost can show Init leaves it.
    CopyField(g_appData.m_szHost, "www.example.org");
}

// Made on the heap and handed to m_arrLinks. The tests then expect FreeDocumentData to empty that
// array.
LINKINFO* NewLink(const char* address)
{
    // The parentheses value-initialize the record, so fields other than the link start zeroed.
    LINKINFO* link = new LINKINFO();
    CopyField(link->m_szlink, address);
    return link;
}

// Every test starts from and leaves behind a program without project records, as at start-up.
class AppDataTest : public ::testing::Test {
protected:
    // Starts from no project records, whatever an earlier test left in the global.
    void SetUp() override { ReleaseAll(); }
    // Leaves no records behind for the next test in the same process.
    void TearDown() override { ReleaseAll(); }

    static void ReleaseAll()
    {
        // FreeDocumentData leaves the pay-per-click records in place (see
        // FreeKeepsWebsiteTextsAndPayPerClickRecords), so they are released by hand after it.
        FreeDocumentData();
        for (PPCENGINE* record : g_appData.m_arrPPCEngines)
            std::free(record);
        // Clearing after freeing keeps no dangling pointers in the array.
        g_appData.m_arrPPCEngines.clear();
    }

    // The record arrays hold one separate copy of every built-in row, in table order.
    static void ExpectBuiltinRecords()
    {
        const CAppData& d = g_appData;
        // 339 and 29 are the sizes of the two built-in tables that the records are copied from.
        ASSERT_EQ(d.m_arrEngines.size(), 339u);
        ASSERT_EQ(d.m_arrPPCEngines.size(), 29u);
        std::set<const void*> distinct;
        for (size_t i = 0; i < d.m_arrEngines.size(); ++i) {
            ASSERT_NE(d.m_arrEngines[i], nullptr);
            // A record at the table row's own address would be an alias, not a copy.
            EXPECT_NE(d.m_arrEngines[i], &g_builtinEngines[i]);
            // Comparing every byte, padding included, shows a record starts exactly as its row,
            // with no state carried in.
            EXPECT_EQ(std::memcmp(d.m_arrEngines[i], &g_builtinEngines[i], sizeof(SEARCHENGINE)), 0) << "site " << i;
            distinct.insert(d.m_arrEngines[i]);
        }
        for (size_t i = 0; i < d.m_arrPPCEngines.size(); ++i) {
            ASSERT_NE(d.m_arrPPCEngines[i], nullptr);
            EXPECT_EQ(std::memcmp(d.m_arrPPCEngines[i], &g_builtinPPCEngines[i], sizeof(PPCENGINE)), 0) << "ppc " << i;
            distinct.insert(d.m_arrPPCEngines[i]);
        }
        // 368 distinct addresses across both arrays means no two records, of either kind, share
        // memory.
        EXPECT_EQ(distinct.size(), 339u + 29u);
    }
};

}  // namespace

TEST_F(AppDataTest, RepeatedNewAndOpenKeepExactlyTheBuiltinRecords)
{
    // Cycles 0 and 2 take the New path and cycles 1 and 3 the Open path. Each path so runs twice
    // after a Free of records that were marked, which catches leftover or doubled records.
    for (int cycle = 0; cycle < 4; ++cycle) {
        // Work done on the previous project: states written, links found.
        for (SEARCHENGINE* site : g_appData.m_arrEngines) {
            // Marks every record so a rebuilt record that kept old state would fail the byte
            // compare.
            CopyField(site->szstate, "Submit-OK");
            site->rank = 9;
        }
        g_appData.m_arrLinks.push_back(NewLink("http://www.example.org/links.html"));

        // Must empty both the site records and the found links before a rebuild.
        FreeDocumentData();
        EXPECT_TRUE(g_appData.m_arrEngines.empty());
        EXPECT_TRUE(g_appData.m_arrLinks.empty());
        // cycle % 2 chooses the path: 0 gives Init, 1 gives the bare rebuild.
        if (cycle % 2 == 0) {
            InitDocumentData();  // New
        } else {
            BuildRecordsFromBuiltinRows(g_appData);  // Open, before the saved states are laid over
        }
        ExpectBuiltinRecords();
        EXPECT_TRUE(g_appData.m_arrLinks.empty());
    }
}

TEST_F(AppDataTest, NewSitesHaveNoStateAndTheirBuiltinRank)
{
    // The first Init gives records to dirty; the second, after Free, must give clean ones.
    InitDocumentData();
    for (SEARCHENGINE* site : g_appData.m_arrEngines) {
        CopyField(site->szstate, "Submit-Error");
        CopyField(site->szerrormsg, "Time out!");
        site->rank = 0;
        // Dirties every per-run field that a new project must clear.
        site->hnotify = 7;
    }
    FreeDocumentData();
    InitDocumentData();
    ASSERT_EQ(g_appData.m_arrEngines.size(), 339u);
    for (size_t i = 0; i < g_appData.m_arrEngines.size(); ++i) {
        const SEARCHENGINE* site = g_appData.m_arrEngines[i];
        EXPECT_EQ(site->szstate[0], '\0') << site->szname;
        EXPECT_EQ(site->szerrormsg[0], '\0') << site->szname;
        EXPECT_EQ(site->hnotify, 0u) << site->szname;
        // Rank was set to 0 above, so equality with the table shows rank comes from the row and
        // not from the old record.
        EXPECT_EQ(site->rank, g_builtinEngines[i].rank) << site->szname;
    }
}

TEST_F(AppDataTest, TheTwoTechnoratiRecordsAreSeparate)
{
    InitDocumentData();
    std::vector<size_t> technorati;
    // Finds records by name; two built-in rows share this name.
    for (size_t i = 0; i < g_appData.m_arrEngines.size(); ++i) {
        if (std::strcmp(g_appData.m_arrEngines[i]->szname, "Technorati") == 0)
            technorati.push_back(i);
    }
    // Exactly two rows carry the name; the test needs both.
    ASSERT_EQ(technorati.size(), 2u);
    SEARCHENGINE* first = g_appData.m_arrEngines[technorati[0]];
    SEARCHENGINE* second = g_appData.m_arrEngines[technorati[1]];
    EXPECT_NE(first, second);
    CopyField(first->szstate, "Submit-OK");
    CopyField(first->szerrormsg, "Submit-OK");
    // Changes only the first record.
    first->rank = first->rank + 1;
    // The second still equals its row byte for byte, so the two records hold no shared storage.
    EXPECT_EQ(std::memcmp(second, &g_builtinEngines[technorati[1]], sizeof(SEARCHENGINE)), 0);
}

TEST_F(AppDataTest, FreeKeepsWebsiteTextsAndPayPerClickRecords)
{
    InitDocumentData();
    FillWebsiteTexts();
    // Keeps the pointers themselves, not copies of the records.
    const std::vector<PPCENGINE*> ppc = g_appData.m_arrPPCEngines;
    FreeDocumentData();
    for (const WebsiteText& t : WebsiteTexts())
        EXPECT_EQ(std::string(t.text), std::string("value of ") + t.key) << t.key;
    // The same pointers in the same order mean Free neither released nor rebuilt the pay-per-click
    // records.
    EXPECT_EQ(g_appData.m_arrPPCEngines, ppc);
}

TEST_F(AppDataTest, InitEmptiesTheWebsiteTextsButNotTheHost)
{
    FillWebsiteTexts();
    InitDocumentData();
    // Init empties the first character of each of the seventeen texts.
    for (const WebsiteText& t : WebsiteTexts())
        EXPECT_EQ(t.text[0], '\0') << t.key;
    // The host belongs to the details dialog and the project loader, which set it afterwards.
    EXPECT_STREQ(g_appData.m_szHost, "www.example.org");
}

TEST_F(AppDataTest, NewProjectResetsSiteListWidthsOnly)
{
    // Distinct values, 500+i and 700+i, make a reset or a swap between the two width arrays show.
    for (int i = 0; i < kColumnWidthCount; ++i) {
        g_appData.m_column_width[i] = 500 + i;
        g_appData.linkme_column_width[i] = 700 + i;
    }
    InitDocumentData();
    // The site list's widths for a new project, one per column.
    const int32_t siteDefaults[kColumnWidthCount] = {88,  88,  48,  48,  80,  100, 100, 100, 100, 100, 100,
                                                     100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100,
                                                     100, 100, 100, 100, 100, 100, 100, 100, 100, 100};
    for (int i = 0; i < kColumnWidthCount; ++i) {
        EXPECT_EQ(g_appData.m_column_width[i], siteDefaults[i]) << "site column " << i;
        // The link list's widths must keep the values set above; Init does not reset them.
        EXPECT_EQ(g_appData.linkme_column_width[i], 700 + i) << "link column " << i;
    }
}

TEST_F(AppDataTest, DefaultLinkListWidths)
{
    // The link list's default widths. A zero entry appears to hide its column, though this test
    // checks only the values.
    const int32_t expected[kColumnWidthCount] = {330, 0,   40,  0,   0,   0,   0,   0,   0,   0,   0,
                                                 0,   120, 120, 120, 100, 100, 100, 100, 100, 100, 100,
                                                 100, 100, 100, 100, 100, 100, 100, 100, 100, 100};
    for (int i = 0; i < kColumnWidthCount; ++i)
        EXPECT_EQ(kDefaultLinkColumnWidths[i], expected[i]) << "link column " << i;
}

TEST_F(AppDataTest, StateTexts)
{
    // A placeholder value proves InitStateTexts overwrites the texts rather than only filling
    // empty ones.
    g_appData.m_strSubmitOK = "x";
    InitStateTexts();
    EXPECT_EQ(g_appData.m_strSubmitOK, "Submit-OK");
    EXPECT_EQ(g_appData.m_strSubmitError, "Submit-Error");
    EXPECT_EQ(g_appData.m_strUnSubmit, "Un-Submit");
    EXPECT_EQ(g_appData.m_strAlreadySubmitted, "Already Submited!");
}

TEST_F(AppDataTest, StopEventStartsUnsignalled)
{
    // At start the stop event is clear and no jobs are counted as running.
    EXPECT_FALSE(g_eventStop.IsSet());
    EXPECT_EQ(g_appData.m_nRunningJobs, 0);
}
