#include "platform/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string FolderOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// The temporary file's pattern: the target's name with ".XXXXXX", the name cut (never inside a
// character) so that the whole stays within the longest file name; the target's own name may be
// the longest there is.
std::string TemporaryPattern(const std::string& path)
{
    constexpr size_t kSuffix = 7;  // ".XXXXXX"
    const size_t slash = path.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    size_t nameLength = path.size() - nameStart;
    if (nameLength + kSuffix > NAME_MAX) {
        nameLength = NAME_MAX - kSuffix;
        while (nameLength > 0 && (static_cast<unsigned char>(path[nameStart + nameLength]) & 0xC0) == 0x80)
            --nameLength;
    }
    return path.substr(0, nameStart + nameLength) + ".XXXXXX";
}

// Longest chain of symbolic links followed, as the kernel's own limit on one lookup.
constexpr int kMaxLinkHops = 40;

}  // namespace

bool ResolveSymbolicLinks(const std::string& path, std::string& resolved)
{
    resolved = path;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(resolved.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;  // the end of the chain: a file, something else, or nothing yet
        if (hop == kMaxLinkHops)
            break;
        std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
        const ssize_t n = ::readlink(resolved.c_str(), target.data(), target.size());
        if (n <= 0) {
            if (n == 0)
                errno = EINVAL;
            return false;
        }
        if (static_cast<size_t>(n) >= target.size()) {
            errno = ENAMETOOLONG;  // the link changed while it was read
            return false;
        }
        target.resize(static_cast<size_t>(n));
        if (target[0] == '/')
            resolved = target;
        else
            resolved = FolderOf(resolved) + "/" + target;
    }
    errno = ELOOP;
    return false;
}

namespace {

// A regular file the user may not write is not replaced, although the folder's write right alone
// would let a rename do it. A file without any write bit is read-only for the superuser too, as
// editors take it.
bool MayReplace(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return true;
    return (st.st_mode & 0222) != 0 && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

}  // namespace

bool WriteAll(int fd, const void* data, size_t size)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
    while (size > 0) {
        ssize_t w = ::write(fd, p, size);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += w;
        size -= static_cast<size_t>(w);
    }
    return true;
}

void SyncFolder(const std::string& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool WriteFileAtomic(const std::string& linkedPath, const void* data, size_t size)
{
    std::string path;
    if (linkedPath.empty() || !ResolveSymbolicLinks(linkedPath, path))
        return false;
    // Only a regular file is replaced: a folder, device or pipe in its place (or at the end of a link)
    // is left as it is, and the write fails at once.
    struct stat end {};
    if (::lstat(path.c_str(), &end) == 0 && !S_ISREG(end.st_mode)) {
        errno = EINVAL;
        return false;
    }
    if (!MayReplace(path)) {
        errno = EACCES;
        return false;
    }
    std::string tmpl = TemporaryPattern(path);
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        return false;
    // Keep the permission bits of the file being replaced; a new file gets the usual 0666 & ~umask.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        ::fchmod(fd, st.st_mode & 07777);
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    bool ok = WriteAll(fd, data, size) && ::fsync(fd) == 0;
    if (::close(fd) != 0)
        ok = false;
    if (ok && ::rename(tmpl.c_str(), path.c_str()) != 0)
        ok = false;
    if (!ok) {
        ::unlink(tmpl.c_str());
        return false;
    }
    SyncFolder(FolderOf(path));
    return true;
}

FileReadResult ReadFileWithin(const std::string& path, size_t limit, std::vector<unsigned char>& out)
{
    // O_NONBLOCK: opening a named pipe or a device must not wait for a peer; only a regular file is
    // read, and O_NONBLOCK changes nothing for one.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return FileReadResult::Unreadable;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
        ::close(fd);
        return FileReadResult::Unreadable;
    }
    if (static_cast<uintmax_t>(st.st_size) > limit) {
        ::close(fd);
        return FileReadResult::TooLarge;
    }
    // The stated size only sizes the first allocation; the reads themselves stop one byte past the limit.
    constexpr size_t kStep = size_t(1) << 20;
    std::vector<unsigned char> data;
    data.reserve(static_cast<size_t>(st.st_size) + 1);
    size_t used = 0;
    for (;;) {
        if (used > limit) {
            ::close(fd);
            return FileReadResult::TooLarge;
        }
        const size_t want = std::min(kStep, limit - used + 1);
        if (data.size() < used + want)
            data.resize(used + want);
        ssize_t r = ::read(fd, data.data() + used, want);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return FileReadResult::Unreadable;
        }
        if (r == 0)
            break;
        used += static_cast<size_t>(r);
    }
    ::close(fd);
    data.resize(used);
    out.swap(data);
    return FileReadResult::Ok;
}

bool ReadFileToRewrite(const std::string& linkedPath, size_t limit, std::vector<unsigned char>& out)
{
    std::string path;
    if (linkedPath.empty() || !ResolveSymbolicLinks(linkedPath, path))
        return false;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT)
            return false;
        out.clear();
        return true;
    }
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return false;
    }
    switch (ReadFileWithin(path, limit, out)) {
    case FileReadResult::Ok:
        return true;
    case FileReadResult::TooLarge:
        errno = EFBIG;
        return false;
    case FileReadResult::Unreadable:
        return false;
    }
    return false;
}

bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& out, size_t limit)
{
    return ReadFileWithin(path, limit, out) == FileReadResult::Ok;
}
