#pragma once

#include <string>

// Builds the project document from g_appData, serialises and enciphers it. The buffer belongs to the
// caller (PropBufferFree). 0, or the serialiser's failure code with no buffer.
int SaveProjectData(unsigned char** outBuffer, int* outLength);
// Deciphers the buffer in place, parses it and fills g_appData. 0, or -1 after "Data error!" with
// g_appData unchanged. Expects the site and link arrays to be empty.
int LoadProjectData(unsigned char* buffer, int length);

// File side of the document: saving writes a temporary file beside the target and renames it over the
// old one, so a failed save never touches the previous project. 0 on success, -1 on failure.
int SaveProjectFile(const std::string& path);
// FreeDocumentData, then reads the whole file and runs LoadProjectData. -1 when the file cannot be read
// (nothing changed); 0 otherwise, also after "Data error!" (the open goes on with empty lists).
int LoadProjectFile(const std::string& path);
