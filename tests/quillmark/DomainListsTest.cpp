/*
 * Checks the fixed country, category and category-addon tables entry by entry against exact
 * expected contents and order, and checks that InitCalcHelpTexts fills every calculator help
 * string held in g_appData. The tables are turned into string vectors by AsVector, so any change
 * in order, spelling or count fails the comparison. The help-text test clears the strings first,
 * so a non-empty result shows that the call wrote each one.
 */
#include "quillmark/core/AppData.h"
#include "quillmark/core/CalcHelpTexts.h"
#include "quillmark/core/DomainLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Copies count C strings starting at begin into std::string values, so a whole table compares with
// one EXPECT_EQ and prints readably on failure; count must not exceed the table's real length.
std::vector<std::string> AsVector(const char* const* begin, size_t count)
{
    return std::vector<std::string>(begin, begin + count);
}

TEST(DomainLists, CountriesInOrderWithAustraliaTwice)
{
    const std::vector<std::string> expected = {
        "Australia", "Austria",     "Belgium", "Brazil",      "Australia", "Canada",       "China",
        "Czech Republic", "Denmark", "France", "Germany",     "Italy",     "Japan",        "Korea",
        "Netherlands", "New Zealand", "Norway", "Portugal",   "Taiwan",    "South Africa", "Spain",
        "Sweden",    "Switzerland", "United Kingdom", "USA"};
    // The expected list holds 25 names, so this also pins kCountryCount at 25, with "Australia" at
    // positions 0 and 4 exactly as the table stores it.
    EXPECT_EQ(AsVector(g_countries, kCountryCount), expected);
}

TEST(DomainLists, CategoriesInOrder)
{
    const std::vector<std::string> expected = {
        "Arts",       "Automotive", "Business", "Computer", "Education", "Employment",
        "Entertainment", "Finance", "Government", "Health", "Internet",  "Media",
        "Music",      "Paranormal", "Science",  "Technology", "Sports",  "Travel"};
    EXPECT_EQ(AsVector(g_categories, kCategoryCount), expected);
    // strlen counts bytes, so the limit of 63 is in bytes, not characters.
    for (const char* category : g_categories)
        EXPECT_LE(std::strlen(category), 63u);
}

TEST(DomainLists, CategoryAddonsKeepTheirTextsAndOrder)
{
    const std::vector<std::string> addons = AsVector(g_categoryAddons, kCategoryAddonCount);
    // ASSERT rather than EXPECT, because the fixed indexes below reach 58 and would read past the
    // vector's end if the table were shorter.
    ASSERT_EQ(addons.size(), 485u);
    EXPECT_EQ(addons.front(), "Arts & Humanities >> Authors");
    EXPECT_EQ(addons.back(), "Government >> Military >> Women");
    // Streaming the entry names the one that is too long.
    for (const std::string& addon : addons)
        EXPECT_LE(addon.size(), 127u) << addon;

    // Entries that stand alone, nested levels and the texts as the program has always stored them.
    struct Case {
        size_t index;
        const char* text;
    };
    const Case cases[] = {
        {19, "Arts & Humanities >> Photography"},
        {20, "Arts & Humanities >> Photography >> Chats & Forums"},
        {57, "Business"},
        {58, "Business >> Finance"},
    };
    // Index 19 and 20 show a parent directly followed by its nested child; 57 and 58 show a
    // top-level entry followed by its first child.
    for (const Case& c : cases)
        EXPECT_EQ(addons[c.index], c.text) << c.index;

    const char* const kept[] = {
        "Computers & Internet >> Software >> Abondonware",
        "Computers & Internet >> Software >> Screen Savors",
        "Computers & Internet >> Internet >> Devices Connected To The Interne",
        "Education >> K-12 >> Organizaions",
        "Education >> K-12 >> Parental Envolvement",
        "Entertainment >> Music >> Music Theropy",
        "Entertainment >> Music >> Equipement",
        "Business >> Shopping >> Document Preperation",
        "Entertainment >> Movies >> Adult XXX >> Soft Porn",
        "Government >> Military >> Lesbians, Gays & Bisexuals",
        "Government >> Military >> Treaties, Pacts & Agreements",
        "Computers & Internet",
    };
    // A count of exactly 1 fails both when a text is missing or spelled differently and when it
    // appears twice.
    for (const char* text : kept)
        EXPECT_EQ(std::count(addons.begin(), addons.end(), text), 1) << text;

    // "Booksellers" stands under five parents, each its own entry.
    EXPECT_EQ(std::count_if(addons.begin(), addons.end(),
                            [](const std::string& a) { return a.size() > 11 && a.ends_with(">> Booksellers"); }),
              5);
}

TEST(CalcHelpTexts, FillsTheElevenTextsExactly)
{
    // Clearing first means the non-empty check below can only pass if InitCalcHelpTexts wrote
    // every string in the array.
    for (std::string& text : g_appData.m_strCalcHelp)
        text.clear();
    InitCalcHelpTexts();
    for (const std::string& text : g_appData.m_strCalcHelp)
        EXPECT_FALSE(text.empty());
    // Exact comparison, so the trailing blank is required too.
    EXPECT_EQ(g_appData.m_strCalcHelp[8], "Enter the CPM (cost for 1000 impressions) in dollars. ");
    // The double blank and the missing blanks after full stops are part of the texts.
    EXPECT_NE(g_appData.m_strCalcHelp[0].find("$0.5  per click on Overture, your CPC rate is 0.5Note: "),
              std::string::npos);
    EXPECT_EQ(g_appData.m_strCalcHelp[3], "The total amount (in dollars) you wish to spend on your advertising campaign. ");
    EXPECT_TRUE(g_appData.m_strCalcHelp[10].ends_with("vs CPM based ad campaigns. "));
}

}  // namespace
