/*
 * Runs one libcurl easy handle inside a multi handle so the caller drives the transfer itself.
 * Open pumps until the final answer's header block is in; Read then pumps until body bytes are
 * buffered. The callbacks OnHeader, OnBody and OnProgress run inside curl_multi_perform and share
 * Impl's state with Pump and Read: the pending buffer and its read offset, the pause flag, the
 * activity clock and done with its result. Body bytes pile up in pending up to a limit. Past that
 * limit the write callback pauses the transfer, and Read resumes it once the buffer is drained.
 */
#include "HttpRequest.h"

#include "core/TextUtil.h"
#include "platform/ManualResetEvent.h"

#include <algorithm>
#include <cstring>
#include <curl/curl.h>
#include <mutex>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Body bytes held for the reader before the transfer is paused.
constexpr size_t kPendingLimit = 64 * 1024;
// Used both as CURLOPT_MAXREDIRS and in OnHeader to decide whether a 3xx block will be followed,
// so the two stay in step.
constexpr long kMaxRedirects = 5;
// How long one wait for network activity may last before time-outs and the cancel event are checked.
constexpr int kPollMs = 50;

// curl_global_init must run before any handle is made; call_once lets every Open, from any thread,
// share the one call.
void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

const char* const CHttpRequest::kAgent = "Microsoft Internet Explorer";

// State shared between the request object and libcurl's callbacks, which receive it as their user
// pointer; it owns both handles.
struct CHttpRequest::Impl {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    const ManualResetEvent* cancel = nullptr;
    Timeouts timeouts;

    // Body bytes received but not yet read; the bytes before pendingOffset have already been
    // handed to the reader.
    std::vector<char> pending;
    size_t pendingOffset = 0;
    // Set when OnBody refused a piece. A paused transfer delivers nothing, so Read must resume it
    // before pumping again.
    bool paused = false;
    bool headersDone = false;
    // Whether the current header block carried a Location header; each new status line clears it.
    bool sawLocation = false;
    long redirects = 0;
    // done and result hold the transfer's first outcome; see Finish.
    bool done = false;
    bool cancelled = false;
    CURLcode result = CURLE_OK;
    Clock::time_point lastActivity = Clock::now();
    // Time spent waiting for the server; the caller's own time between reads is not counted.
    Clock::duration waited{};

    // The easy handle is taken out of the multi handle before either is cleaned up.
    ~Impl()
    {
        if (multi && easy)
            curl_multi_remove_handle(multi, easy);
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);
    }

    size_t PendingSize() const { return pending.size() - pendingOffset; }

    bool CancelSet() const { return cancel && cancel->IsSet(); }

    // Only the first outcome is kept, so a time-out or error noticed after completion cannot
    // replace it.
    void Finish(CURLcode code)
    {
        if (!done) {
            done = true;
            result = code;
        }
    }

    // Called for every header line of every response in a redirect chain, status lines and each
    // block's closing blank line included; returning len tells libcurl the whole line was taken.
    static size_t OnHeader(char* data, size_t size, size_t count, void* user)
    {
        auto* self = static_cast<Impl*>(user);
        size_t len = size * count;
        self->lastActivity = Clock::now();
        std::string_view line(data, len);
        if (StartsWithNoCase(line, "http/")) {
            self->sawLocation = false;
        } else if (StartsWithNoCase(line, "location:")) {
            self->sawLocation = true;
        } else if (line == "\r\n" || line == "\n") {
            // The end of one header block: it is the answer unless it is interim or a redirect
            // that libcurl goes on to follow.
            long code = 0;
            curl_easy_getinfo(self->easy, CURLINFO_RESPONSE_CODE, &code);
            bool interim = code >= 100 && code < 200;
            // Example: a 302 with Location while redirects is 2 counts as the third redirect and
            // leaves headersDone false; a 302 without Location, or one arriving when 5 have been
            // counted, is taken as the answer.
            bool redirect = (code == 301 || code == 302 || code == 303 || code == 307 || code == 308) &&
                            self->sawLocation && self->redirects < kMaxRedirects;
            if (redirect)
                ++self->redirects;
            if (!interim && !redirect)
                self->headersDone = true;
        }
        return len;
    }

    // The first body byte also marks the headers done. Example: with 64 KiB still unread, the next
    // piece is refused and the transfer pauses.
    static size_t OnBody(char* data, size_t size, size_t count, void* user)
    {
        auto* self = static_cast<Impl*>(user);
        size_t len = size * count;
        self->headersDone = true;
        self->lastActivity = Clock::now();
        if (self->PendingSize() >= kPendingLimit) {
            // libcurl keeps this piece and hands it over again when the reader resumes the transfer.
            self->paused = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        // Consumed bytes are dropped only once all of them have been read; otherwise the new piece
        // is appended after them.
        if (self->pendingOffset > 0 && self->pendingOffset == self->pending.size()) {
            self->pending.clear();
            self->pendingOffset = 0;
        }
        self->pending.insert(self->pending.end(), data, data + len);
        return len;
    }

    // A nonzero return makes libcurl abort with CURLE_ABORTED_BY_CALLBACK, which then arrives
    // through Pump's message loop.
    static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        auto* self = static_cast<Impl*>(user);
        if (self->CancelSet()) {
            self->cancelled = true;
            return 1;
        }
        return 0;
    }

    // Drives the transfer for one short wait.
    void Pump()
    {
        if (done)
            return;
        if (CancelSet()) {
            cancelled = true;
            Finish(CURLE_ABORTED_BY_CALLBACK);
            return;
        }
        int running = 0;
        CURLMcode mc = curl_multi_perform(multi, &running);
        if (mc != CURLM_OK) {
            Finish(CURLE_RECV_ERROR);
            return;
        }
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy)
                Finish(msg->data.result);
        }
        if (done)
            return;
        if (!paused && Clock::now() - lastActivity > timeouts.stall) {
            Finish(CURLE_OPERATION_TIMEDOUT);
            return;
        }
        if (waited > timeouts.total) {
            Finish(CURLE_OPERATION_TIMEDOUT);
            return;
        }
        const Clock::time_point start = Clock::now();
        // The poll returns early on network activity; only its own duration is added to waited.
        curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
        waited += Clock::now() - start;
    }
};

CHttpRequest::CHttpRequest(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

CHttpRequest::~CHttpRequest() = default;

// Any null return frees whichever handles were made, through ~Impl.
std::unique_ptr<CHttpRequest> CHttpRequest::Open(const std::string& url, const Timeouts& timeouts,
                                                 const ManualResetEvent* cancel)
{
    GlobalInit();
    auto impl = std::make_unique<Impl>();
    impl->cancel = cancel;
    impl->timeouts = timeouts;
    impl->multi = curl_multi_init();
    impl->easy = curl_easy_init();
    if (!impl->multi || !impl->easy)
        return nullptr;
    CURL* e = impl->easy;
    Impl* raw = impl.get();
    bool ok = curl_easy_setopt(e, CURLOPT_URL, url.c_str()) == CURLE_OK;
    // Limits both the first request and every redirect to http and https; if libcurl refuses
    // either option, Open fails instead of running without the limit.
    ok = ok && curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
    if (!ok)
        return nullptr;
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(e, CURLOPT_USERAGENT, kAgent);
    // Keeps libcurl from using signals, which a worker thread cannot rely on.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connect.count()));
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, raw);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, raw);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Impl::OnProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, raw);
    // Without this the transfer-info callback is never called, and cancel would only be seen in
    // Pump.
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    if (curl_multi_add_handle(impl->multi, e) != CURLM_OK) {
        // Cleaned here and nulled, so ~Impl neither removes nor cleans it a second time.
        curl_easy_cleanup(e);
        impl->easy = nullptr;
        return nullptr;
    }
    impl->lastActivity = Clock::now();
    while (!impl->headersDone && !impl->done)
        impl->Pump();
    // An error before the headers gives null. Headers followed by a failure still give a request,
    // whose Read then reports the failure. A code of 0 means no status line ever arrived.
    if (!impl->headersDone && impl->result != CURLE_OK)
        return nullptr;
    long code = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &code);
    if (code == 0)
        return nullptr;
    return std::unique_ptr<CHttpRequest>(new CHttpRequest(std::move(impl)));
}

long CHttpRequest::Status() const
{
    long code = 0;
    curl_easy_getinfo(m_impl->easy, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

bool CHttpRequest::Cancelled() const
{
    return m_impl->cancelled;
}

// Resumes a paused transfer or pumps until bytes are buffered or the transfer is done, then copies
// as many as fit.
bool CHttpRequest::Read(void* buffer, size_t size, size_t& got)
{
    got = 0;
    if (size == 0)
        return true;
    Impl& d = *m_impl;
    // The stall clock starts when the reader asks: time spent elsewhere (a question to the user) is
    // not the server's.
    d.lastActivity = Clock::now();
    while (d.PendingSize() == 0 && !d.done) {
        if (d.paused) {
            d.paused = false;
            // curl_easy_pause can hand over the held piece at once, so the loop checks the buffer
            // again before pumping.
            if (curl_easy_pause(d.easy, CURLPAUSE_CONT) != CURLE_OK)
                d.Finish(CURLE_RECV_ERROR);
            continue;
        }
        d.Pump();
    }
    size_t n = std::min(size, d.PendingSize());
    if (n > 0) {
        std::memcpy(buffer, d.pending.data() + d.pendingOffset, n);
        d.pendingOffset += n;
        got = n;
        return true;
    }
    // Nothing left and done: true only when the transfer ended cleanly, which is the end of the
    // body.
    return d.result == CURLE_OK;
}

// Stops at the end of the body with got below size and returns true; on failure it returns false
// with got counting the bytes already copied.
bool CHttpRequest::ReadFull(void* buffer, size_t size, size_t& got)
{
    got = 0;
    char* p = static_cast<char*>(buffer);
    while (got < size) {
        size_t n = 0;
        if (!Read(p + got, size - got, n))
            return false;
        if (n == 0)
            break;
        got += n;
    }
    return true;
}
