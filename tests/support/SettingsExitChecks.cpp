/*
 * Runs one exit per case with part of the settings made unwritable beforehand, then compares the
 * settings folder before and after. The entries that should still be written are left out of that
 * comparison and are checked on their own.
 */
#include "tests/support/SettingsExitChecks.h"

#include "platform/SettingsStore.h"
#include "tests/platform/UnwritableTargets.h"
#include "tests/support/AppHarness.h"

#include <gtest/gtest.h>

void CheckExitWithSettingsThatTakeNoWrite(const ProgramAtExit& program, const std::vector<UnwritableAtExit>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.listKind ? c.listKind : "a writable list") + "; " +
                     (c.value ? std::string(c.value) + " " + c.valueKind : "writable settings"));
        const std::string project = program.startWithSavedProject("exit-kinds");
        const std::string folder = CSettingsKey::FolderOf(program.settingsKey);
        const std::string listPath = folder + "/" + program.listName;
        if (c.listKind) {
            ASSERT_EQ(UnwritableKindNamed(c.listKind).make(listPath), "");
        }
        if (c.value) {
            // The value's file is removed first, so the unwritable kind can be made at its path.
            std::filesystem::remove(folder + "/" + c.value);
            ASSERT_EQ(UnwritableKindNamed(c.valueKind).make(folder + "/" + c.value), "");
        }
        auto before = FolderSnapshot(folder);
        RecordedMessages().clear();
        {
            UserLogRecorder log;
            ASSERT_TRUE(QuitProgram());
            wxLog::FlushActive();
            EXPECT_EQ(log.texts, std::vector<std::string>{});
        }
        EXPECT_EQ(RecordedMessages(), std::vector<std::string>{"Write reg error,maybe you have not enough rights!"});
        // What could be written was; every other entry stays as it was.
        auto after = FolderSnapshot(folder);
        const std::string list = after["/" + program.listName];
        std::vector<std::string> written;
        // With neither the list nor a value made unwritable, the list and both sysdata entries are
        // left out of the comparison, and both checks at the end run.
        if (!c.listKind)
            written.push_back("/" + program.listName);
        if (!c.value)
            written.insert(written.end(), {"/sysdata", "/sysdatasize"});
        LeaveOut(before, written);
        LeaveOut(after, written);
        EXPECT_EQ(after, before);
        if (!c.listKind) {
            EXPECT_NE(list.find("file1=" + project + "\n"), std::string::npos) << list;
        }
        if (!c.value) {
            EXPECT_EQ(program.storedUserFile(), project);
        }
    }
}
