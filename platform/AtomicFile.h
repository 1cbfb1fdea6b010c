#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Writes data to a temporary file in the target's folder, flushes it and renames it over the target,
// so a failed or interrupted write never destroys the previous file. A symbolic link at the target
// is followed to its end (through a chain, relative links from their own folders) and the file there
// is replaced, in its own folder, the links staying as they are; a link to nothing makes the file it
// names. Only a regular file is replaced: a folder, pipe or device at the target or at the end of its
// links is not (errno EINVAL), and the target is never opened, so nothing waits on a pipe or device.
// A file the user may not write (one without any write bit, for the superuser too) is not replaced
// (errno EACCES). Returns false with the target untouched on any failure.
bool WriteFileAtomic(const std::string& path, const void* data, size_t size);

// Reads the file that WriteFileAtomic(path, ...) would replace, for a write that changes part of it:
// the regular file at the end of the links, whole, up to `limit` bytes; nothing there yet reads as
// empty. False (errno set) for what such a write would refuse (a loop of links, a folder, pipe or
// device) and for a file that cannot be read whole, so that nothing is written over what was not read.
// Never waits on a pipe or device.
bool ReadFileToRewrite(const std::string& path, size_t limit, std::vector<unsigned char>& out);

// The path a write to `path` lands on: a symbolic link at its end is followed through the whole chain
// (a relative link from its own folder); a link to nothing gives the path it names. False (errno set)
// for a loop or a link that cannot be read.
bool ResolveSymbolicLinks(const std::string& path, std::string& resolved);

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
