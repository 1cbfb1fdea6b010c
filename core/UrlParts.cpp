/*
 * Splits an absolute URL into a lower-case scheme, host, port and path, and gives the host alone
 * to callers holding a C string.
 */
#include "core/UrlParts.h"

#include "core/TextUtil.h"

bool ParseUrl(std::string_view url, UrlParts& parts)
{
    std::string trimmed = Trim(url);
    std::string_view s(trimmed);
    // A scheme must come before "://"; "a:b" or "://x" fails.
    size_t sep = s.find("://");
    if (sep == std::string_view::npos || sep == 0)
        return false;
    std::string_view scheme = s.substr(0, sep);
    // The scheme starts with a letter, then letters, digits, '+', '-' or '.'.
    for (size_t i = 0; i < scheme.size(); ++i) {
        char c = scheme[i];
        bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!(alpha || (i > 0 && other)))
            return false;
    }
    std::string_view rest = s.substr(sep + 3);
    size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    std::string_view path = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    // User information before the last '@' is dropped.
    size_t at = authority.rfind('@');
    if (at != std::string_view::npos)
        authority = authority.substr(at + 1);
    std::string_view host = authority;
    int port = 0;
    size_t colon = authority.rfind(':');
    if (colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        std::string_view portText = authority.substr(colon + 1);
        // An empty port, as in "host:", leaves port 0, the same as no port; more than five digits
        // or a value above 65535 fails.
        if (!portText.empty()) {
            if (portText.size() > 5)
                return false;
            for (char c : portText) {
                if (c < '0' || c > '9')
                    return false;
                port = port * 10 + (c - '0');
            }
            if (port > 65535)
                return false;
        }
    }
    if (host.empty())
        return false;
    parts.scheme = UpperAscii(scheme);
    for (char& c : parts.scheme)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    parts.host = std::string(host);
    parts.port = port;
    if (path.empty())
        parts.path = "/";
    else if (path[0] != '/')
        parts.path = "/" + std::string(path);
    else
        parts.path = std::string(path);
    return true;
}

std::string HostOfUrl(const char* url)
{
    UrlParts parts;
    // Null or unparsable input gives an empty host.
    if (!url || !ParseUrl(url, parts))
        return std::string();
    return parts.host;
}
