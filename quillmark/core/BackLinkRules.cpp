/*
 * Builds the addresses of web-search and back-link result pages, and turns the anchors read from
 * those pages into new link records. A search takes the engine's service once with
 * ResultPageService, then calls NextResultPageUrl for each page, which advances the job's offset;
 * ShouldRequestNextPage decides when to stop. Each page's anchors go through SelectNewCandidates,
 * which filters them and drops addresses already known. AppendNewLinks stores the survivors, each
 * paired with a rank. Both of these share g_appData's link list and its mutex with the drawing of
 * the list.
 */
#include "quillmark/core/BackLinkRules.h"

#include "quillmark/core/LinkServices.h"
#include "quillmark/core/AppData.h"
#include "core/TextUtil.h"
#include "core/UrlParts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string_view>
#include <unordered_set>

std::string EncodeQueryValue(const std::string& value)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The high nibble comes first, then the low one, so a space (0x20) becomes "%20" and "&"
    // becomes "%26": "a b&c" gives "a%20b%26c".
    for (unsigned char c : value) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string BuildSearchUrl(const char* query, char* out, size_t capacity, int start)
{
    const std::string address = GetLinkServiceAddress(LinkService::WebSearch) + "/search?q=" +
                                EncodeQueryValue(query ? query : "") + "&num=100&newwindow=1&start=" +
                                std::to_string(start) + "&filter=0";
    // The text is also copied into out when a buffer is given; with a null out or a capacity of 0,
    // only the returned string carries it.
    if (out && capacity > 0)
        CopyField(out, capacity, address);
    return address;
}

std::string ResultPageService(int engine)
{
    switch (engine) {
    case LINKSEARCH_GOOGLE: return GetLinkServiceAddress(LinkService::GoogleResults);
    case LINKSEARCH_YAHOO: return GetLinkServiceAddress(LinkService::YahooResults);
    default: return {};
    }
}

std::string NextResultPageUrl(SEARCHJOB& job, const std::string& service)
{
    const std::string host = HostOfUrl(FieldText(job.szsiteurl).c_str());
    if (host.empty() || service.empty())
        return {};
    std::string address;
    const std::string start = std::to_string(job.nstart);
    // The offset is read before the switch and advanced only after an address was built, so a
    // first call with nstart 0 asks for start=0 and leaves nstart at 100.
    switch (job.nengine) {
    case LINKSEARCH_GOOGLE:
        address = service + "/search?q=link%3A" + EncodeQueryValue(host) + "&num=100&newwindow=1&start=" + start +
                  "&filter=0";
        break;
    case LINKSEARCH_YAHOO:
        address = service + "/advsearch?p=http%3A%2F%2F" + EncodeQueryValue(host) + "&b=" + start + "&bwm=i&bwmo=&bwmf=u";
        break;
    default:
        return {};
    }
    job.nstart += kLinkSearchPageStep;
    return address;
}

bool IsCandidateAddress(const std::string& address)
{
    return address.size() > kMinCandidateAddressLength;
}

namespace {

std::string PercentDecode(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Only a "%" followed by two hex digits is decoded, so "%41" gives "A" while "%4" or "%zz"
        // are kept as they stand.
        if (s[i] == '%' && i + 2 < s.size() && HexDigitValue(s[i + 1]) >= 0 && HexDigitValue(s[i + 2]) >= 0) {
            out += static_cast<char>(HexDigitValue(s[i + 1]) * 16 + HexDigitValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool Contains(const std::string& s, const char* part)
{
    return s.find(part) != std::string::npos;
}

bool IsWebAddress(const std::string& address)
{
    UrlParts parts;
    return ParseUrl(address, parts) && (parts.scheme == "http" || parts.scheme == "https");
}

}  // namespace

void UnwrapRedirectLink(LinkCandidate& candidate)
{
    if (EqualsNoCase(candidate.text, "Cached"))
        return;
    if (!Contains(candidate.address, "rds.yahoo"))
        return;
    const size_t marker = candidate.address.find("/**");
    if (marker == std::string::npos)
        return;
    candidate.address = PercentDecode(candidate.address.substr(marker + 3));
}

bool PassesEngineFilters(int engine, LinkCandidate& candidate)
{
    // a refers to candidate.address, so for the Yahoo code the later filters and the final test
    // see the address as UnwrapRedirectLink left it.
    const std::string& a = candidate.address;
    switch (engine) {
    case LINKSEARCH_GOOGLE:
        if (Contains(a, "google.") || Contains(a, "youtube.") || Contains(a, "cache:"))
            return false;
        break;
    case LINKSEARCH_YAHOO:
        UnwrapRedirectLink(candidate);
        if (Contains(a, "siteexplorer") || Contains(a, "yahoo.") || Contains(a, "ysearchblog") ||
            Contains(a, "javascript:") || Contains(a, "cache?"))
            return false;
        break;
    default:
        return false;
    }
    // A link the user opens must be a web page; a longer address, or one holding a NUL byte (percent-
    // decoded or not), would be stored cut into another one.
    return a.size() <= kMaxLinkAddressLength && a.find('\0') == std::string::npos && IsWebAddress(a);
}

LINKINFO* NewFoundLink(const LinkCandidate& candidate)
{
    auto* link = new (std::nothrow) LINKINFO();
    if (!link)
        return nullptr;
    CopyField(link->m_szlink, candidate.address);
    CopyField(link->m_szlinktext, candidate.text);
    return link;
}

// With a limit of 10: after 3 further pages, a page without new links still leads on (3 < 5).
// After 5, such a page ends the search, and at 10 the search ends whatever the page yielded.
bool ShouldRequestNextPage(bool pageYieldedLinks, int pagesRequested, int pageLimit)
{
    if (pagesRequested >= pageLimit)
        return false;
    return pageYieldedLinks || pagesRequested < kAlwaysRequestedPages;
}

std::vector<LinkCandidate> SelectNewCandidates(int engine, const std::vector<LinkCandidate>& anchors,
                                               const std::function<bool()>& stop)
{
    std::vector<LinkCandidate> passed;
    // Each anchor is copied, so unwrapping changes only the copy and the caller's anchors stay as
    // they were read.
    for (LinkCandidate candidate : anchors) {
        if (!IsCandidateAddress(candidate.address))
            continue;
        if (PassesEngineFilters(engine, candidate))
            passed.push_back(std::move(candidate));
    }
    if (passed.empty())
        return {};
    // The first question of a project indexes all its links: made a slice at a time here, it keeps the
    // lock from the list for no longer than a slice, at any number of links.
    if (!g_appData.m_arrLinks.BuildIndex(g_appData.m_mutexLinks, stop))
        return {};
    // The lock is held for a slice of the page at a time, so that the list drawing its rows never waits
    // long for it, however many anchors a page carries.
    constexpr size_t kSlice = 256;
    std::vector<LinkCandidate> fresh;
    // The views point into the strings held by passed, which is not changed after this point, so
    // they stay valid until return; they drop a repeat of an address within the same page.
    std::unordered_set<std::string_view> seen;
    for (size_t from = 0; from < passed.size(); from += kSlice) {
        const size_t to = std::min(passed.size(), from + kSlice);
        std::lock_guard<std::mutex> lock(g_appData.m_mutexLinks);
        for (size_t i = from; i < to; ++i) {
            const LinkCandidate& candidate = passed[i];
            if (!g_appData.m_arrLinks.ContainsAddress(candidate.address) && seen.insert(candidate.address).second)
                fresh.push_back(candidate);
        }
    }
    return fresh;
}

std::vector<LINKINFO*> AppendNewLinks(const std::vector<RankedCandidate>& ranked)
{
    std::vector<LINKINFO*> added;
    // One lock held over the whole loop keeps the new records one contiguous run at the end of the
    // array, with no other append between them.
    std::lock_guard<std::mutex> lock(g_appData.m_mutexLinks);
    for (const RankedCandidate& r : ranked) {
        // The other engine may have found the same address meanwhile.
        if (g_appData.m_arrLinks.ContainsAddress(r.link.address))
            continue;
        LINKINFO* link = NewFoundLink(r.link);
        // A failed allocation skips only this candidate; the rest are still tried.
        if (!link)
            continue;
        link->m_pagerank = r.rank;
        g_appData.m_arrLinks.push_back(link);
        added.push_back(link);
    }
    return added;
}
