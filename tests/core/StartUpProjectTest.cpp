// The project chosen at start-up: remembered, named on the command line, or new, each falling back
// to the next when it cannot be had.

#include "core/StartUpProject.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

TEST(StartUpProject, EachProjectThatCannotBeOpenedGivesWayToTheNext)
{
    // Each row gives the remembered path, the command-line arguments, which paths (and "new")
    // succeed, the expected order of attempts, whether start-up succeeds, and what stays
    // remembered.
    const struct Case {
        const char* what;
        std::string remembered;
        std::vector<std::string> args;
        std::set<std::string> openable;  // "new" when the new project's dialog is confirmed
        std::vector<std::string> tries;  // in order
        bool started;
        std::string rememberedAfter;
    } cases[] = {
        {"the remembered project wins over the command line", "/a.qmk", {"/b.qmk"}, {"/a.qmk", "/b.qmk"},
         {"/a.qmk"}, true, "/a.qmk"},
        {"a broken remembered project is forgotten; the named one opens", "/a.qmk", {"/b.qmk"}, {"/b.qmk"},
         {"/a.qmk", "/b.qmk"}, true, ""},
        {"a broken remembered project without arguments gives a new project", "/a.qmk", {}, {"new"},
         {"/a.qmk", "new"}, true, ""},
        {"a broken named project gives a new project", "", {"/b.qmk", "/c.qmk"}, {"new"}, {"/b.qmk", "new"}, true, ""},
        {"both broken: a new project", "/a.qmk", {"/b.qmk"}, {"new"}, {"/a.qmk", "/b.qmk", "new"}, true, ""},
        {"nothing remembered or named: a new project", "", {}, {"new"}, {"new"}, true, ""},
        {"a cancelled new project ends the start", "", {"/b.qmk"}, {}, {"/b.qmk", "new"}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The remembered path goes in as a fixed 260-byte C buffer, so OpenStartUpProject can
        // clear it in place; copying at most 259 bytes keeps the zeroed last byte as the
        // terminator.
        char remembered[260] = {};
        c.remembered.copy(remembered, sizeof remembered - 1);
        std::vector<std::string> tries;
        // The first callback stands for opening a file and the second for the new-project dialog.
        // Both log their attempt into tries, so the order of the fallbacks can be compared with
        // the row.
        const bool started = OpenStartUpProject(
            remembered, c.args,
            [&](const std::string& path) {
                tries.push_back(path);
                return c.openable.count(path) > 0;
            },
            [&] {
                tries.push_back("new");
                return c.openable.count("new") > 0;
            });
        EXPECT_EQ(started, c.started);
        EXPECT_EQ(tries, c.tries);
        // A remembered project that failed to open must come back as an empty buffer, as the rows
        // with "" show.
        EXPECT_EQ(std::string(remembered), c.rememberedAfter);
    }
}

}  // namespace
