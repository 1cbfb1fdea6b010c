#include "core/TextUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

TEST(CopyField, CutsAtWidthMinusOneOnCharacterBoundary)
{
    struct Case {
        const char* src;
        size_t width;
        const char* expected;
    };
    // "é" is two bytes, "€" three, "😀" four.
    const Case cases[] = {
        {"abcdef", 4, "abc"},
        {"abc", 4, "abc"},
        {"ab\xC3\xA9", 4, "ab"},            // the cut would fall inside é
        {"a\xC3\xA9z", 4, "a\xC3\xA9"},      // é fits whole
        {"a\xE2\x82\xAC", 3, "a"},          // € would be split
        {"\xF0\x9F\x98\x80x", 4, ""},         // nothing but a part of the emoji fits
        {"\xF0\x9F\x98\x80x", 5, "\xF0\x9F\x98\x80"},
        {"", 1, ""},
        {"xyz", 1, ""},
    };
    for (const Case& c : cases) {
        char buf[16];
        std::memset(buf, 'Q', sizeof buf);
        CopyField(buf, c.width, c.src);
        EXPECT_STREQ(buf, c.expected) << c.src << " width " << c.width;
        EXPECT_EQ(buf[c.width], 'Q') << "wrote past the field";
    }
}

// What a text control bound to a field still takes of a typed or pasted text: what it shows is what
// CopyField then stores whole.
TEST(FieldRoomFor, TakesTheWidestStartThatFitsOnACharacterBoundary)
{
    struct Case {
        const char* inserted;
        size_t held;
        size_t width;
        size_t expected;
    };
    const Case cases[] = {
        {"abc", 0, 64, 3},
        {"abc", 60, 64, 3},                 // exactly full: 63 bytes
        {"abc", 61, 64, 2},
        {"abc", 63, 64, 0},                 // full already
        {"abc", 70, 64, 0},                 // fuller than the field (a text set before the limit)
        {"\xC3\xA9", 62, 64, 0},            // é needs two bytes, one is left
        {"\xC3\xA9\xC3\xA9", 60, 64, 2},    // one é of two
        {"x\xE2\x82\xAC", 60, 64, 1},       // € would be split
        {"\xF0\x9F\x98\x80", 59, 64, 4},     // the emoji fits whole
        {"\xF0\x9F\x98\x80", 60, 64, 0},
        {"", 0, 64, 0},
        {"abc", 0, 0, 0},
        {"abc", 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.inserted) + " held " + std::to_string(c.held) + " width " + std::to_string(c.width));
        const size_t room = FieldRoomFor(c.inserted, c.held, c.width);
        EXPECT_EQ(room, c.expected);
        if (c.held < c.width) {
            // The field with the taken part is stored whole.
            const std::string text = std::string(c.held, 'h') + std::string(c.inserted, room);
            std::vector<char> field(c.width + 1, 'Q');
            CopyField(field.data(), c.width, text);
            EXPECT_EQ(std::string(field.data()), text);
        }
    }
}

TEST(CopyField, StopsAtEmbeddedZeroAndHandlesOverlap)
{
    char field[8];
    CopyField(field, std::string_view("ab\0cd", 5));
    EXPECT_STREQ(field, "ab");

    char same[8] = "hello";
    CopyField(same, same);
    EXPECT_STREQ(same, "hello");
}

TEST(Utf8, ValidityAndWindows1252Fallback)
{
    EXPECT_TRUE(IsValidUtf8("plain"));
    EXPECT_TRUE(IsValidUtf8("Z\xC3\xBCrich"));
    EXPECT_FALSE(IsValidUtf8("Z\xFCrich"));          // Latin-1 ü
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));           // overlong
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));       // surrogate
    EXPECT_FALSE(IsValidUtf8("\xE2\x82"));           // truncated

    EXPECT_EQ(StoredTextToUtf8("Z\xC3\xBCrich"), "Z\xC3\xBCrich");
    EXPECT_EQ(StoredTextToUtf8("Z\xFCrich"), "Z\xC3\xBCrich");
    EXPECT_EQ(StoredTextToUtf8("\x80 5"), "\xE2\x82\xAC 5");       // the euro sign of Windows-1252
    EXPECT_EQ(StoredTextToUtf8("\x93q\x94"), "\xE2\x80\x9Cq\xE2\x80\x9D");
}

TEST(Utf8, TextCutAtCapacityDropsOnlyTheSplitCharacter)
{
    EXPECT_EQ(StoredTextToUtf8("ab\xE2\x82", true), "ab");          // a cut euro sign
    EXPECT_EQ(StoredTextToUtf8("ab\xE2\x82", false), "ab\xC3\xA2\xE2\x80\x9A");  // whole text: Windows-1252
    EXPECT_EQ(StoredTextToUtf8("Z\xFCrich", true), "Z\xC3\xBCrich");  // Windows-1252 in the middle
    EXPECT_EQ(StoredTextToUtf8("plain", true), "plain");
}

TEST(Matching, UpperCasesAsciiOnly)
{
    EXPECT_EQ(UpperAscii("m\xC3\xA9tal url"), "M\xC3\xA9TAL URL");  // é keeps its bytes, offsets stay valid
    EXPECT_EQ(LowerAscii("M\xC3\x89TAL URL"), "m\xC3\x89tal url");
    EXPECT_TRUE(ContainsNoCase("Thank You", "THANK"));
    EXPECT_FALSE(ContainsNoCase("Thank", "Thanks"));
    EXPECT_TRUE(EqualsNoCase("aURL1", "AURL1"));
    EXPECT_TRUE(StartsWithNoCase("Shortcut to x", "shortcut to"));
    EXPECT_EQ(Trim("  \t a b \n"), "a b");
}

TEST(SplitWords, KeepsPiecesLongerThanOneCharacterInOrder)
{
    using Words = std::vector<std::string_view>;
    EXPECT_EQ(SplitWords("&a;B;\t&cc\n;D;;", ";\t\n"), (Words{"&a", "&cc"}));
    EXPECT_EQ(SplitWords(";;\xC3\xA9;ok;\xC3\xA9\xC3\xA9", ";"), (Words{"ok", "\xC3\xA9\xC3\xA9"}));  // é alone is one character
    EXPECT_EQ(SplitWords("web, web design/SEO", " ,/"), (Words{"web", "web", "design", "SEO"}));
    EXPECT_TRUE(SplitWords("", ";").empty());
    EXPECT_TRUE(SplitWords(";;;", ";").empty());
}
