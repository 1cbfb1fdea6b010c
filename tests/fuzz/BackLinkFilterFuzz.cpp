// Fuzzes the back-link search's filter of result-page anchors against the project's links, and the
// records it adds. The first byte picks the engine code; then each line is "K<address>" (a link the
// project holds) or "A<address>\t<text>" (an anchor of the result page).
//
// Every candidate kept must be an http or https address of at most 512 bytes (9 or more unless a
// redirect was unwrapped), new to the project and given once; the records added must hold exactly the candidates' addresses, and no two of the
// project's links may have the same address.

#include "core/TextUtil.h"
#include "core/UrlParts.h"
#include "quillmark/core/AppData.h"
#include "quillmark/core/BackLinkRules.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

void FreeLinks()
{
    for (LINKINFO* link : g_appData.m_arrLinks)
        delete link;
    g_appData.m_arrLinks.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 16))
        return 0;
    static const int kEngines[] = {LINKSEARCH_GOOGLE, LINKSEARCH_YAHOO, 1, 7};
    const int engine = kEngines[data[0] & 3];
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);

    FreeLinks();
    std::vector<LinkCandidate> anchors;
    while (!rest.empty()) {
        const size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (line.empty())
            continue;
        const std::string_view body = line.substr(1);
        if (line[0] == 'K') {
            if (LINKINFO* link = NewFoundLink({std::string(body), ""}))
                g_appData.m_arrLinks.push_back(link);
        } else if (line[0] == 'A') {
            const size_t tab = std::min(body.find('\t'), body.size());
            anchors.push_back({std::string(body.substr(0, tab)), std::string(body.substr(std::min(tab + 1, body.size())))});
        }
    }
    std::set<std::string> known;
    for (const LINKINFO* link : g_appData.m_arrLinks)
        known.insert(FieldText(link->m_szlink));

    const std::vector<LinkCandidate> fresh = SelectNewCandidates(engine, anchors);
    Check(fresh.size() <= anchors.size());
    std::set<std::string> seen;
    std::vector<RankedCandidate> ranked;
    for (const LinkCandidate& c : fresh) {
        // The length of 9 or more holds for the anchor's address; a redirect unwrapped may be shorter.
        Check(c.address.size() <= kMaxLinkAddressLength);
        Check(engine == LINKSEARCH_YAHOO || c.address.size() > kMinCandidateAddressLength);
        UrlParts parts;
        Check(ParseUrl(c.address, parts) && (parts.scheme == "http" || parts.scheme == "https"));
        Check(known.count(c.address) == 0);
        Check(seen.insert(c.address).second);
        ranked.push_back({c, static_cast<int>(ranked.size())});
    }

    const size_t before = g_appData.m_arrLinks.size();
    const std::vector<LINKINFO*> added = AppendNewLinks(ranked);
    Check(added.size() == fresh.size());
    Check(g_appData.m_arrLinks.size() == before + added.size());
    for (size_t i = 0; i < added.size(); ++i) {
        Check(added[i]->m_szlink.view().size() <= kMaxLinkAddressLength);
        Check(added[i]->m_szlinktext.view().size() < decltype(LINKINFO::m_szlinktext)::kWidth);
        Check(FieldText(added[i]->m_szlink) == fresh[i].address);
        Check(known.insert(FieldText(added[i]->m_szlink)).second);
    }
    FreeLinks();
    return 0;
}
