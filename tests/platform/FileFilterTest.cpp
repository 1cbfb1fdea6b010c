// File dialog filters that match their extensions in any letter case.

#include "platform/FileFilter.h"

#include <gtest/gtest.h>

namespace {

TEST(FileFilter, EachPatternWithLettersIsFollowedByItsCaseFreeForm)
{
    const struct {
        const char* filter;
        const char* expected;
    } cases[] = {
        {"TEXT (*.TXT)|*.TXT", "TEXT (*.TXT)|*.TXT;*.[tT][xX][tT]"},
        {"HTML (*.HTML)|*.HTML;*.HTM", "HTML (*.HTML)|*.HTML;*.HTM;*.[hH][tT][mM][lL];*.[hH][tT][mM]"},
        // Two patterns that differ only in case need one case-free form.
        {"Halvyn File (*.PAD)|*.PAD;*.pad", "Halvyn File (*.PAD)|*.PAD;*.pad;*.[pP][aA][dD]"},
        {"Kestry File (*.qmk)|*.qmk|All files (*)|*", "Kestry File (*.qmk)|*.qmk;*.[qQ][mM][kK]|All files (*)|*"},
        {"Excel File (*.XLSX)|*.XLSX|", "Excel File (*.XLSX)|*.XLSX;*.[xX][lL][sS][xX]|"},
        // Digits, other signs and letters beyond ASCII are matched as they are.
        {"Archive (*.7z)|*.7z;part-?.r2|", "Archive (*.7z)|*.7z;part-?.r2;*.7[zZ];[pP][aA][rR][tT]-?.[rR]2|"},
        {"Caf\xC3\xA9 (*.caf\xC3\xA9)|*.caf\xC3\xA9",
         "Caf\xC3\xA9 (*.caf\xC3\xA9)|*.caf\xC3\xA9;*.[cC][aA][fF]\xC3\xA9"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CaseFreeFileFilter(c.filter), c.expected) << c.filter;
}

}  // namespace
