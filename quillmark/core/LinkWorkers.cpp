/*
 * Runs the link tools' long tasks on worker threads: checking each project link's IP address, page
 * rank and e-mail address, and building a links report by downloading each link's page and
 * searching it for the website's address. Both walks read g_appData.m_arrLinks one index at a time
 * through CopyLinkAt, so the links lock is held only for a copy and never across a download.
 * Results are written back only after StillListed confirms the record is still in the list. Every
 * worker has its own cancel token and done flag in g_workers: StartWorker reaps ended workers
 * before adding one, CancelDownloads cancels the tokens, and StopAll sets the stop event and joins
 * every thread.
 */
#include "quillmark/core/LinkWorkers.h"

#include "quillmark/core/EmailFinder.h"
#include "quillmark/core/LinksReportWriter.h"
#include "quillmark/core/AppData.h"
#include "core/Messages.h"
#include "core/PageRankUpdate.h"
#include "core/TextUtil.h"
#include "core/UrlParts.h"
#include "core/WebQueries.h"
#include "quillmark/core/QuillmarkQueries.h"
#include "platform/HttpClient.h"
#include "platform/ManualResetEvent.h"
#include "platform/NotifyTarget.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Under m_mutexJobs; the start functions below pair each +1 with exactly one -1, either at the end
// of the body or at once when the thread cannot be started.
void AddRunningJobs(int delta)
{
    std::lock_guard<std::mutex> lock(g_appData.m_mutexJobs);
    g_appData.m_nRunningJobs += delta;
}

int RunningJobs()
{
    std::lock_guard<std::mutex> lock(g_appData.m_mutexJobs);
    return g_appData.m_nRunningJobs;
}

namespace {

// The size of the one download buffer the report reuses for every link; it is allocated with one
// byte more than this.
constexpr size_t kLinkPageCapacity = 262144;

// The link at index, copied under the links lock; false past the end. *record is null for an empty slot.
bool CopyLinkAt(size_t index, LINKINFO** record, LINKINFO* copy)
{
    std::lock_guard<std::mutex> lock(g_appData.m_mutexLinks);
    if (index >= g_appData.m_arrLinks.size())
        return false;
    *record = g_appData.m_arrLinks[index];
    // An empty slot leaves the copy untouched, and the caller skips it.
    if (*record)
        *copy = **record;
    return true;
}

// Must be called under the links lock: whether the record is still one of the project's links.
bool StillListed(size_t index, const LINKINFO* record)
{
    const auto& links = g_appData.m_arrLinks;
    // Fast path: the record is still at its index. Otherwise the whole list is scanned, since
    // insertions or removals made while the lock was released may have moved it to another index.
    if (index < links.size() && links[index] == record)
        return true;
    return std::find(links.begin(), links.end(), record) != links.end();
}

}  // namespace

// The loop runs until CopyLinkAt reports the end, so links added during the run are checked too.
// It always returns 0.
int CheckLinksProc(const LINKCHECKJOB* job, HttpCancelToken* cancel)
{
    if (!job)
        return 0;
    auto copy = std::make_unique<LINKINFO>();
    for (size_t index = 0;; ++index) {
        LINKINFO* record = nullptr;
        if (!CopyLinkAt(index, &record, copy.get()))
            break;
        if (!record)
            continue;
        // Taken before the queries, since the copy is overwritten by the next CopyLinkAt.
        const std::string address = FieldText(copy->m_szlink);

        // The queries write into the copy, which holds the record's values: a query that finds
        // nothing leaves them as they were.
        bool haveRank = false;
        int rank = 0;
        char ip[decltype(LINKINFO::m_ip)::kWidth];
        char email[decltype(LINKINFO::m_email)::kWidth];
        static_assert(sizeof email == kEmailAddressSize);
        CopyField(ip, copy->m_ip);
        CopyField(email, copy->m_email);
        if (job->bcheckip)
            GetHostIPAddress(address.c_str(), ip, sizeof ip);
        if (job->bcheckrank)
            haveRank = GetPageRankWith(address.c_str(), &rank, cancel) == 0;
        if (job->bcheckemail)
            FindEmailAddress(address.c_str(), email, cancel);

        bool changed = false;
        {
            std::lock_guard<std::mutex> lock(g_appData.m_mutexLinks);
            // A record removed from the list while the lock was released is skipped, and its
            // results are dropped.
            if (StillListed(index, record)) {
                if (job->bcheckip && record->m_ip.view() != ip) {
                    CopyField(record->m_ip, ip);
                    changed = true;
                }
                if (haveRank && rank != record->m_pagerank) {
                    record->m_pagerank = rank;
                    changed = true;
                }
                if (job->bcheckemail && record->m_email.view() != email) {
                    CopyField(record->m_email, email);
                    changed = true;
                }
            }
        }
        // Posted outside the lock, and only when at least one field differs, with the record
        // pointer and its index.
        if (changed)
            PostNotify(job->hlistwnd, WM_ROW_UPDATED, record, static_cast<intptr_t>(index));
        // Checked once per link, so a stop takes effect between links; the query in progress is
        // ended only through the cancel token.
        if (g_eventStop.IsSet())
            break;
    }
    return 0;
}

// Builds one row per non-empty slot. On a stop the loop ends early, but the report is still
// written with the rows gathered so far, and done (when set) receives the path and whether writing
// succeeded.
int CreateLinksReportProc(const std::string& path, const std::string& siteUrl, HttpCancelToken* cancel,
                          const ReportDone& done)
{
    std::vector<LINKREPORTROW> rows;
    std::vector<char> page(kLinkPageCapacity + 1);
    auto copy = std::make_unique<LINKINFO>();
    for (size_t index = 0;; ++index) {
        LINKINFO* record = nullptr;
        if (!CopyLinkAt(index, &record, copy.get()))
            break;
        if (!record)
            continue;
        LINKREPORTROW row{};
        CopyField(row.szlinkurl, FieldText(copy->m_szlink));
        CopyField(row.szlinkrank, std::to_string(copy->m_pagerank));
        CopyField(row.szlinktitle, FieldText(copy->m_szlinktext));

        size_t stored = 0;
        char errorText[kInternetErrorTextSize] = "";
        const std::string address = FieldText(copy->m_szlink);
        if (HttpGetToBufferWith(address.c_str(), page.data(), page.size(), &stored, errorText, cancel) != HTTPGET_OK) {
            // A failed download shows its own error text, or the fixed connect-error state when
            // that text is empty.
            CopyField(row.szlinkstate, errorText[0] ? std::string(errorText) : std::string(kLinkStateConnectError));
        } else {
            // The search is case-insensitive over the stored bytes only. With an empty siteUrl,
            // every downloaded link is reported as removed.
            const bool found = !siteUrl.empty() && FindNoCase(page.data(), page.data() + stored, siteUrl.c_str());
            CopyField(row.szlinkstate, found ? kLinkStateOk : kLinkStateRemoved);
        }
        rows.push_back(row);
        if (g_eventStop.IsSet())
            break;
    }

    // The title date is the local time at which the report is written, not when the walk began.
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const bool written = WriteLinksReport(path, siteUrl, local, rows);
    if (done)
        done(path, written);
    return 0;
}

// ---- The running workers ----

namespace {

// cancel and done are shared with the thread's lambda, so both stay valid while the list node is
// spliced or swapped away, or destroyed after the join.
struct Worker {
    std::thread thread;
    std::shared_ptr<HttpCancelToken> cancel = std::make_shared<HttpCancelToken>();
    std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
};

std::mutex g_workersMutex;
std::list<Worker> g_workers;

// Joins the workers that have ended. Called on the UI thread, under no other lock.
void ReapFinished()
{
    std::list<Worker> finished;
    {
        std::lock_guard<std::mutex> lock(g_workersMutex);
        for (auto it = g_workers.begin(); it != g_workers.end();) {
            // done is the thread's last store, so a join on a worker marked done returns almost at
            // once.
            if (it->done->load()) {
                auto next = std::next(it);
                // Splicing moves the node without copying; the joins happen outside g_workersMutex
                // so other callers are not blocked meanwhile.
                finished.splice(finished.end(), g_workers, it);
                it = next;
            } else {
                ++it;
            }
        }
    }
    for (Worker& w : finished)
        if (w.thread.joinable())
            w.thread.join();
}

// Starts body on a thread of its own; false when the thread cannot be made.
bool StartWorker(std::function<void(HttpCancelToken*)> body)
{
    ReapFinished();
    Worker worker;
    auto cancel = worker.cancel;
    auto done = worker.done;
    // std::thread throws std::system_error, which derives from std::exception, when no thread can
    // be made.
    try {
        worker.thread = std::thread([body = std::move(body), cancel, done] {
            body(cancel.get());
            done->store(true);
        });
    } catch (const std::exception&) {
        return false;
    }
    // A thread that ends before it is listed is simply reaped on a later call.
    std::lock_guard<std::mutex> lock(g_workersMutex);
    g_workers.push_back(std::move(worker));
    return true;
}

}  // namespace

bool CLinkWorkers::StartLinkChecks(const LINKCHECKJOB& job)
{
    // Raised before the start, so RunningJobs cannot read zero while a body is about to run.
    AddRunningJobs(1);
    const bool started = StartWorker([job](HttpCancelToken* cancel) {
        CheckLinksProc(&job, cancel);
        AddRunningJobs(-1);
    });
    if (!started)
        AddRunningJobs(-1);
    return started;
}

CPageRankUpdate& CLinkWorkers::SiteRankUpdate()
{
    // Built on first use with thread-safe static initialization; Start, Cancel and Stop all share
    // this one object.
    static CPageRankUpdate update(kQuillmarkSettingsKey, g_appData.m_bRankUpdating, g_eventStop);
    return update;
}

bool CLinkWorkers::StartSiteRankUpdate(uint32_t target)
{
    // This update is not a Worker, so it is neither counted by RunningJobs nor by Count.
    return SiteRankUpdate().StartPosting(CPageRankUpdate::SitesOf(g_appData.m_arrEngines), target);
}

bool CLinkWorkers::StartLinksReport(const std::string& path, const std::string& siteUrl, ReportDone done)
{
    AddRunningJobs(1);
    const bool started = StartWorker([path, siteUrl, done = std::move(done)](HttpCancelToken* cancel) {
        CreateLinksReportProc(path, siteUrl, cancel, done);
        AddRunningJobs(-1);
    });
    if (!started)
        AddRunningJobs(-1);
    return started;
}

void CLinkWorkers::CancelDownloads()
{
    if (SiteRankUpdate().IsRunning())
        SiteRankUpdate().Cancel();
    std::lock_guard<std::mutex> lock(g_workersMutex);
    // Cancels only the tokens and does not set g_eventStop, which is what ends the walks' loops;
    // the threads are joined later by ReapFinished or StopAll.
    for (Worker& w : g_workers)
        w.cancel->Cancel();
}

void CLinkWorkers::StopAll()
{
    // The stop event is set first so the walks leave their loops at their next check, while the
    // token cancels end the downloads in progress.
    g_eventStop.Set();
    SiteRankUpdate().Stop();
    std::list<Worker> all;
    {
        std::lock_guard<std::mutex> lock(g_workersMutex);
        for (Worker& w : g_workers)
            w.cancel->Cancel();
        // The swap empties g_workers under the lock, and the joins run outside it; a worker
        // started during the joins is not joined here.
        all.swap(g_workers);
    }
    for (Worker& w : all)
        if (w.thread.joinable())
            w.thread.join();
}

int CLinkWorkers::Count()
{
    // Reaps first, so workers already marked done are not counted.
    ReapFinished();
    std::lock_guard<std::mutex> lock(g_workersMutex);
    return static_cast<int>(g_workers.size());
}
