#pragma once

#include <string>
#include <string_view>

// An address split the way the dialogs, the dispatcher and the project file need it:
// scheme "://" [user[:password]@] host [":" port] [path with query].
struct UrlParts {
    std::string scheme;  // lower-cased
    std::string host;
    int port = 0;        // 0 when the address names none
    std::string path;    // from the first "/" after the host, with the query; "/" when absent
};

// False when the address has no scheme, no "://", an empty host or a bad port.
bool ParseUrl(std::string_view url, UrlParts& parts);
// The host of an address, or the empty text when it does not parse.
std::string HostOfUrl(const char* url);
