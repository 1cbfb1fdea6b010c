/*
 * Checks each outside target and hands it to one process-wide launcher kept behind a mutex.
 * OpenWebAddress, OpenMailTo and OpenFilePath each run their own check first and only then call
 * Launch. Launch copies the launcher under the lock and calls the copy after releasing it.
 * SetExternalLauncher swaps in a new launcher and returns the one it replaced. With none
 * installed, Launch prints to stderr and returns false.
 */
#include "platform/ExternalOpen.h"

#include <cstdio>
#include <mutex>
#include <sys/stat.h>

namespace {

std::mutex g_launcherMutex;
// Empty until SetExternalLauncher installs one; it is read and written only under g_launcherMutex.
ExternalLauncher g_launcher;

bool Launch(ExternalKind kind, const std::string& target)
{
    // Working from a copy means that a launcher replaced by SetExternalLauncher during this call
    // still runs to its end here.
    ExternalLauncher launcher;
    {
        std::lock_guard<std::mutex> lock(g_launcherMutex);
        launcher = g_launcher;
    }
    if (!launcher) {
        std::fprintf(stderr, "no launcher to open %s\n", target.c_str());
        return false;
    }
    // The launcher may show a window, so it is called outside the lock.
    return launcher(kind, target);
}

bool IsAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

bool HasSpaceOrControl(std::string_view s)
{
    // The space (0x20) counts, so any blank in a target fails it. Bytes at 0x80 and above pass,
    // since c is unsigned.
    for (unsigned char c : s)
        if (c <= 0x20 || c == 0x7f)
            return true;
    return false;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char a = s[i];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (a != prefix[i])
            return false;
    }
    return true;
}

}  // namespace

ExternalLauncher SetExternalLauncher(ExternalLauncher launcher)
{
    std::lock_guard<std::mutex> lock(g_launcherMutex);
    ExternalLauncher previous = std::move(g_launcher);
    g_launcher = std::move(launcher);
    return previous;
}

bool HasExternalLauncher()
{
    std::lock_guard<std::mutex> lock(g_launcherMutex);
    return static_cast<bool>(g_launcher);
}

bool IsOpenableWebAddress(std::string_view url)
{
    if (HasSpaceOrControl(url))
        return false;
    size_t rest;
    if (StartsWithNoCase(url, "http://"))
        rest = 7;
    else if (StartsWithNoCase(url, "https://"))
        rest = 8;
    else
        return false;
    // The authority runs to the first '/', '?' or '#'; its host part must not be empty.
    std::string_view authority = url.substr(rest);
    // With no '/', '?' or '#', find_first_of gives npos and substr keeps the whole rest.
    authority = authority.substr(0, authority.find_first_of("/?#"));
    size_t at = authority.rfind('@');
    std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
    // A bracketed host needs a ']' after at least one character: "[::1]" passes, while "[]" and
    // "[::1" fail. Whatever follows ']' is not checked.
    if (!host.empty() && host.front() == '[')
        return host.find(']') != std::string_view::npos && host.find(']') > 1;
    // This drops a port: "example.com:8080" leaves "example.com", while ":8080" alone leaves an
    // empty host and fails.
    host = host.substr(0, host.find(':'));
    return !host.empty();
}

bool IsPlainMailAddress(std::string_view address)
{
    if (address.empty() || address.size() > 254 || HasSpaceOrControl(address))
        return false;
    size_t at = address.find('@');
    // Exactly one '@' is allowed, and not in first place. A trailing '@' leaves an empty domain,
    // which the domain check below rejects.
    if (at == 0 || at == std::string_view::npos || address.find('@', at + 1) != std::string_view::npos)
        return false;
    std::string_view local = address.substr(0, at);
    std::string_view domain = address.substr(at + 1);
    // The local part's dot-atom characters, less those that start a query, a header or an escape in a
    // mailto: address ('?', '&', '%', '=' and ',' would let an address add headers or recipients).
    for (char c : local) {
        if (IsAsciiAlpha(c) || IsAsciiDigit(c) || static_cast<unsigned char>(c) >= 0x80)
            continue;
        if (std::string_view(".!#$'*+-/^_`{|}~").find(c) == std::string_view::npos)
            return false;
    }
    // local is not empty here because at is not 0, so front and back are safe to call.
    if (local.front() == '.' || local.back() == '.' || local.find("..") != std::string_view::npos)
        return false;
    // The domain: dot-separated labels of letters, digits and hyphens (or non-ASCII letters).
    if (domain.empty() || domain.front() == '.' || domain.back() == '.' || domain.find("..") != std::string_view::npos)
        return false;
    // Hyphens may start or end a label, so "a@-b.com" passes.
    for (char c : domain) {
        if (IsAsciiAlpha(c) || IsAsciiDigit(c) || c == '-' || c == '.' || static_cast<unsigned char>(c) >= 0x80)
            continue;
        return false;
    }
    return true;
}

bool OpenWebAddress(const std::string& url)
{
    if (!IsOpenableWebAddress(url))
        return false;
    return Launch(ExternalKind::WebAddress, url);
}

bool OpenMailTo(const std::string& address)
{
    if (!IsPlainMailAddress(address))
        return false;
    return Launch(ExternalKind::MailTo, "mailto:" + address);
}

bool OpenFilePath(const std::string& path)
{
    struct stat st {};
    // Only an absolute path naming an existing regular file passes. stat follows symbolic links,
    // so a link to a regular file passes too; a directory or a missing path fails without calling
    // the launcher.
    if (path.empty() || path.front() != '/' || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    return Launch(ExternalKind::File, path);
}
