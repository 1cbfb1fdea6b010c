#include "core/ShownLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ShownLines, TrimsTheWhiteSpaceThePagesScriptsTrim)
{
    const struct {
        const char* text;
        const char* trimmed;
    } cases[] = {
        {" \t\n\v\f\rThank you\r\n ", "Thank you"},
        // No-break, ideographic, hair and narrow no-break space, line separator, byte order mark.
        {"\xC2\xA0Thank you\xE3\x80\x80", "Thank you"},
        {"\xE2\x80\x8A\xE2\x80\xAF" "added\xE2\x80\xA8\xEF\xBB\xBF", "added"},
        // Inside a line white space stays; a zero-width space is no white space; nor is a broken sequence.
        {"a\xC2\xA0 b", "a\xC2\xA0 b"},
        {"\xE2\x80\x8B" "added", "\xE2\x80\x8B" "added"},
        {"added\xE2\x80", "added\xE2\x80"},
        {"caf\xC3\xA9 ", "caf\xC3\xA9"},
        {"\xC2\xA0 \xE3\x80\x80", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrimScriptWhiteSpace(c.text), c.trimmed) << c.text;
}

TEST(ShownLines, NewTextKeepsOnlyTheLinesNotShown)
{
    CShownLines shown;
    shown.Assign({"Thank you for visiting", "  All added files are checked  ", "", " \xC2\xA0", "Status\tSubmitted"});
    EXPECT_TRUE(shown.Holds("All added files are checked"));
    EXPECT_FALSE(shown.Holds(""));

    const struct {
        const char* text;
        const char* added;
    } cases[] = {
        {"Thank you for visiting", ""},
        {" Thank you for visiting\r\nAll added files are checked\n\n", ""},
        {"Thanks, your link was added\nThank you for visiting", "Thanks, your link was added"},
        {"Thank you for visiting\rYour link was added\r\n\r\nAll added files are checked", "Your link was added"},
        // The lines left stand as they were, white space and all (a word may need its spaces).
        {"Thank you for visiting\n Server Runtime Error \n", " Server Runtime Error "},
        {"\xC2\xA0Thank you for visiting\xE3\x80\x80\nNew", "New"},
        // Lines are compared whole and as they are written.
        {"Status\tSubmitted\nStatus", "Status"},
    };
    for (const auto& c : cases) {
        const std::string text = c.text;
        std::string scratch;
        EXPECT_EQ(shown.NewText(text, scratch), c.added) << c.text;
    }

    // A text none of whose lines was shown is the text itself, blank lines and all.
    for (const char* unchanged : {"Thank you for visiting today", "thank you for visiting", "Submitted", "\n\nx\n", ""}) {
        const std::string text = unchanged;
        std::string scratch;
        EXPECT_EQ(&shown.NewText(text, scratch), &text) << unchanged;
    }

    shown.Clear();
    EXPECT_TRUE(shown.Empty());
    const std::string text = "Thank you for visiting";
    std::string scratch;
    EXPECT_EQ(&shown.NewText(text, scratch), &text);
}

} // namespace
