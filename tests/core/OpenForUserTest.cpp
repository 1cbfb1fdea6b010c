// Opening addresses for the user: what the opener refuses says nothing; what it passes but no
// application could open is told in the program's message box.

#include "core/OpenForUser.h"

#include "core/MessageBox.h"
#include "platform/ExternalOpen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(OpenForUser, WhatNoApplicationCouldOpenIsToldAndWhatIsRefusedIsNot)
{
    std::vector<std::string> launched;
    std::vector<std::string> messages;
    // The fake launcher returns this value, and each case sets it before its call.
    bool launcherOpens = false;
    // Stands in for the real launcher, so nothing is opened; it records each target it is handed
    // and ignores the kind.
    const ExternalLauncher previousLauncher = SetExternalLauncher([&](ExternalKind, const std::string& target) {
        launched.push_back(target);
        return launcherOpens;
    });
    // Only message texts are kept; the caption is not checked here.
    const MessageSink previousSink =
        SetMessageSink([&](const std::string&, const std::string& text) { messages.push_back(text); });

    // Mail cases go through OpenMailToForUser, which hands the launcher the address with "mailto:"
    // before it; web addresses reach it unchanged.
    const struct {
        bool mail;
        const char* target;
        bool opens;  // the launcher's answer
        bool result;
        std::vector<std::string> launched;
        std::vector<std::string> messages;
    } cases[] = {
        {false, "http://ads.example.test/join?a=1", true, true, {"http://ads.example.test/join?a=1"}, {}},
        {false, "http://ads.example.test/join?a=1", false, false, {"http://ads.example.test/join?a=1"},
         {"No application could open \"http://ads.example.test/join?a=1\"."}},
        {true, "owner@shop.example.test", true, true, {"mailto:owner@shop.example.test"}, {}},
        {true, "owner@shop.example.test", false, false, {"mailto:owner@shop.example.test"},
         {"No application could open \"mailto:owner@shop.example.test\"."}},
        // Refused by the opener's checks: nothing is tried, and nothing is said.
        {false, "javascript:alert(1)", false, false, {}, {}},
        {false, "", false, false, {}, {}},
        {true, "a@b.test?cc=c@d.test", false, false, {}, {}},
        {true, "", false, false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.target) + (c.opens ? " opens" : " fails"));
        // Clearing before each call means the checks below see only this case's launches and
        // messages.
        launched.clear();
        messages.clear();
        launcherOpens = c.opens;
        // For a target the launcher is given, the result is the launcher's answer; for a refused
        // target it is false.
        EXPECT_EQ(c.mail ? OpenMailToForUser(c.target) : OpenWebAddressForUser(c.target), c.result);
        EXPECT_EQ(launched, c.launched);
        EXPECT_EQ(messages, c.messages);
    }

    // Both lambdas hold references to this test's locals, so the previous sink and launcher must
    // be restored before those locals go out of scope.
    SetMessageSink(previousSink);
    SetExternalLauncher(previousLauncher);
}

}  // namespace
