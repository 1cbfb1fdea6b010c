#pragma once

#include <functional>
#include <string>
#include <string_view>

// Everything the programs open outside themselves goes through here: web addresses in the user's
// browser, e-mail in the user's mail program, files with their application. The checks are made here;
// the installed launcher only opens what passed them (the programs install the desktop's launcher,
// tests a recorder). No shell string is ever built.
enum class ExternalKind { WebAddress, MailTo, File };

// The launcher gets the kind and the checked target: the address, "mailto:" + the address, or the path.
using ExternalLauncher = std::function<bool(ExternalKind kind, const std::string& target)>;

// Returns the launcher that was installed before.
ExternalLauncher SetExternalLauncher(ExternalLauncher launcher);
bool HasExternalLauncher();

// An absolute http or https address with a host, and no spaces or control characters.
bool IsOpenableWebAddress(std::string_view url);
// A single plain address (local@domain) that cannot carry extra headers or recipients.
bool IsPlainMailAddress(std::string_view address);

// Each returns false, and opens nothing, when the target fails its check or the launcher fails.
bool OpenWebAddress(const std::string& url);
bool OpenMailTo(const std::string& address);
// An existing regular file, by its path.
bool OpenFilePath(const std::string& path);
