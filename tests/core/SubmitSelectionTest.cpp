/*
 * Checks SelectSitesToSubmit over lists of site records. Sites whose method equals the manual
 * value are left out, null entries are skipped, and automatic sites keep their list order. With
 * unsuccessfulOnly set, only sites whose state is not exactly the success text remain, compared
 * case-sensitively.
 */
#include "core/SubmitSelection.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct Site {
    int32_t nmethod;
    char szstate[16];
};

constexpr int kManual = 0;

TEST(SubmitSelection, AutomaticSitesInListOrderAndOnlyTheUnsuccessfulOnesWhenAsked)
{
    Site manualOk{kManual, "Submit-OK"};
    Site manualNew{kManual, "Un-Submit"};
    Site ok{1, "Submit-OK"};
    Site okOtherCase{2, "submit-ok"};
    Site error{1, "Submit-Error"};
    Site fresh{3, ""};
    // The null entry in the middle must be absent from every result, whichever flag is used.
    const std::vector<Site*> records = {&error, &manualOk, nullptr, &ok, &manualNew, &okOtherCase, &fresh};

    struct Case {
        const char* name;
        std::vector<Site*> records;
        bool unsuccessfulOnly;
        std::vector<Site*> expected;
    };
    const Case cases[] = {
        {"all sites: every automatic one, in order", records, false, {&error, &ok, &okOtherCase, &fresh}},
        {"unsuccessful: a state in another case is not success", records, true, {&error, &okOtherCase, &fresh}},
        {"only manual sites give none", {&manualOk, &manualNew}, false, {}},
        {"every automatic site succeeded", {&ok, &manualNew}, true, {}},
        {"no sites", {}, false, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectSitesToSubmit(c.records, kManual, "Submit-OK", c.unsuccessfulOnly), c.expected) << c.name;
}

}  // namespace
