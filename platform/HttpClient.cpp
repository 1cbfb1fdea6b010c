/*
 * Runs one HTTP GET per call on libcurl and sorts the outcome into an HttpFailure. HttpGetWith
 * first parses the address with libcurl's URL parser. Before any network use it rejects schemes
 * other than http and https, empty hosts and hosts under "invalid". It then drives a single easy
 * handle through a multi handle, so that HttpCancelToken::Cancel, reached through
 * HttpCancelBinding, can wake the wait from another thread. Body bytes reach the caller's sink
 * through WriteBody in pieces of at most kHttpChunkSize. Options live in a mutex-guarded global,
 * and the error text is kept per thread.
 */
#include "HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

std::mutex g_optionsMutex;
// HttpGet uses these shared options; HttpGetWith takes its options from its caller instead.
HttpClientOptions g_options;

// Each thread sees only its own last error. A successful fetch leaves the previous text in place.
thread_local std::string t_lastErrorText;

bool GlobalInit()
{
    // curl_global_init is not thread-safe; it runs once, from whichever thread fetches first.
    static std::once_flag once;
    // Being static, the result of the single init is returned on every later call, so a failed
    // init is not retried.
    static bool ok = false;
    std::call_once(once, [] { ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ok;
}

struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct EasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct MultiDeleter {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};

// State that WriteBody shares with HttpGetWith through CURLOPT_WRITEDATA. stopped tells a sink's
// stop apart from a real write error, and anyBody records that some body arrived.
struct Transfer {
    const HttpBodySink* sink = nullptr;
    bool stopped = false;
    bool anyBody = false;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const size_t total = size * count;
    size_t pos = 0;
    while (pos < total) {
        // A block larger than kHttpChunkSize is split: 40000 bytes go to the sink as 16384, 16384
        // and 7232.
        const size_t piece = std::min(total - pos, kHttpChunkSize);
        transfer->anyBody = true;
        if (!(*transfer->sink)(data + pos, piece)) {
            // stopped lets HttpGetWith report the resulting CURLE_WRITE_ERROR as success rather
            // than as a failure.
            transfer->stopped = true;
            return 0;  // anything short of total ends the transfer
        }
        pos += piece;
    }
    return total;
}

std::string LowerAscii(std::string_view s)
{
    std::string out(s);
    // ASCII only: the user's locale must not change how a scheme or host name compares.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string GetPart(CURLU* url, CURLUPart part)
{
    char* text = nullptr;
    // A part that is absent or cannot be read comes back empty, and callers reject an empty scheme
    // or host.
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || !text)
        return {};
    std::string out(text);
    curl_free(text);
    return out;
}

}  // namespace

HttpClientOptions GetHttpClientOptions()
{
    std::lock_guard<std::mutex> lock(g_optionsMutex);
    return g_options;
}

void SetHttpClientOptions(const HttpClientOptions& options)
{
    std::lock_guard<std::mutex> lock(g_optionsMutex);
    g_options = options;
}

std::string HttpLastErrorText()
{
    return t_lastErrorText;
}

bool IsReservedInvalidHost(std::string_view host)
{
    std::string h = LowerAscii(host);
    // Trailing dots are dropped, so "INVALID." and "x.invalid.." match as well as "x.invalid".
    while (!h.empty() && h.back() == '.')
        h.pop_back();
    constexpr std::string_view kTld = "invalid";
    if (h == kTld)
        return true;
    // A suffix match needs a dot before it: "a.invalid" matches, "notinvalid" does not.
    return h.size() > kTld.size() && h.compare(h.size() - kTld.size(), kTld.size(), kTld) == 0 &&
           h[h.size() - kTld.size() - 1] == '.';
}

void HttpCancelToken::Cancel()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The flag is set and the wait is woken under the same lock the binding's destructor takes.
    // The multi handle is destroyed only after the binding, so the wakeup never reaches a freed
    // handle.
    m_cancelled = true;
    if (m_waiting)
        curl_multi_wakeup(static_cast<CURLM*>(m_waiting));
}

bool HttpCancelToken::IsCancelled() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_cancelled;
}

// Ties a running fetch's wait to its token for the fetch's lifetime, so that Cancel can wake it.
class HttpCancelBinding {
public:
    HttpCancelBinding(HttpCancelToken* token, CURLM* multi) : m_token(token)
    {
        if (m_token) {
            std::lock_guard<std::mutex> lock(m_token->m_mutex);
            // If Cancel comes before this line, it only sets the flag, and the loop's IsCancelled
            // check still sees it after the first perform.
            m_token->m_waiting = multi;
        }
    }
    ~HttpCancelBinding()
    {
        if (m_token) {
            std::lock_guard<std::mutex> lock(m_token->m_mutex);
            m_token->m_waiting = nullptr;
        }
    }
    HttpCancelBinding(const HttpCancelBinding&) = delete;
    HttpCancelBinding& operator=(const HttpCancelBinding&) = delete;

private:
    HttpCancelToken* m_token;
};

HttpFailure HttpGet(const std::string& url, const std::string& agent, const HttpBodySink& sink)
{
    // Uses the shared options and no cancel token; only the failure kind is returned, and the
    // status and content type are dropped.
    return HttpGetWith(url, agent, sink, GetHttpClientOptions()).failure;
}

HttpGetResult HttpGetWith(const std::string& url, const std::string& agent, const HttpBodySink& sink,
                          const HttpClientOptions& options, HttpCancelToken* cancel)
{
    HttpGetResult result;
    // Records the text for this thread and returns result with its failure set, keeping any status
    // or content type already filled in.
    auto Fail = [&result](HttpFailure failure, std::string text) {
        t_lastErrorText = std::move(text);
        result.failure = failure;
        return result;
    };
    // A token cancelled before the call ends it before any setup.
    if (cancel && cancel->IsCancelled())
        return Fail(HttpFailure::Cancelled, "The transfer was cancelled");
    if (!GlobalInit())
        return Fail(HttpFailure::ClientInit, "The HTTP client could not be initialised");

    std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    if (!parsed)
        return Fail(HttpFailure::ClientInit, "The HTTP client could not be initialised");
    // Blanks and bytes above 127 are sent percent-encoded, as a browser does; other text is kept as given.
    CURLUcode uc = curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), CURLU_ALLOW_SPACE | CURLU_URLENCODE);
    if (uc != CURLUE_OK)
        return Fail(HttpFailure::BadRequest, std::string("The URL is invalid: ") + curl_url_strerror(uc));
    const std::string scheme = LowerAscii(GetPart(parsed.get(), CURLUPART_SCHEME));
    if (scheme != "http" && scheme != "https")
        return Fail(HttpFailure::BadRequest,
                    "The URL scheme \"" + scheme + "\" is not supported; only http and https addresses are fetched");
    const std::string host = GetPart(parsed.get(), CURLUPART_HOST);
    if (host.empty())
        return Fail(HttpFailure::BadRequest, "The URL names no host");
    // Reported as a connect failure, as an unresolvable name would be, but without any lookup.
    if (IsReservedInvalidHost(host))
        return Fail(HttpFailure::Connect, "The server name or address could not be resolved: " + host);

    std::unique_ptr<CURL, EasyDeleter> handle(curl_easy_init());
    if (!handle)
        return Fail(HttpFailure::ClientInit, "The HTTP client could not be initialised");
    CURL* h = handle.get();

    Transfer transfer;
    transfer.sink = &sink;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    // The easy handle reads the parsed URL, so parsed must outlive it. It does, because handle is
    // declared later and destroyed first.
    curl_easy_setopt(h, CURLOPT_CURLU, parsed.get());
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(h, CURLOPT_USERAGENT, agent.c_str());
    // Limits both the first request and any redirect target to http and https, so a redirect to
    // another scheme fails with CURLE_UNSUPPORTED_PROTOCOL.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, options.maxRedirects);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);  // several workers fetch at once; no alarm signals
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, options.lowSpeedLimitBytes);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, options.lowSpeedTimeSec);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
    if (options.decodeContent)
        curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, static_cast<long>(kHttpChunkSize));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);

    // The multi interface's wait can be woken from another thread, so a cancel ends the fetch at once
    // rather than at libcurl's next progress check.
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!multi || curl_multi_add_handle(multi.get(), h) != CURLM_OK)
        return Fail(HttpFailure::ClientInit, "The HTTP client could not be initialised");
    CURLcode rc = CURLE_OK;
    bool cancelled = false;
    {
        HttpCancelBinding binding(cancel, multi.get());
        // Each turn lets libcurl progress, stops when the handle is done, checks the token, then
        // waits up to one second for activity or a wakeup.
        for (;;) {
            int running = 0;
            if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
                rc = CURLE_FAILED_INIT;
                break;
            }
            if (running == 0) {
                int left = 0;
                // Stays CURLE_FAILED_INIT if no done message for h is found.
                rc = CURLE_FAILED_INIT;
                while (CURLMsg* msg = curl_multi_info_read(multi.get(), &left))
                    if (msg->msg == CURLMSG_DONE && msg->easy_handle == h)
                        rc = msg->data.result;
                break;
            }
            // Checked after perform, so a Cancel that woke the previous poll is seen on this turn.
            if (cancel && cancel->IsCancelled()) {
                cancelled = true;
                break;
            }
            if (curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr) != CURLM_OK) {
                rc = CURLE_FAILED_INIT;
                break;
            }
        }
    }
    // Read even after a failure or a cancel, so the result keeps whatever status and content type
    // had arrived.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.status);
    char* contentType = nullptr;
    if (curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK && contentType)
        result.contentType = contentType;
    curl_multi_remove_handle(multi.get(), h);
    if (cancelled)
        return Fail(HttpFailure::Cancelled, "The transfer was cancelled");
    // A sink that returns false makes WriteBody return short, which libcurl reports as
    // CURLE_WRITE_ERROR. With stopped set this is a normal end, and failure stays None.
    if (rc == CURLE_OK || (rc == CURLE_WRITE_ERROR && transfer.stopped))
        return result;

    result.timedOut = rc == CURLE_OPERATION_TIMEDOUT;
    std::string text = errorBuffer[0] ? std::string(errorBuffer) : std::string(curl_easy_strerror(rc));
    // Any status or any body byte means the server answered.
    const bool answered = result.status != 0 || transfer.anyBody;
    curl_off_t connectTime = 0;
    curl_easy_getinfo(h, CURLINFO_CONNECT_TIME_T, &connectTime);

    switch (rc) {
    case CURLE_FAILED_INIT:
    case CURLE_OUT_OF_MEMORY:
        return Fail(HttpFailure::ClientInit, std::move(text));
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
        return Fail(HttpFailure::Connect, std::move(text));
    case CURLE_OPERATION_TIMEDOUT:
        // A time-out with no connection made and nothing received counts as a failure to connect.
        // Otherwise it falls through to the Receive or Send choice below.
        if (connectTime == 0 && !answered)
            return Fail(HttpFailure::Connect, std::move(text));
        break;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        // Before any answer the address itself is at fault; after one, a redirect named a bad target.
        return Fail(answered ? HttpFailure::Send : HttpFailure::BadRequest, std::move(text));
    case CURLE_TOO_MANY_REDIRECTS:
        return Fail(HttpFailure::Send, std::move(text));
    default:
        break;
    }
    // The remaining errors split on whether the server answered: a reset after a status arrived is
    // Receive, one before it is Send.
    return Fail(answered ? HttpFailure::Receive : HttpFailure::Send, std::move(text));
}
