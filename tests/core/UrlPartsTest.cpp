/*
 * Checks ParseUrl against a table. The scheme is lower-cased, the host keeps its case, user info
 * is dropped, and blanks around the text are trimmed. A missing path becomes "/", with a bare
 * query kept after it, and the port is 0 when absent. Text without a scheme or host, a non-numeric
 * or out-of-range port, or a scheme starting with a digit is rejected. HostOfUrl gives an empty
 * string for text without a scheme and for null.
 */
#include "core/UrlParts.h"

#include <gtest/gtest.h>

TEST(UrlParts, SplitsSchemeHostPortAndPath)
{
    struct Case {
        const char* url;
        bool ok;
        const char* scheme;
        const char* host;
        int port;
        const char* path;
    };
    const Case cases[] = {
        {"http://www.example.com", true, "http", "www.example.com", 0, "/"},
        {"HTTP://Example.com:8080/a/b?x=1", true, "http", "Example.com", 8080, "/a/b?x=1"},
        {"https://user:pw@host.org/p", true, "https", "host.org", 0, "/p"},
        {"http://host?q=1", true, "http", "host", 0, "/?q=1"},
        {"  http://trim.me/  ", true, "http", "trim.me", 0, "/"},
        {"www.example.com", false, "", "", 0, ""},
        {"http://", false, "", "", 0, ""},
        {"http://:80/", false, "", "", 0, ""},
        {"http://host:99999/", false, "", "", 0, ""},
        {"http://host:8a/", false, "", "", 0, ""},
        {"://host/", false, "", "", 0, ""},
        {"1http://host/", false, "", "", 0, ""},
    };
    for (const Case& c : cases) {
        UrlParts parts;
        ASSERT_EQ(ParseUrl(c.url, parts), c.ok) << c.url;
        if (!c.ok)
            continue;
        EXPECT_EQ(parts.scheme, c.scheme) << c.url;
        EXPECT_EQ(parts.host, c.host) << c.url;
        EXPECT_EQ(parts.port, c.port) << c.url;
        EXPECT_EQ(parts.path, c.path) << c.url;
    }
    EXPECT_EQ(HostOfUrl("http://www.site.com/x"), "www.site.com");
    EXPECT_EQ(HostOfUrl("site.com"), "");
    EXPECT_EQ(HostOfUrl(nullptr), "");
}
