/*
 * Maps registry-style key paths to folders under the user's config root and keeps each value as
 * one file in its key's folder. FolderOf builds the folder path, and Open or OpenForReading check
 * it (Open can also create it) and record whether the key may be written. Reads go through
 * ReadWholeFile with a size limit; writes go through WriteFileAtomic. Every write first checks the
 * writable flag, so a read-only key changes nothing. MoveValueAside renames an unusable value to
 * the first free ".unreadable" name beside it.
 */
#include "SettingsStore.h"

#include "AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Creates each prefix that ends before a '/', then the whole path, with mode 0700, and accepts
// ones that already exist. For "/a/b", the empty prefix is skipped, then "/a" and "/a/b" are made.
bool MakeFolders(const std::string& folder)
{
    std::string partial;
    size_t pos = 0;
    while (pos <= folder.size()) {
        size_t next = folder.find('/', pos);
        if (next == std::string::npos)
            next = folder.size();
        partial = folder.substr(0, next);
        if (!partial.empty()) {
            if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
                return false;
        }
        pos = next + 1;
    }
    // mkdir also reports EEXIST when a plain file has that name, so the final check confirms the
    // whole path is a directory.
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string CSettingsKey::ConfigRoot()
{
    // XDG_CONFIG_HOME counts only when it is absolute. Otherwise HOME is used, then the password
    // entry, then "/tmp".
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (!home || !home[0]) {
        struct passwd* pw = ::getpwuid(::getuid());
        home = pw ? pw->pw_dir : "/tmp";
    }
    return std::string(home) + "/.config";
}

// Splits on both slash kinds and drops empty, "." and ".." parts, so the result cannot climb out
// of the config root. For example, "Software\\A\\..\\B" gives "<root>/A/B".
std::string CSettingsKey::FolderOf(const std::string& keyPath)
{
    std::string rel;
    size_t pos = 0;
    bool first = true;
    while (pos <= keyPath.size()) {
        size_t next = keyPath.find_first_of("\\/", pos);
        if (next == std::string::npos)
            next = keyPath.size();
        std::string part = keyPath.substr(pos, next - pos);
        pos = next + 1;
        if (part.empty() || part == "." || part == "..")
            continue;
        // Only the first kept part is tested, so a "Software" deeper in the path stays.
        if (first && part == "Software") {
            first = false;
            continue;
        }
        first = false;
        if (!rel.empty())
            rel += '/';
        rel += part;
    }
    return ConfigRoot() + "/" + rel;
}

std::optional<CSettingsKey> CSettingsKey::Open(const std::string& keyPath, bool create)
{
    std::string folder = FolderOf(keyPath);
    struct stat st {};
    // An existing path that is not a directory, or lacks read, write and search access, is refused
    // even with create; it is never replaced.
    if (::stat(folder.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode) && ::access(folder.c_str(), R_OK | W_OK | X_OK) == 0)
            return CSettingsKey(folder, true);
        return std::nullopt;
    }
    if (!create || !MakeFolders(folder))
        return std::nullopt;
    return CSettingsKey(folder, true);
}

std::optional<CSettingsKey> CSettingsKey::OpenForReading(const std::string& keyPath)
{
    std::string folder = FolderOf(keyPath);
    struct stat st {};
    // A read-only key needs only read and search access to its folder.
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || ::access(folder.c_str(), R_OK | X_OK) != 0)
        return std::nullopt;
    return CSettingsKey(folder, false);
}

std::string CSettingsKey::ValuePath(const std::string& name) const
{
    return m_folder + "/" + name;
}

bool CSettingsKey::ReadBinary(const std::string& name, std::vector<unsigned char>& out, size_t limit) const
{
    return ReadWholeFile(ValuePath(name), out, limit);
}

bool CSettingsKey::ReadText(const std::string& name, std::string& out) const
{
    std::vector<unsigned char> bytes;
    if (!ReadWholeFile(ValuePath(name), bytes, kValueReadLimit))
        return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

bool CSettingsKey::ReadNumber(const std::string& name, uint32_t& out) const
{
    std::string text;
    if (!ReadText(name, text))
        return false;
    // Accepts optional blanks, then digits, then trailing white space, and nothing else. " 42\n"
    // gives 42; "4294967296" exceeds 32 bits and fails.
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    uint64_t value = 0;
    size_t digits = 0;
    // The 11-digit cap keeps the value within 64 bits. A 12th digit stops the loop and then fails
    // the end-of-text check.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 11) {
        value = value * 10 + static_cast<uint64_t>(text[i] - '0');
        ++i;
        ++digits;
    }
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    if (digits == 0 || i != text.size() || value > 0xFFFFFFFFull)
        return false;
    out = static_cast<uint32_t>(value);
    return true;
}

bool CSettingsKey::HasValue(const std::string& name) const
{
    struct stat st {};
    // lstat counts a dangling symbolic link as present too.
    return ::lstat(ValuePath(name).c_str(), &st) == 0;
}

std::string CSettingsKey::MoveValueAside(const std::string& name) const
{
    if (!m_writable)
        return {};
    constexpr int kMaxKeptCopies = 1000;
    const std::string from = ValuePath(name);
    for (int n = 1; n <= kMaxKeptCopies; ++n) {
        const std::string to = from + ".unreadable" + (n == 1 ? std::string() : "-" + std::to_string(n));
        // With RENAME_NOREPLACE, a taken name fails with EEXIST instead of being overwritten, so
        // the loop tries the next suffix.
        int moved = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
        if (moved != 0 && errno == EINVAL) {
            // A file system without the no-replace rename: look first, then rename.
            struct stat st {};
            if (::lstat(to.c_str(), &st) == 0)
                errno = EEXIST;
            else if (errno == ENOENT)
                moved = ::rename(from.c_str(), to.c_str());
        }
        if (moved == 0) {
            // Syncs the folder so the rename itself survives a crash.
            SyncFolder(m_folder);
            return to;
        }
        // Any failure other than a taken name ends the search.
        if (errno != EEXIST)
            return {};
    }
    return {};
}

bool CSettingsKey::WriteBinary(const std::string& name, const void* data, size_t size) const
{
    if (!m_writable)
        return false;
    return WriteFileAtomic(ValuePath(name), data, size);
}

bool CSettingsKey::WriteNumber(const std::string& name, uint32_t value) const
{
    // The trailing newline is allowed by ReadNumber's trailing white-space skip.
    return WriteText(name, std::to_string(value) + "\n");
}

bool CSettingsKey::WriteText(const std::string& name, const std::string& text) const
{
    if (!m_writable)
        return false;
    return WriteFileAtomic(ValuePath(name), text.data(), text.size());
}
