/*
 * Gives the mspack decoder an I/O table whose files are plain descriptors: a read-mode open opens
 * the named path, while a write-mode open creates a fresh hidden temporary file in the destination
 * directory instead of the name asked for. The constructor fills the table and points it back at
 * the Impl, so the callbacks reach the directory and the current output through the mspack_system
 * pointer they receive. Only one output exists at a time: closing it keeps its descriptor, and
 * CommitOutput then checks its length, sets mode and time and renames it to the final name, while
 * DiscardOutput or the destructor unlinks it.
 */
#include "platform/CabinetBinding.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mspack.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>


namespace {

// Stands behind each mspack_file pointer the callbacks hand out; written counts the bytes actually
// written so the commit can compare them with the expected length, and failed stays set after any
// write error.
struct BoundFile {
    int fd = -1;
    bool output = false;
    bool closed = false;
    uint64_t written = 0;
    bool failed = false;
    std::string tempName;
};

// sys must stay the first member: the callbacks cast the mspack_system pointer they receive back
// to BoundSystem to reach owner.
struct BoundSystem {
    mspack_system sys;
    CCabinetBinding::Impl* owner;
};

}  // namespace

struct CCabinetBinding::Impl {
    BoundSystem bound{};
    int dirFd = -1;
    // The output of the extraction in progress: created by open(), kept after close() until committed.
    BoundFile* output = nullptr;

    // Unlinks the temporary file unless tempName was cleared, which CommitOutput does once the
    // file has been renamed into place.
    void Drop(BoundFile* f)
    {
        if (f->fd >= 0)
            ::close(f->fd);
        if (!f->tempName.empty())
            ::unlinkat(dirFd, f->tempName.c_str(), 0);
        delete f;
    }
};

namespace {

CCabinetBinding::Impl* OwnerOf(mspack_system* self)
{
    return reinterpret_cast<BoundSystem*>(self)->owner;
}

BoundFile* FileOf(mspack_file* file)
{
    return reinterpret_cast<BoundFile*>(file);
}

std::string RandomSuffix()
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device rd;
    std::string s;
    for (int i = 0; i < 10; ++i)
        s += kChars[rd() % (sizeof kChars - 1)];
    return s;
}

mspack_file* BindOpen(mspack_system* self, const char* filename, int mode)
{
    CCabinetBinding::Impl* impl = OwnerOf(self);
    if (!filename)
        return nullptr;
    if (mode == MSPACK_SYS_OPEN_READ) {
        int fd = ::open(filename, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return nullptr;
        auto* f = new BoundFile;
        f->fd = fd;
        return reinterpret_cast<mspack_file*>(f);
    }
    // Writing needs the destination directory; any other mode, or a directory descriptor below
    // zero, fails the open.
    if (mode != MSPACK_SYS_OPEN_WRITE || impl->dirFd < 0)
        return nullptr;
    // Only one output at a time: an earlier one that was never committed goes.
    if (impl->output) {
        impl->Drop(impl->output);
        impl->output = nullptr;
    }
    // O_EXCL with O_NOFOLLOW makes each attempt either create a new file or fail; only a name
    // already taken (EEXIST) tries another suffix, up to 100 times, and any other error gives up
    // at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = ".cab-part-" + RandomSuffix();
        int fd = ::openat(impl->dirFd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return nullptr;
        }
        auto* f = new BoundFile;
        f->fd = fd;
        f->output = true;
        f->tempName = temp;
        impl->output = f;
        return reinterpret_cast<mspack_file*>(f);
    }
    return nullptr;
}

void BindClose(mspack_file* file)
{
    BoundFile* f = FileOf(file);
    if (!f)
        return;
    // Closing the output only marks it; CommitOutput requires the mark, so an output the decoder
    // never closed is discarded rather than committed.
    if (f->output) {
        // The descriptor stays open: the commit sets the time and mode through it.
        f->closed = true;
        return;
    }
    ::close(f->fd);
    delete f;
}

int BindRead(mspack_file* file, void* buffer, int bytes)
{
    BoundFile* f = FileOf(file);
    // Output files are opened write-only, so reading from them fails.
    if (!f || bytes < 0 || f->output)
        return -1;
    char* p = static_cast<char*>(buffer);
    int total = 0;
    // Retries after short reads and EINTR, so the decoder gets the full count except at end of
    // file, where the shorter total is returned.
    while (total < bytes) {
        ssize_t r = ::read(f->fd, p + total, static_cast<size_t>(bytes - total));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (r == 0)
            break;
        total += static_cast<int>(r);
    }
    return total;
}

int BindWrite(mspack_file* file, void* buffer, int bytes)
{
    BoundFile* f = FileOf(file);
    if (!f || bytes < 0 || !f->output || f->closed)
        return -1;
    const char* p = static_cast<const char*>(buffer);
    int total = 0;
    while (total < bytes) {
        ssize_t w = ::write(f->fd, p + total, static_cast<size_t>(bytes - total));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            f->failed = true;
            return -1;
        }
        total += static_cast<int>(w);
    }
    f->written += static_cast<uint64_t>(total);
    return total;
}

int BindSeek(mspack_file* file, off_t offset, int mode)
{
    BoundFile* f = FileOf(file);
    if (!f)
        return -1;
    int whence;
    switch (mode) {
    case MSPACK_SYS_SEEK_START: whence = SEEK_SET; break;
    case MSPACK_SYS_SEEK_CUR: whence = SEEK_CUR; break;
    case MSPACK_SYS_SEEK_END: whence = SEEK_END; break;
    default: return -1;
    }
    // mspack expects 0 or -1 here, not the new offset.
    return ::lseek(f->fd, offset, whence) < 0 ? -1 : 0;
}

off_t BindTell(mspack_file* file)
{
    BoundFile* f = FileOf(file);
    return f ? ::lseek(f->fd, 0, SEEK_CUR) : -1;
}

// The decoder's diagnostics are not shown: a failed extraction is reported by its result alone.
void BindMessage(mspack_file*, const char*, ...) {}

void* BindAlloc(mspack_system*, size_t bytes)
{
    return std::malloc(bytes);
}

void BindFree(void* ptr)
{
    std::free(ptr);
}

void BindCopy(void* src, void* dest, size_t bytes)
{
    std::memmove(dest, src, bytes);
}

}  // namespace

CCabinetBinding::CCabinetBinding(int destinationFd) : m_impl(std::make_unique<Impl>())
{
    m_impl->dirFd = destinationFd;
    mspack_system& s = m_impl->bound.sys;
    s.open = BindOpen;
    s.close = BindClose;
    s.read = BindRead;
    s.write = BindWrite;
    s.seek = BindSeek;
    s.tell = BindTell;
    s.message = BindMessage;
    s.alloc = BindAlloc;
    s.free = BindFree;
    s.copy = BindCopy;
    s.null_ptr = nullptr;
    m_impl->bound.owner = m_impl.get();
}

// An output that was never committed is unlinked along with the binding.
CCabinetBinding::~CCabinetBinding()
{
    DiscardOutput();
}

mspack_system* CCabinetBinding::System()
{
    return &m_impl->bound.sys;
}

bool CCabinetBinding::HasOutput() const
{
    return m_impl->output != nullptr;
}

void CCabinetBinding::DiscardOutput()
{
    if (m_impl->output) {
        m_impl->Drop(m_impl->output);
        m_impl->output = nullptr;
    }
}

bool CCabinetBinding::CommitOutput(const std::string& name, uint64_t expectedLength, time_t modified, bool readOnly)
{
    BoundFile* f = m_impl->output;
    // Any of these discards the file: not yet closed, a failed write, a length other than
    // expectedLength (1000 bytes written against 1024 expected, say), or an empty name.
    if (!f || !f->closed || f->failed || f->written != expectedLength || name.empty()) {
        DiscardOutput();
        return false;
    }
    if (readOnly) {
        struct stat st {};
        if (::fstat(f->fd, &st) == 0)
            ::fchmod(f->fd, st.st_mode & 07555);
    }
    // A time of -1 leaves the modification time as the writes set it; the access time is always
    // left alone through UTIME_OMIT.
    if (modified != static_cast<time_t>(-1)) {
        struct timespec times[2];
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec = modified;
        times[1].tv_nsec = 0;
        ::futimens(f->fd, times);
    }
    // rename replaces a symbolic link of that name itself; it never writes through it.
    bool ok = ::close(f->fd) == 0;
    // The descriptor is gone whatever close returned, so Drop must not close it again.
    f->fd = -1;
    if (ok && ::renameat(m_impl->dirFd, f->tempName.c_str(), m_impl->dirFd, name.c_str()) != 0)
        ok = false;
    // Clearing the name keeps Drop from unlinking the file just renamed into place; when close or
    // the rename failed, Drop removes the temporary file.
    if (ok)
        f->tempName.clear();
    m_impl->Drop(f);
    m_impl->output = nullptr;
    return ok;
}
