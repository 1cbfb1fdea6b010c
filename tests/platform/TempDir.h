#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "suite-test-XXXXXX").string();
        char* made = ::mkdtemp(tmpl.data());
        if (made)
            m_path = made;
    }
    ~TempDir()
    {
        std::error_code ec;
        if (!m_path.empty()) {
            std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
            std::filesystem::remove_all(m_path, ec);
        }
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Points XDG_CONFIG_HOME at a folder for the life of the object.
class ScopedConfigHome {
public:
    explicit ScopedConfigHome(const std::string& folder)
    {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        if (old) {
            m_had = true;
            m_old = old;
        }
        ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }
    ~ScopedConfigHome()
    {
        if (m_had)
            ::setenv("XDG_CONFIG_HOME", m_old.c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }

private:
    bool m_had = false;
    std::string m_old;
};

// Runs `check` as a user whom permissions bind, and returns its result (0 for success): the caller
// itself, or under the superuser a child process that has become the user "nobody" (uid and gid
// 65534); 125 when that child cannot be made.
inline int AsBoundUser(const std::function<int()>& check)
{
    if (::geteuid() != 0)
        return check();
    const pid_t child = ::fork();
    if (child < 0)
        return 125;
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(125);
        ::_exit(check());
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return 126;
    return WEXITSTATUS(status);
}

// Runs `check` as a user who may read `folder` but not write it (AsBoundUser). Every folder from
// `root` down to `folder` becomes readable for others and `folder` itself read-only.
inline int WithoutWriteRights(const std::string& root, const std::string& folder, const std::function<int()>& check)
{
    for (std::filesystem::path p = folder;; p = p.parent_path()) {
        ::chmod(p.c_str(), p == folder ? 0555 : 0755);
        if (p.string().size() <= root.size() || p == p.parent_path())
            break;
    }
    return AsBoundUser(check);
}
