#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Writes data to a temporary file in the target's folder, flushes it and renames it over the target,
// so a failed or interrupted write never destroys the previous file. A symbolic link at the target
// is replaced, not followed; a file the user may not write (one without any write bit, for the
// superuser too) is not replaced (errno EACCES). Returns false with the target untouched on any
// failure.
bool WriteFileAtomic(const std::string& path, const void* data, size_t size);

// Writes all bytes to a descriptor, going on after interrupted and partial writes.
bool WriteAll(int fd, const void* data, size_t size);
// Flushes a folder's entries (a rename into it) to the disk; failures are ignored.
void SyncFolder(const std::string& folder);

enum class FileReadResult { Ok, Unreadable, TooLarge };

// Reads a whole regular file of at most `limit` bytes; anything else (a folder, a named pipe, a
// device) is Unreadable, and opening it never blocks. The size is checked against the limit before
// anything is read, and the file is read in bounded steps, so a huge or sparse file (or one that grows
// while it is read) costs no more memory than the limit. `out` is changed only on Ok.
FileReadResult ReadFileWithin(const std::string& path, size_t limit, std::vector<unsigned char>& out);

// The limit of files read without one of their own.
constexpr size_t kDefaultReadLimit = size_t(1) << 30;
// Reads a whole regular file. Returns false when it cannot be opened or read, or is larger than `limit`.
bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& out, size_t limit = kDefaultReadLimit);
