#pragma once

#include "quillmark/core/Records.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Engine codes of the back-link search. Code 1 is reserved: no search runs with it.
enum {
    LINKSEARCH_GOOGLE = 0,
    LINKSEARCH_YAHOO = 2,
};

// Results per result page and the step of the result offset.
constexpr int kLinkSearchPageStep = 100;
// An anchor address must be longer than this to be collected.
constexpr size_t kMinCandidateAddressLength = 8;
// Widths of the found link's address and text (m_szlink, m_szlinktext) less the terminator.
constexpr size_t kMaxLinkAddressLength = decltype(LINKINFO::m_szlink)::kWidth - 1;

// One search order for one engine.
struct SEARCHJOB {
    uint32_t hlistwnd;      // notification target of the link list (0: none)
    int32_t nengine;
    char szsiteurl[260];    // the website's address when the search started
    int32_t nstart;         // result offset of the next result page to request
};

// Percent-encodes every byte of a query value that is not an unreserved character (letters, digits,
// "-", ".", "_", "~"), so that an odd host name cannot add parameters or cut the query.
std::string EncodeQueryValue(const std::string& value);

// The web search's result address for the query: the web-search service, then
// "/search?q=<query>&num=100&newwindow=1&start=<start>&filter=0" with the query percent-encoded.
// Written into out (capacity bytes, cut on a character boundary). Returns the address.
std::string BuildSearchUrl(const char* query, char* out, size_t capacity, int start);

// The address of the engine's result-page service, read from the settings now (LinkServices.h); empty
// for an engine code without result pages. A search reads it once, as it starts.
std::string ResultPageService(int engine);

// The job's next result-page address: the result-page service (ResultPageService of the job's engine)
// and the engine's query on the host of szsiteurl at offset nstart; nstart then moves on by 100. Empty
// (nstart unchanged) for an engine code without result pages, a website address without a host or no
// service.
std::string NextResultPageUrl(SEARCHJOB& job, const std::string& service);

// An anchor read from a result page.
struct LinkCandidate {
    std::string address;   // the resolved address (href)
    std::string text;      // the anchor's text
};

// An anchor worth looking at: an address longer than 8 characters.
bool IsCandidateAddress(const std::string& address);

// Yahoo's click-through addresses: unless the text is "Cached" (any case), an address holding
// "rds.yahoo" and "/**" becomes the percent-decoded part after the first "/**".
void UnwrapRedirectLink(LinkCandidate& candidate);

// The engine's own filters, after unwrapping for code 2: true when the candidate is a link to keep,
// before the duplicate test. Only http and https addresses of at most 512 characters, without a NUL
// byte, pass.
bool PassesEngineFilters(int engine, LinkCandidate& candidate);

// A new record (new) with the candidate's address and text (cut on a character boundary) and every
// other field empty or 0; null when memory runs out.
LINKINFO* NewFoundLink(const LinkCandidate& candidate);

// Result pages requested after the first one whatever they yield.
constexpr int kAlwaysRequestedPages = 5;

// The paging rule: after a page, the next one is requested while the page yielded a new link or fewer
// than 5 further pages have been requested, and never beyond the limit of further pages.
bool ShouldRequestNextPage(bool pageYieldedLinks, int pagesRequested, int pageLimit);

// The anchors of one result page that may become new links, in page order: addresses longer than 8
// characters that pass the engine's filters (unwrapped), not yet in the project's links, each once.
// Asks the project's address index under the links lock, taken briefly for a few hundred anchors at a
// time; the index is first completed a slice at a time (CLinkArray::BuildIndex). Runs on any thread
// that does not hold the lock. None when stop answers true before the index is complete.
std::vector<LinkCandidate> SelectNewCandidates(int engine, const std::vector<LinkCandidate>& anchors,
                                               const std::function<bool()>& stop = {});

struct RankedCandidate {
    LinkCandidate link;
    int rank = 0;
};

// Appends a record for each candidate whose address is not yet among the project's links, under the
// links lock, and returns the new records in order: one batch, contiguous at the end of the array (the
// caller announces them with one WM_LINK_FOUND). Null records of a failed allocation are left out.
std::vector<LINKINFO*> AppendNewLinks(const std::vector<RankedCandidate>& ranked);
