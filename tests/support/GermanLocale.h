#pragma once

// The German locale (de_DE.UTF-8) for tests of texts that must not follow the user's locale. The build
// compiles it with localedef into the folder TEST_LOCPATH names (suite_test_german_locale in
// tests/CMakeLists.txt), so that no locale need be installed on the machine.

#include <clocale>
#include <cstdlib>
#include <string>

#ifndef TEST_LOCPATH
#error "a test that makes the German locale is registered with suite_test_german_locale"
#endif

// Switches the whole process to the German locale for the life of the object, then back to the
// locale it had.
class ScopedGermanLocale {
public:
    ScopedGermanLocale() : m_previous(std::setlocale(LC_ALL, nullptr))
    {
        setenv("LOCPATH", TEST_LOCPATH, 1);
        ok = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    ~ScopedGermanLocale() { std::setlocale(LC_ALL, m_previous.c_str()); }
    ScopedGermanLocale(const ScopedGermanLocale&) = delete;
    ScopedGermanLocale& operator=(const ScopedGermanLocale&) = delete;

    bool ok = false;

private:
    std::string m_previous;
};
