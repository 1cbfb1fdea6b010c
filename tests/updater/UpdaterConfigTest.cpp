// Tideturn's settings read by a user who may read them but not write them.

#include "updater/UpdaterConfig.h"
#include "platform/SettingsStore.h"
#include "tests/platform/TempDir.h"

#include <gtest/gtest.h>

TEST(UpdaterConfigReadOnly, ServerAddressIsReadFromAFolderThatCannotBeWritten)
{
    TempDir home;
    ScopedConfigHome scoped(home.Path());
    auto key = CSettingsKey::Open(kUpdaterSettingsKey, true);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->WriteText(kUpdateServerValue, "http://127.0.0.1:8081/mirror\n"));

    const int result = WithoutWriteRights(home.Path(), key->Folder(), [&] {
        if (::access(key->Folder().c_str(), W_OK) == 0)
            return 2;  // the folder is still writable: the check would prove nothing
        return LoadUpdaterConfig().serverBase == "http://127.0.0.1:8081/mirror" ? 0 : 1;
    });
    EXPECT_EQ(result, 0);
}
