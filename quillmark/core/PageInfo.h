#pragma once

#include "platform/HttpClient.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// Reading the website's own page: its title and the META keywords, description, subject and author,
// which the details dialog offers as the project's title, keywords and descriptions. The page is
// fetched over HTTP (no scripts, images or plug-ins are ever loaded) and parsed as HTML; nothing here
// needs a window.

// Passed between the details dialog and the progress dialog; zero-filled by its creator. Out texts are
// cut to their width on a character boundary and stay empty where the page supplies nothing.
struct PAGEINFO {
    char szurl[260];           // in: the page to read
    char sztitle[260];         // the title; without one, the author; without either, the subject
    char szkeywords[260];      // the keywords META value
    char szdescript[2080];     // the description META value
    char szshortdescript[260]; // the title
};

// What the page supplies; each the first value found in document order, empty when none.
struct PageValues {
    std::string title;
    std::string keywords;
    std::string description;
    std::string subject;
    std::string author;
};

// A META value of this many characters or more is not taken.
constexpr size_t kMetaContentLimit = 4160;
// At most this much of a page is read; a longer page is read from its start.
constexpr size_t kPageDownloadCap = 2 * 1024 * 1024;

// The page's text as UTF-8: the character set named by the Content-Type header, else by the page's own
// META declaration, else UTF-8 when the bytes are valid UTF-8, else Windows-1252.
std::string PageTextToUtf8(std::string_view body, std::string_view contentType);

// Title and META values of an HTML page (UTF-8). A META element counts by its name attribute alone
// (ASCII case ignored); its content may be quoted in any way. Hostile markup is read within bounded
// time and memory (PageMarkupBounds.h). Once the token (may be null) is cancelled, the values may be
// incomplete.
PageValues ReadPageValues(std::string_view html, const HttpCancelToken* cancel = nullptr);

// Copies the non-empty values into info: author, or else subject, then the title over it into sztitle;
// keywords; the title into szshortdescript; the description.
void FillPageInfo(const PageValues& values, PAGEINFO& info);

enum class PageFetchResult { Done, Failed, Cancelled };

// Bytes of the page received so far, after each piece.
using PageProgress = std::function<void(size_t received)>;

// The longest a page's transfer may take, connection included, however slowly the server sends.
constexpr long kPageReadTimeLimitMs = 60000;

// Fetches the page (http and https only; an address without a scheme is taken as http) and reads its
// values. Failed: no answer, a broken one, one not complete within timeLimitMs, or an HTTP status of
// 400 or more. Cancelled: the token (may be null) was cancelled before the values were read; the
// transfer ends at once, and the reading at its next look at the token.
PageFetchResult FetchPageValues(const std::string& url, HttpCancelToken* cancel, const PageProgress& progress,
                                PageValues& values, long timeLimitMs = kPageReadTimeLimitMs);

// One read of the page (FetchPageValues) on a worker thread of its own. progress and done run on the
// worker thread; done runs once at the end, unless the job was cancelled before. Cancel and the
// destructor return at once, without waiting for the worker: it ends by itself at its next look at
// the token, and calls neither progress nor done again, except a call it had already begun.
class CPageReadJob {
public:
    using Done = std::function<void(PageFetchResult result, PageValues values)>;
    CPageReadJob(std::string url, long timeLimitMs, PageProgress progress, Done done);
    ~CPageReadJob();
    CPageReadJob(const CPageReadJob&) = delete;
    CPageReadJob& operator=(const CPageReadJob&) = delete;

    void Cancel();

private:
    struct State;
    std::shared_ptr<State> m_state;
};
