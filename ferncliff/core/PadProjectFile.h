#pragma once

#include <functional>
#include <string>

class CPadData;

// Ferncliff's project file (".PAD"): the software description and the state of every download site,
// one serialised container document enciphered with the suite's cipher and key.

// Builds the project document from the data, serialises and enciphers it. The buffer belongs to the
// caller (PropBufferFree). 0, or -1 with no buffer.
int SaveProjectData(CPadData& data, unsigned char** outBuffer, int* outLength);
// Deciphers the buffer in place, parses it and builds the project beside the open one; only then are
// the data's site records and texts replaced. 0, or -1 after "Data error!" with the data unchanged.
int LoadProjectData(CPadData& data, unsigned char* buffer, int length);

// Saving writes a temporary file beside the target and renames it over the old one, so that a failed
// save never touches the previous project. 0, or -1 with nothing written.
int SavePadProjectFile(CPadData& data, const std::string& path);
// Reads the whole file and opens it as LoadProjectData does; releaseHolders runs just before the open
// project's records are freed. PROJECT_OPENED, PROJECT_UNREADABLE (nothing shown) or PROJECT_DATA_ERROR
// (after "Data error!"); on failure the data are unchanged and releaseHolders has not run.
int LoadPadProjectFile(CPadData& data, const std::string& path, const std::function<void()>& releaseHolders = {});
