#pragma once

#include "PadReader.h"

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

class CPadData;
class HttpCancelToken;

// Fetching a PAD file from its address and copying its elements into a software description.

// The agent the PAD fetch sends.
extern const char kPadFetchAgent[];

// Limits of one fetch; tests shorten them.
struct PadFetchLimits {
    long connectTimeoutMs = 20000;
    long totalTimeoutMs = 60000;
    // Real PAD files are under 20 KB; anything past this is not one.
    size_t maxBytes = 1u << 20;
};

struct PadFetchResult {
    enum Status {
        Read,         // the answer is a well-formed XML document (document holds its values)
        NotReached,   // no connection (also none made in time), a failed request, a broken-off answer
        TimedOut,     // connected, but the whole answer did not arrive in time
        HttpError,    // the server answered with a status of 400 or more
        TooLarge,     // the answer passed PadFetchLimits::maxBytes
        NotXml,       // the answer is not a well-formed XML document
        Cancelled,
    };
    Status status = NotReached;
    long httpStatus = 0;
    std::string errorText;  // the client's or the parser's description of a failure
    PadDocument document;   // all values absent unless status is Read
};

// Fetches url (http or https, with the scheme and port it gives) and reads it. Blocking; the file is
// held in memory only. An answer in a content encoding (gzip, ...) is decoded; the size limit holds for
// the decoded file. cancel may be null.
PadFetchResult FetchPadFile(const std::string& url, const PadFetchLimits& limits, HttpCancelToken* cancel);

// One fetch on a worker thread of its own. done runs on the worker thread once, unless the job was
// cancelled first; the destructor cancels the fetch and waits for the worker, so done never runs after it.
class CPadFetchJob {
public:
    using Done = std::function<void(PadFetchResult)>;
    CPadFetchJob(std::string url, const PadFetchLimits& limits, Done done);
    ~CPadFetchJob();
    CPadFetchJob(const CPadFetchJob&) = delete;
    CPadFetchJob& operator=(const CPadFetchJob&) = delete;

    // Abandons the fetch at once; done is not called afterwards.
    void Cancel();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// The description field each element fills, with its width in bytes.
struct PadImportField {
    PadElement element;
    char* text;
    size_t width;
};
std::array<PadImportField, kPadElementCount> PadImportFields(CPadData& data);

// Copies the elements the document holds into data, each cut to its field's width - 1 bytes: an empty
// element empties its field, an absent one leaves it. No other field is touched.
void ApplyPadDocument(const PadDocument& document, CPadData& data);
