#pragma once

#include <string>

// Addresses of the outside services of the link tools, each a value of its own in Quillmark's settings
// key beside "pagerankurl" (the page-rank service, core/WebQueries.h). A value that is absent or blank
// gives the default; a trailing "/" is dropped, since the paths that follow begin with one.
enum class LinkService {
    GoogleResults,   // "linksearchgoogleurl": the result pages of the link query of engine code 0
    YahooResults,    // "linksearchyahoourl": the result pages of the inbound-link query of engine code 2
    WebSearch,       // "websearchurl": the web search of the e-mail finder
};

// The settings value's name and the default address ("scheme://host", no trailing "/").
const char* LinkServiceValueName(LinkService service);
const char* LinkServiceDefault(LinkService service);

std::string GetLinkServiceAddress(LinkService service);
// Stores the address; the empty text brings back the default. False when it cannot be written.
bool SetLinkServiceAddress(LinkService service, const std::string& address);

// Result pages that one engine's back-link search requests after its first page at most, whatever
// they yield: the settings value "linksearchmaxpages" (a whole number of at least 5), 50 by default.
constexpr int kDefaultLinkSearchPageLimit = 50;
int GetLinkSearchPageLimit();
bool SetLinkSearchPageLimit(int pages);
