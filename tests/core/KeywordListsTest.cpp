/*
 * Tests the keyword helpers: how BuildKeywordLists splits category strings and add-on text into
 * two word lists, which words IsSkippedKeyword leaves out, and how CountKeywordsInText counts list
 * words in a text.
 */
#include "core/KeywordLists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

TEST(BuildKeywordLists, SkipsShortCommonAndRepeatedWords)
{
    Words keywords = {"stale"};
    Words categoryWords = {"stale"};
    // Both lists start non-empty and end without "stale", so they are cleared first; "a" is too
    // short, "and" and "for" are common words, and the second "web" is a repeat.
    BuildKeywordLists("", "", "web, web design/SEO and for a", keywords, categoryWords);
    EXPECT_EQ(keywords, (Words{"web", "design", "SEO"}));
    EXPECT_TRUE(categoryWords.empty());
}

TEST(BuildKeywordLists, CategoryAndAddOnShareOneList)
{
    Words keywords, categoryWords;
    // Words from both category strings go into one category list, and a repeat is found without
    // regard to case.
    BuildKeywordLists("Business:Marketing", "Top/business/Web Design", "Business, web", keywords, categoryWords);
    // The add-on's "business" repeats the category's word in another case; the keywords are a list of their own.
    EXPECT_EQ(categoryWords, (Words{"Business", "Marketing", "Top", "Web", "Design"}));
    EXPECT_EQ(keywords, (Words{"Business", "web"}));
}

TEST(BuildKeywordLists, SeparatorsAndTokenLength)
{
    Words keywords, categoryWords;
    // Null category strings are taken as empty.
    BuildKeywordLists(nullptr, nullptr, "alpha,beta:gamma/delta epsilon\tzeta\neta;theta \xC3\xA9 \xC3\xA9t\xC3\xA9",
                      keywords, categoryWords);
    // ";" does not separate; a single accented letter is one character and too short.
    EXPECT_EQ(keywords, (Words{"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta;theta", "\xC3\xA9t\xC3\xA9"}));
    EXPECT_TRUE(categoryWords.empty());
}

TEST(BuildKeywordLists, LongTextIsCutAtTheWorkBuffer)
{
    // The working buffer holds 1023 bytes, so the last word loses its tail.
    const std::string text = std::string(1019, 'x') + " abcdef";
    Words keywords, categoryWords;
    BuildKeywordLists("", "", text.c_str(), keywords, categoryWords);
    // 1019 x's, a space and the first three letters of "abcdef" make the 1023 bytes kept.
    EXPECT_EQ(keywords, (Words{std::string(1019, 'x'), "abc"}));
}

TEST(IsSkippedKeyword, CommonWordsAndListEntriesInAnyCase)
{
    const Words list = {"Web", "seo"};
    for (const char* word : {"and", "Or", "FOR", "web", "WEB", "SEO"})
        EXPECT_TRUE(IsSkippedKeyword(list, word)) << word;
    // Only whole words match, so a common word or list entry inside a longer word is kept.
    for (const char* word : {"andy", "fort", "webs", "design"})
        EXPECT_FALSE(IsSkippedKeyword(list, word)) << word;
    // The common words are skipped even with an empty list.
    EXPECT_TRUE(IsSkippedKeyword({}, "And"));
}

TEST(CountKeywordsInText, EachWordCountsOnceAsSubstring)
{
    const Words list = {"web", "SEO", "design"};
    // Each list word counts at most once and case is ignored, so "web" and "SEO" give 2.
    EXPECT_EQ(CountKeywordsInText(list, "Web web WEB seo"), 2);
    // A list word counts when it is found inside a longer word.
    EXPECT_EQ(CountKeywordsInText(list, "cobwebs"), 1);
    EXPECT_EQ(CountKeywordsInText(list, "Webdesign"), 2);
    EXPECT_EQ(CountKeywordsInText(list, "Cars"), 0);
    EXPECT_EQ(CountKeywordsInText(list, ""), 0);
    EXPECT_EQ(CountKeywordsInText({}, "web"), 0);
}

}  // namespace
