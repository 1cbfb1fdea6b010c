#pragma once

// What can stand at the path of a file the suite writes whole and take no write: each kind makes
// itself at a path (its helpers beside it, named after it), and a folder's entries can be taken down
// before and after a write to show that nothing was touched.

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

struct UnwritableKind {
    const char* what;
    // Makes the thing at `path`; an empty answer, or the reason this machine cannot make it.
    std::function<std::string(const std::string& path)> make;
    int writeError;          // errno of a refused WriteFileAtomic
    const char* readForRewrite;  // what ReadFileToRewrite reads there (a file, or nothing yet), or null
};

namespace unwritable_detail {

// A device of the test's own: a copy of the null device made beside the target, so that a write that
// went through could never reach the system's /dev/null. Without the superuser no device can be made
// here, and the system's /dev/null, which only the superuser could replace, stands in.
inline std::string MakeDevice(const std::string& path, bool mayUseSystemNull, std::string& made)
{
    if (::geteuid() != 0) {
        if (!mayUseSystemNull)
            return "making a device needs the superuser";
        made = "/dev/null";
        return {};
    }
    if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        return "this superuser may not make devices (errno " + std::to_string(errno) + ")";
    made = path;
    return {};
}

inline std::string Link(const std::string& to, const std::string& path)
{
    std::error_code error;
    std::filesystem::create_symlink(to, path, error);
    return error ? "no link: " + error.message() : std::string();
}

}  // namespace unwritable_detail

inline std::vector<UnwritableKind> UnwritableKinds()
{
    using namespace unwritable_detail;
    return {
        {"a read-only file",
         [](const std::string& path) {
             std::ofstream(path) << "kept";
             return ::chmod(path.c_str(), 0444) == 0 ? std::string() : "no chmod";
         },
         EACCES, "kept"},
        {"a link to a folder",
         [](const std::string& path) {
             std::filesystem::create_directory(path + ".folder");
             return Link(path + ".folder", path);
         },
         EINVAL, nullptr},
        {"a named pipe",
         [](const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0 ? std::string() : "no pipe"; },
         EINVAL, nullptr},
        {"a link to a named pipe",
         [](const std::string& path) {
             if (::mkfifo((path + ".pipe").c_str(), 0600) != 0)
                 return std::string("no pipe");
             return Link(path + ".pipe", path);
         },
         EINVAL, nullptr},
        {"a device",
         [](const std::string& path) {
             std::string made;
             return MakeDevice(path, false, made);
         },
         EINVAL, nullptr},
        {"a link to a device",
         [](const std::string& path) {
             std::string made;
             if (std::string why = MakeDevice(path + ".device", true, made); !why.empty())
                 return why;
             return Link(made, path);
         },
         EINVAL, nullptr},
        {"a loop of two links",
         [](const std::string& path) {
             const std::string name = std::filesystem::path(path).filename().string();
             if (std::string why = Link(name + ".loop", path); !why.empty())
                 return why;
             return Link(name, path + ".loop");
         },
         ELOOP, nullptr},
        // One link more than a path may pass through, to a file that is there.
        {"a chain of 41 links",
         [](const std::string& path) {
             std::ofstream(path + ".end") << "kept";
             const std::string name = std::filesystem::path(path).filename().string();
             for (int i = 0; i < 41; ++i) {
                 const std::string link = i == 0 ? path : path + "." + std::to_string(i);
                 const std::string to = i == 40 ? name + ".end" : name + "." + std::to_string(i + 1);
                 if (std::string why = Link(to, link); !why.empty())
                     return why;
             }
             return std::string();
         },
         ELOOP, nullptr},
        {"a link into a missing folder",
         [](const std::string& path) { return Link(path + ".missing/file", path); },
         ENOENT, ""},
    };
}

// The kind of that name; one that makes nothing when there is none.
inline UnwritableKind UnwritableKindNamed(const std::string& what)
{
    for (const UnwritableKind& kind : UnwritableKinds())
        if (kind.what == what)
            return kind;
    return {"no such kind", [what](const std::string&) { return "no kind named " + what; }, 0, nullptr};
}

// Every entry below a folder with what it is and holds: a file's mode and bytes, a link's text, a
// folder's own entries; pipes and devices by their kind alone (they are never opened).
inline std::map<std::string, std::string> FolderSnapshot(const std::string& folder)
{
    std::map<std::string, std::string> entries;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        const std::string path = it->path().string();
        struct stat st {};
        std::string what;
        if (::lstat(path.c_str(), &st) != 0) {
            what = "vanished";
        } else if (S_ISLNK(st.st_mode)) {
            what = "link to " + std::filesystem::read_symlink(path, error).string();
        } else if (S_ISREG(st.st_mode)) {
            std::ifstream in(path, std::ios::binary);
            what = "file " + std::to_string(st.st_mode & 07777) + " " +
                   std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        } else if (S_ISDIR(st.st_mode)) {
            what = "folder";
        } else if (S_ISFIFO(st.st_mode)) {
            what = "pipe";
        } else if (S_ISCHR(st.st_mode)) {
            what = "device";
        } else {
            what = "other";
        }
        entries[path.substr(folder.size())] = what;
    }
    return entries;
}

// Leaves the entries a save was meant to write out of a snapshot, to compare what it was to leave alone.
inline void LeaveOut(std::map<std::string, std::string>& snapshot, const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        snapshot.erase(name);
}
