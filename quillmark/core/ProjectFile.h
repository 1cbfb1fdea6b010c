#pragma once

#include <functional>
#include <string>

// Builds the project document from g_appData, serialises and enciphers it. The buffer belongs to the
// caller (PropBufferFree). 0, or the serialiser's failure code with no buffer.
int SaveProjectData(unsigned char** outBuffer, int* outLength);
// Deciphers the buffer in place, parses it, builds the project beside the open one and only then
// replaces g_appData's records and texts with it. 0, or -1 after "Data error!" with g_appData unchanged.
int LoadProjectData(unsigned char* buffer, int length);

// File side of the document: saving writes a temporary file beside the target and renames it over the
// old one, so a failed save never touches the previous project. 0 on success, -1 on failure.
int SaveProjectFile(const std::string& path);
// Reads the whole file and opens it as LoadProjectData does; releaseHolders runs just before the open
// project is freed. PROJECT_OPENED (0); PROJECT_UNREADABLE (-1) when the file cannot be read, with
// nothing shown; PROJECT_DATA_ERROR (-2) after "Data error!" (also for a file too large for the format).
// On failure g_appData is unchanged and releaseHolders has not run.
int LoadProjectFile(const std::string& path, const std::function<void()>& releaseHolders = {});
