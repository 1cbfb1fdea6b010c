#pragma once

// Opening an enciphered project file without risking the open project, for both submitters: the file
// is read, deciphered and parsed, and the program builds its new project beside the open one. Only
// when all of that worked do the holders of the open project's records let go, and the open project
// is freed and replaced. A file that cannot be deciphered or parsed shows "Data error!" once and
// changes nothing.

#include "PropList.h"

#include <cstddef>
#include <functional>
#include <string>

enum {
    PROJECT_OPENED = 0,
    PROJECT_UNREADABLE = -1,   // the file cannot be opened or read; nothing was shown
    PROJECT_DATA_ERROR = -2,   // "Data error!" was shown
};

// One program's project data, built from a parsed document beside the open project.
class CProjectSwap {
public:
    virtual ~CProjectSwap() = default;

    // Builds the new project from the document without touching the open one. False when it cannot
    // be built (memory ran out); what was built is then released by the destructor.
    virtual bool Build(const PROPLIST& doc) = 0;
    // Frees the open project and puts the built one in its place. Cannot fail.
    virtual void Replace() = 0;
};

// Deciphers the buffer in place (the suite's key, a fresh key schedule), parses it and swaps the
// project in. releaseHolders (may be empty) runs between Build and Replace.
int DecipherAndSwapProject(unsigned char* buffer, size_t length, CProjectSwap& project,
                           const std::function<void()>& releaseHolders);

// "Failed to open document." for a project file that cannot be opened or read, naming the file on a
// line of its own.
void ShowOpenFailed(const std::string& path);

// Reads the whole file, up to the largest document the format can hold (a larger one is a data
// error and is not read), then as DecipherAndSwapProject.
int OpenProjectFileAndSwap(const std::string& path, CProjectSwap& project, const std::function<void()>& releaseHolders);
