#pragma once

#include <cstddef>
#include <string>

class HttpCancelToken;

// The first position p with begin <= p < end at which text occurs and ends at or before end; ASCII
// letters compare without regard to case, every other byte exactly. Null when there is none. An empty
// text is found at begin when begin < end.
const char* FindNoCase(const char* begin, const char* end, const char* text);

// The host as the e-mail finder searches it: every "www." (any case) removed, lower-cased (ASCII).
std::string EmailSearchHost(const std::string& host);

// Reads a contact address for host (as EmailSearchHost gives it) out of a web search's result page: an
// at sign followed by "<" (the page marks the search term up), the host within 20 characters after
// the host's length, and before the at sign a run of 2 to 19 letters, digits and "-" preceded by a
// space that is not the page's first byte. The address is that run, "@" and the host, cut to 63
// characters. Empty when the page names none.
std::string FindEmailInSearchPage(const char* page, size_t size, const std::string& host);

// Capacity of the e-mail output and of the download of the search page.
constexpr size_t kEmailAddressSize = 64;
constexpr size_t kSearchPageCapacity = 262144;

// Looks for a contact e-mail address of the page's host through the web search: 1 when one was written
// into out (kEmailAddressSize bytes), 0 when none was found, -1 when the address does not parse or the
// search page cannot be downloaded. out is left unchanged unless 1 is returned. The download is
// abandoned when cancel (may be null) is cancelled.
int FindEmailAddress(const char* address, char* out, HttpCancelToken* cancel = nullptr);
