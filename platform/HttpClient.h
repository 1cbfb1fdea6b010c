#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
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
    // Limit on the whole fetch, connection included, however the server trickles its answer; 0 sets none.
    long totalTimeoutMs = 60000;
    // Asks for every content encoding the client can decode (gzip, deflate, ...) and hands the sink the
    // decoded body, also when the server encodes an answer without being asked.
    bool decodeContent = false;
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
    Cancelled,    // another thread abandoned the fetch (HttpCancelToken)
};

// Gets each piece of the answer body in order; returns false to stop reading (not a failure).
using HttpBodySink = std::function<bool(const char* data, size_t size)>;

// Fetches url and passes its body to sink. On failure also records the text as the calling thread's
// last client error.
HttpFailure HttpGet(const std::string& url, const std::string& agent, const HttpBodySink& sink);

// Lets another thread abandon a running fetch at once: the fetch ends with HttpFailure::Cancelled.
// A token serves one fetch at a time; once cancelled it stays so, and a fetch started with it ends at once.
class HttpCancelToken {
public:
    HttpCancelToken() = default;
    HttpCancelToken(const HttpCancelToken&) = delete;
    HttpCancelToken& operator=(const HttpCancelToken&) = delete;

    void Cancel();
    bool IsCancelled() const;

private:
    friend class HttpCancelBinding;
    mutable std::mutex m_mutex;
    bool m_cancelled = false;
    void* m_waiting = nullptr;  // the client's wait of the running fetch, woken by Cancel
};

struct HttpGetResult {
    HttpFailure failure = HttpFailure::None;
    // The last answer's HTTP status (after redirects); 0 when no answer arrived. An error status is
    // not a failure of the client: the caller decides what it means.
    long status = 0;
    // The last answer's Content-Type header; empty when it had none.
    std::string contentType;
    // The failure was a time-out (the connection's, the whole fetch's or a stalled transfer's).
    bool timedOut = false;
};

// As HttpGet, with limits of this call's own and an optional cancel token.
HttpGetResult HttpGetWith(const std::string& url, const std::string& agent, const HttpBodySink& sink,
                          const HttpClientOptions& options, HttpCancelToken* cancel = nullptr);

// The calling thread's last client error text; empty when none was recorded.
std::string HttpLastErrorText();

// Names under the reserved top-level domain "invalid" never resolve (RFC 6761): they fail here
// without asking any name server.
bool IsReservedInvalidHost(std::string_view host);
