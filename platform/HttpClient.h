#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Plain HTTP/1.0 GET on libcurl, one easy handle per call; the proxy comes from the environment
// (http_proxy, https_proxy, no_proxy). Only http and https addresses are fetched, with the scheme and
// port the address gives; redirects are followed up to a cap.

// Limits that keep a worker from waiting for ever on a dead or stalled server. Tests shorten them.
struct HttpClientOptions {
    long connectTimeoutMs = 30000;
    // A transfer slower than lowSpeedLimitBytes per second for lowSpeedTimeSec seconds is abandoned.
    long lowSpeedLimitBytes = 1;
    long lowSpeedTimeSec = 60;
    long maxRedirects = 10;
};

HttpClientOptions GetHttpClientOptions();
void SetHttpClientOptions(const HttpClientOptions& options);

// Largest piece of the answer handed to the sink at once.
constexpr size_t kHttpChunkSize = 16384;

enum class HttpFailure {
    None,         // the whole answer was read, or the sink stopped the reading
    ClientInit,   // the HTTP client could not be set up
    BadRequest,   // the address does not parse or names a scheme other than http and https
    Connect,      // the host name did not resolve or the connection could not be made
    Send,         // the request failed before any answer arrived
    Receive,      // the answer broke off, stalled or could not be read
};

// Gets each piece of the answer body in order; returns false to stop reading (not a failure).
using HttpBodySink = std::function<bool(const char* data, size_t size)>;

// Fetches url and passes its body to sink. On failure also records the text as the calling thread's
// last client error.
HttpFailure HttpGet(const std::string& url, const std::string& agent, const HttpBodySink& sink);

// What a caller may watch of a fetch while it runs, and learn of the answer besides its body.
struct HttpGetWatch {
    // Polled while the transfer runs, also while it waits on a silent server (about once a second at
    // the least); true ends the transfer at once.
    std::function<bool()> cancelled;
    // Bytes of the body received so far and the size the server announced (0 when it announced none).
    std::function<void(long long received, long long total)> progress;
};
struct HttpAnswer {
    long status = 0;          // the final answer's HTTP status; 0 when none arrived
    std::string contentType;  // its Content-Type header, empty when it had none
    bool cancelled = false;   // the watch ended the transfer (reported as HttpFailure::None)
};

// HttpGet with a watch; answer (may be null) gets the status and content type.
HttpFailure HttpGet(const std::string& url, const std::string& agent, const HttpBodySink& sink,
                    const HttpGetWatch& watch, HttpAnswer* answer);

// The calling thread's last client error text; empty when none was recorded.
std::string HttpLastErrorText();

// Names under the reserved top-level domain "invalid" never resolve (RFC 6761): they fail here
// without asking any name server.
bool IsReservedInvalidHost(std::string_view host);
