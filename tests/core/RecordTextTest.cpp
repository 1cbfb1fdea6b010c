#include "core/RecordText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A record text stores exactly what a fixed field of the same width stores.
template <size_t Width>
void ExpectStoredAsFixedField(const std::string& src)
{
    char fixed[Width];
    CopyField(fixed, src);
    RecordText<Width> text;
    CopyField(text, src);
    EXPECT_STREQ(text.c_str(), fixed) << "width " << Width << ": " << src;
    EXPECT_EQ(FieldText(text), FieldText(fixed));
    EXPECT_EQ(text.empty(), fixed[0] == '\0');
}

TEST(RecordText, StoresWhatAFixedFieldOfItsWidthStores)
{
    const std::vector<std::string> sources = {
        "", "a", "abcdef", "ab\xC3\xA9", "a\xC3\xA9z", "a\xE2\x82\xAC", "\xF0\x9F\x98\x80x",
        std::string("before\0after", 12),         // a NUL ends the text
        "http://x.test/" + std::string(300, 'e'),
        "http://x.test/" + std::string(600, 'e'),  // cut at 512 bytes
        "http://x.test/" + [] {
            std::string s;
            for (int i = 0; i < 300; ++i)
                s += "\xC3\xA9";
            return s;
        }(),                                       // a cut at 512 bytes would split a character
        std::string(40, '\xE9'),                  // not UTF-8: cut by bytes
    };
    for (const std::string& src : sources) {
        ExpectStoredAsFixedField<1>(src);
        ExpectStoredAsFixedField<3>(src);
        ExpectStoredAsFixedField<4>(src);
        ExpectStoredAsFixedField<5>(src);
        ExpectStoredAsFixedField<35>(src);
        ExpectStoredAsFixedField<513>(src);
    }
}

TEST(RecordText, CopiesAreIndependentAndAnEmptyTextReadsAsTerminated)
{
    RecordText<64> original;
    EXPECT_STREQ(original.c_str(), "");
    EXPECT_TRUE(original.view().empty());
    CopyField(original, "webmaster@example.test");
    RecordText<64> copy(original);
    RecordText<64> assigned;
    assigned = original;
    CopyField(original, "other@example.test");
    EXPECT_STREQ(copy, "webmaster@example.test");
    EXPECT_STREQ(assigned, "webmaster@example.test");
    assigned = assigned;
    EXPECT_STREQ(assigned, "webmaster@example.test");
    // Stored from its own text, a field keeps it.
    CopyField(assigned, assigned.view().substr(0, 9));
    EXPECT_STREQ(assigned, "webmaster");
    CopyField(assigned, "");
    EXPECT_TRUE(assigned.empty());
    EXPECT_STREQ(assigned.c_str(), "");
}

}  // namespace
