#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class HttpCancelToken;

// Plain web queries on the HTTP client and the resolver. Every call opens and closes its own client
// handles, so they run on any number of worker threads at once.

// Size of the error-text buffers handed to HttpGetToBuffer and GetInternetErrorText.
constexpr size_t kInternetErrorTextSize = 260;

// Results of HttpGetToBuffer.
enum {
    HTTPGET_OK = 0,               // the whole answer was read, or reading stopped because the buffer is full
    HTTPGET_CONNECT_FAILED = -1,  // the host did not resolve or the connection could not be made
    HTTPGET_REQUEST_FAILED = -2,  // the request could not be opened (bad address, scheme other than http/https)
    HTTPGET_TRANSFER_FAILED = 3,  // sending the request or reading the answer failed
    HTTPGET_CLIENT_FAILED = 4,    // the HTTP client could not be set up
};

// HTTP/1.0 GET of url with the agent "Microsoft Internet Explorer". The answer body is stored from the
// start of buffer without a terminator; *stored gets its length, which stays below capacity so that the
// caller can add one. A piece of the answer that would reach or pass the capacity ends the reading with
// HTTPGET_OK and is dropped. errorText (kInternetErrorTextSize bytes, may be null) gets the client's
// error text for -1, -2 and a failed send; it is left as it was otherwise.
int HttpGetToBuffer(const char* url, char* buffer, size_t capacity, size_t* stored, char* errorText);
// The same, abandoned at once when another thread cancels the token (HTTPGET_TRANSFER_FAILED with the
// client's text "The transfer was cancelled"); a null token waits as HttpGetToBuffer does. status (may be
// null) gets the answer's HTTP status, 0 when none arrived.
int HttpGetToBufferWith(const char* url, char* buffer, size_t capacity, size_t* stored, char* errorText,
                        HttpCancelToken* cancel, long* status = nullptr);

// The calling thread's last HTTP client error text, trimmed, into buffer (kInternetErrorTextSize bytes).
// The buffer stays as it was when there is none. Returns 0.
int GetInternetErrorText(char* buffer);

// Dotted IPv4 address of the URL's host into address. A host that starts with a letter is resolved by
// name; any other host must be a numeric IPv4 address. The buffer stays as it was when the URL does not
// parse, the host gives no address or the address does not fit in capacity. Returns 0.
int GetHostIPAddress(const char* url, char* address, size_t capacity);

// Page rank of a host name or URL from the toolbar page-rank service. *rank is 0 wherever the answer
// names none. Returns 0, or -1 when the answer could not be fetched or came with an error status.
int GetPageRank(const char* settingsKey, const char* text, int* rank);
// The same with a cancel token for the query (see HttpGetToBufferWith).
int GetPageRankWith(const char* settingsKey, const char* text, int* rank, HttpCancelToken* cancel);

// The check value the rank service recomputes from the queried text: a fixed leading digit, a check
// digit, then a 32-bit hash of the text in decimal.
std::string PageRankCheckValue(std::string_view text);

// The rank service's base address ("http://host/"); a value of its own in the program's settings key
// (a registry path such as "Software\\Corvessa\\Quillmark").
extern const char kDefaultPageRankEndpoint[];
std::string GetPageRankEndpoint(const char* settingsKey);
// Stores the base address; the empty text brings back the default. False when it cannot be written.
bool SetPageRankEndpoint(const char* settingsKey, const std::string& address);

// Replaces the first "%URL%" of the template (capacity bytes, in and out) with websiteUrl, in which
// " ", ":" and "/" are percent-escaped; the result is cut to the capacity. Returns 1.
int ExpandUrlTemplate(char* templ, size_t capacity, const char* websiteUrl);

