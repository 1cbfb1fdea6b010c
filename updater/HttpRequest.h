#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

class ManualResetEvent;

// One HTTP/1.0 GET on libcurl, split like the system's request API the updater was written for: Open
// sends the request and returns once the answer's status and headers are in; the body is then read
// in pieces by the caller, or never (destroying the request drops the connection).
//
// Every transfer has a connect time-out, a stall time-out (no byte received for that long while
// the caller waits for data) and an overall time-out (the time spent waiting for the server in all,
// however it trickles); a set cancel event ends it at the next poll.
class CHttpRequest {
public:
    struct Timeouts {
        std::chrono::milliseconds connect{15000};
        std::chrono::milliseconds stall{30000};
        std::chrono::milliseconds total{std::chrono::minutes(15)};
    };

    // The agent text every request sends.
    static const char* const kAgent;

    // Sends a GET for url (http or https only; redirects are followed). Null when the request cannot
    // be sent, the connection fails, times out or is cancelled before an answer arrives.
    static std::unique_ptr<CHttpRequest> Open(const std::string& url, const Timeouts& timeouts,
                                              const ManualResetEvent* cancel);
    ~CHttpRequest();
    CHttpRequest(const CHttpRequest&) = delete;
    CHttpRequest& operator=(const CHttpRequest&) = delete;

    // The answer's status code.
    long Status() const;

    // Reads what has arrived of the body, up to size bytes, waiting until at least one byte is there.
    // False when the transfer failed, stalled or was cancelled; true with got 0 at the end of the body.
    bool Read(void* buffer, size_t size, size_t& got);
    // Reads until size bytes are in or the body ends.
    bool ReadFull(void* buffer, size_t size, size_t& got);

    // True when the transfer ended because the cancel event was set.
    bool Cancelled() const;

    struct Impl;

private:
    explicit CHttpRequest(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};
