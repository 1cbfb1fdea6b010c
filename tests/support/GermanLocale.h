#pragma once

// Makes the German locale (de_DE.UTF-8) available to the test process without installing it in the
// system: it is compiled with localedef (from the "locales" package's definitions) into a folder of
// the test's own, which LOCPATH then names. Returns false with a reason when it cannot be made.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <clocale>

inline std::string& GermanLocaleFolder()
{
    static std::string folder;
    return folder;
}

inline bool MakeGermanLocaleAvailable(std::string& reason)
{
    std::string& folder = GermanLocaleFolder();
    if (folder.empty()) {
        std::string dir = (std::filesystem::temp_directory_path() / "suite-locale-XXXXXX").string();
        if (!mkdtemp(dir.data())) {
            reason = "no temporary folder";
            return false;
        }
        const std::string command = "localedef -i de_DE -f UTF-8 '" + dir + "/de_DE.UTF-8' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) {
            reason = "localedef could not build de_DE.UTF-8 (is the \"locales\" package installed?)";
            return false;
        }
        folder = dir;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(GermanLocaleFolder(), ignored);
        });
    }
    setenv("LOCPATH", folder.c_str(), 1);
    return true;
}

// Switches the whole process to the German locale for the life of the object.
class ScopedGermanLocale {
public:
    ScopedGermanLocale()
    {
        std::string reason;
        if (MakeGermanLocaleAvailable(reason))
            ok = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    ~ScopedGermanLocale() { std::setlocale(LC_ALL, "C"); }
    bool ok = false;
};
