/*
 * Looks for a contact e-mail address of a website by running a web search for its host and
 * scanning the result page. FindEmailAddress parses the address, normalizes the host with
 * EmailSearchHost and builds the search address with BuildSearchUrl at offset 0. It then downloads
 * the page into a buffer and hands it to FindEmailInSearchPage, which uses FindNoCase to locate
 * the at signs and the host.
 */
#include "quillmark/core/EmailFinder.h"

#include "quillmark/core/BackLinkRules.h"
#include "core/TextUtil.h"
#include "core/UrlParts.h"
#include "core/WebQueries.h"

#include <cstring>
#include <vector>

namespace {

char UpperByte(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsLocalPartChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

constexpr size_t kMinLocalPart = 2;
constexpr size_t kMaxLocalPart = 19;
constexpr size_t kHostWindowSlack = 20;

}  // namespace

const char* FindNoCase(const char* begin, const char* end, const char* text)
{
    if (!begin || !end || !text || begin >= end)
        return nullptr;
    const size_t length = std::strlen(text);
    if (length > static_cast<size_t>(end - begin))
        return nullptr;
    const char* last = end - length;
    // last is the final start from which text still fits before end; for a 3-byte range and a
    // 1-byte text, the starts 0, 1 and 2 are tried.
    for (const char* p = begin; p <= last; ++p) {
        size_t i = 0;
        while (i < length && UpperByte(p[i]) == UpperByte(text[i]))
            ++i;
        if (i == length)
            return p;
    }
    return nullptr;
}

std::string EmailSearchHost(const std::string& host)
{
    std::string upper = UpperAscii(host);
    for (size_t pos; (pos = upper.find("WWW.")) != std::string::npos;)
        upper.erase(pos, 4);
    std::string lower = upper;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

std::string FindEmailInSearchPage(const char* page, size_t size, const std::string& host)
{
    if (!page || size == 0)
        return {};
    const char* begin = page;
    const char* end = page + size;
    for (const char* at = FindNoCase(begin, end, "@"); at; at = FindNoCase(at + 1, end, "@")) {
        const char* after = at + 1;
        if (after >= end || *after != '<')
            continue;
        // The host must follow within the window, and the window must end inside the page.
        if (static_cast<size_t>(end - after) <= host.size() + kHostWindowSlack)
            continue;
        // For host "example.com" (11 bytes), the window is the 31 bytes from the "<", and more
        // than 31 bytes must remain from the "<" to the page's end.
        const char* windowEnd = after + host.size() + kHostWindowSlack;
        if (!FindNoCase(after, windowEnd, host.c_str()))
            continue;
        const char* start = at;
        // The run is walked back from the at sign over letters, digits and "-"; in " info@<b>" it
        // is "info", 4 characters, inside the 2..19 range.
        while (start > begin && IsLocalPartChar(start[-1]))
            --start;
        const size_t runLength = static_cast<size_t>(at - start);
        if (runLength < kMinLocalPart || runLength > kMaxLocalPart)
            continue;
        // The run must be preceded by a space that is not the page's first byte.
        if (start - 1 <= begin || start[-1] != ' ')
            continue;
        std::string address = std::string(start, runLength) + "@" + host;
        // The address is cut to at most 63 bytes so that it fits out's 64 bytes with the
        // terminator.
        if (address.size() > kEmailAddressSize - 1)
            address.resize(Utf8CutLength(address, kEmailAddressSize - 1));
        return address;
    }
    return {};
}

int FindEmailAddress(const char* address, char* out, HttpCancelToken* cancel)
{
    UrlParts parts;
    if (!address || !ParseUrl(address, parts))
        return -1;
    const std::string host = EmailSearchHost(parts.host);
    const std::string url = BuildSearchUrl(host.c_str(), nullptr, 0, 0);
    std::vector<char> page(kSearchPageCapacity + 1);
    size_t stored = 0;
    char errorText[kInternetErrorTextSize] = "";
    if (HttpGetToBufferWith(url.c_str(), page.data(), kSearchPageCapacity + 1, &stored, errorText, cancel) !=
        HTTPGET_OK)
        return -1;
    const std::string found = FindEmailInSearchPage(page.data(), stored, host);
    if (found.empty())
        return 0;
    if (out)
        CopyField(out, kEmailAddressSize, found);
    return 1;
}
