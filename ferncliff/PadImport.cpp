/*
 * Fetches a PAD file over HTTP, sorts the outcome into one PadFetchResult status, and copies the
 * parsed elements into the software description. FetchPadFile is the blocking fetch; CPadFetchJob
 * runs it on a thread of its own and hands the result to a callback. A shared State holds the
 * mutex, cancelled flag, token, callback and thread that the job and its worker both use.
 * PadImportFields maps each PAD element to its field and width, and ApplyPadDocument copies
 * through that map.
 */
#include "PadImport.h"

#include "PadData.h"
#include "core/TextUtil.h"
#include "platform/HttpClient.h"

#include <mutex>
#include <thread>

const char kPadFetchAgent[] = "vizevuz";

PadFetchResult FetchPadFile(const std::string& url, const PadFetchLimits& limits, HttpCancelToken* cancel)
{
    PadFetchResult result;
    std::string body;
    bool tooLarge = false;
    auto sink = [&](const char* data, size_t size) {
        // Written as a subtraction so that a huge chunk cannot overflow the sum. body never grows
        // past maxBytes, so the subtraction never wraps. With 1048576 allowed and 1048000 held, a
        // 1000-byte chunk fails (1000 > 576), while a 576-byte chunk still fits exactly.
        if (size > limits.maxBytes - body.size()) {
            tooLarge = true;
            return false;
        }
        body.append(data, size);
        return true;
    };
    // Starts from the application-wide client options and changes only the timeouts and decoding.
    HttpClientOptions options = GetHttpClientOptions();
    options.connectTimeoutMs = limits.connectTimeoutMs;
    options.totalTimeoutMs = limits.totalTimeoutMs;
    // PAD files are often served compressed, some even when the request did not ask for it.
    options.decodeContent = true;
    const HttpGetResult got = HttpGetWith(url, kPadFetchAgent, sink, options, cancel);
    result.httpStatus = got.status;

    // Checked first, so that a cancelled fetch is reported as Cancelled and not as a failed
    // request.
    if (got.failure == HttpFailure::Cancelled) {
        result.status = PadFetchResult::Cancelled;
        return result;
    }
    if (got.failure != HttpFailure::None) {
        // A timeout while connecting counts as NotReached; only one after connecting is TimedOut.
        result.status = got.timedOut && got.failure != HttpFailure::Connect ? PadFetchResult::TimedOut
                                                                              : PadFetchResult::NotReached;
        result.errorText = HttpLastErrorText();
        return result;
    }
    // An error page of the server is no PAD file, whatever it holds.
    if (got.status >= 400) {
        result.status = PadFetchResult::HttpError;
        result.errorText = "HTTP status " + std::to_string(got.status);
        return result;
    }
    // Tested after the status, so an oversized error page is still reported as HttpError.
    if (tooLarge) {
        result.status = PadFetchResult::TooLarge;
        result.errorText = "The answer is larger than " + std::to_string(limits.maxBytes) + " bytes";
        return result;
    }
    // Only a complete body within the limit from a status below 400 gets this far to be parsed.
    PadDocument document = ReadPadDocument(body);
    if (!document.parsed) {
        result.status = PadFetchResult::NotXml;
        result.errorText = document.error;
        return result;
    }
    result.status = PadFetchResult::Read;
    result.document = std::move(document);
    return result;
}

// Kept on the heap because the worker holds a raw pointer to it. That pointer stays valid because
// the destructor joins the worker before m_state goes away.
struct CPadFetchJob::State {
    std::mutex mutex;
    bool cancelled = false;
    HttpCancelToken token;
    Done done;
    std::thread worker;
};

CPadFetchJob::CPadFetchJob(std::string url, const PadFetchLimits& limits, Done done)
    : m_state(std::make_shared<State>())
{
    m_state->done = std::move(done);
    State* state = m_state.get();
    // url is moved and limits copied into the lambda, so the caller's values need not outlive the
    // job.
    state->worker = std::thread([state, url = std::move(url), limits] {
        PadFetchResult result = FetchPadFile(url, limits, &state->token);
        // Under the lock, so that once Cancel has returned done neither runs nor starts.
        std::lock_guard<std::mutex> lock(state->mutex);
        if (!state->cancelled && state->done)
            state->done(std::move(result));
    });
}

CPadFetchJob::~CPadFetchJob()
{
    // Cancelling first lets the join return without waiting out the fetch's timeouts.
    Cancel();
    if (m_state->worker.joinable())
        m_state->worker.join();
}

void CPadFetchJob::Cancel()
{
    {
        // The worker holds this mutex while done runs. Once this lock is taken, a running done has
        // finished, and a later one sees cancelled and is skipped.
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->cancelled = true;
    }
    // Aborts the network transfer itself; the flag only keeps done from running.
    m_state->token.Cancel();
}

std::array<PadImportField, kPadElementCount> PadImportFields(CPadData& d)
{
    using E = PadElement;
    // Each width is the field's sizeof, terminator included.
    return {{
        {E::Company_Name, d.m_company, sizeof d.m_company},
        {E::Company_WebSite_URL, d.m_website, sizeof d.m_website},
        {E::General_Email, d.m_email, sizeof d.m_email},
        {E::Program_Name, d.m_title, sizeof d.m_title},
        {E::Program_Specific_Category, d.m_Program_Specific_Category, sizeof d.m_Program_Specific_Category},
        {E::Program_Category_Class, d.m_Program_Category_Class, sizeof d.m_Program_Category_Class},
        {E::Keywords, d.m_keyword, sizeof d.m_keyword},
        {E::Char_Desc_80, d.m_description, sizeof d.m_description},
        {E::Primary_Download_URL, d.m_download, sizeof d.m_download},
        {E::Program_Version, d.m_version, sizeof d.m_version},
        {E::Author_First_Name, d.m_firstname, sizeof d.m_firstname},
        {E::Author_Last_Name, d.m_lastname, sizeof d.m_lastname},
        {E::Application_Screenshot_URL, d.m_screeshot, sizeof d.m_screeshot},
        {E::Application_Order_URL, d.m_order, sizeof d.m_order},
        {E::File_Size_K, d.m_size_k, sizeof d.m_size_k},
        {E::File_Size_MB, d.m_size_m, sizeof d.m_size_m},
        {E::Secondary_Download_URL, d.m_download2, sizeof d.m_download2},
        {E::Application_Info_URL, d.m_product, sizeof d.m_product},
        {E::Program_Cost_Dollars, d.m_price, sizeof d.m_price},
        {E::Program_OS_Support, d.m_os, sizeof d.m_os},
        {E::Application_Icon_URL, d.m_icon, sizeof d.m_icon},
        {E::Country, d.m_country, sizeof d.m_country},
        {E::City_Town, d.m_city, sizeof d.m_city},
        {E::Address_1, d.m_address, sizeof d.m_address},
        {E::Zip_Postal_Code, d.m_zip, sizeof d.m_zip},
        {E::State_Province, d.m_state, sizeof d.m_state},
        {E::Sales_Phone, d.m_salephone, sizeof d.m_salephone},
    }};
}

void ApplyPadDocument(const PadDocument& document, CPadData& data)
{
    for (const PadImportField& field : PadImportFields(data)) {
        const PadValue& value = document[field.element];
        // An element present but empty still clears its field. A long value is cut, so m_version
        // keeps at most 127 bytes.
        if (value.state != PadValue::Absent)
            CopyField(field.text, field.width, value.text);
    }
}
