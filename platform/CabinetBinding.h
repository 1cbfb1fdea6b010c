#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

struct mspack_system;

// The file layer that libmspack's cabinet decoder reads and writes through.
//
// Files opened for reading are paths, opened read-only. Files opened for writing are plain names in
// one destination folder (held open as a directory descriptor): each is written to a new hidden
// file in that folder, created exclusively and never through a symbolic link, and only takes its
// name when the caller commits it after a successful extraction. A discarded or abandoned output
// leaves nothing behind. Not thread-safe; one decoder at a time uses one binding.
class CCabinetBinding {
public:
    // destinationFd: an open directory; the binding does not own it.
    explicit CCabinetBinding(int destinationFd);
    ~CCabinetBinding();
    CCabinetBinding(const CCabinetBinding&) = delete;
    CCabinetBinding& operator=(const CCabinetBinding&) = delete;

    mspack_system* System();

    // True while an output written by the decoder waits to be committed or discarded.
    bool HasOutput() const;
    // Gives the pending output its name (replacing a file of that name, never following a link there),
    // after checking that it holds exactly expectedLength bytes. A modification time of -1 leaves the
    // time the file was written; readOnly takes the write permission away.
    bool CommitOutput(const std::string& name, uint64_t expectedLength, time_t modified, bool readOnly);
    // Removes the pending output.
    void DiscardOutput();

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
