#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Writes data to a temporary file in the target's folder, flushes it and renames it over the target,
// so a failed or interrupted write never destroys the previous file. A symbolic link at the target
// is replaced, not followed. Returns false with the target untouched on any failure.
bool WriteFileAtomic(const std::string& path, const void* data, size_t size);

// Writes all bytes to a descriptor, going on after interrupted and partial writes.
bool WriteAll(int fd, const void* data, size_t size);
// Flushes a folder's entries (a rename into it) to the disk; failures are ignored.
void SyncFolder(const std::string& folder);

// Reads a whole regular file. Returns false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& out);
