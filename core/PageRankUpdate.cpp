/*
 * Runs one page-rank pass over copied site addresses on a worker thread. Each rank found is parked
 * in m_found under m_foundMutex until TakeRank, on the UI thread, writes it into its record. Start
 * raises the program's running flag, and the worker lowers it before its done notice. Cancel, Stop
 * and Join end a run or wait for it, and Stop must come before the records are released.
 */
#include "core/PageRankUpdate.h"

#include "core/Messages.h"
#include "core/UrlParts.h"
#include "core/WebQueries.h"
#include "platform/HttpClient.h"
#include "platform/ManualResetEvent.h"
#include "platform/NotifyTarget.h"

#include <system_error>

CPageRankUpdate::CPageRankUpdate(std::string settingsKey, std::atomic<int32_t>& running, ManualResetEvent& stop)
    : m_settingsKey(std::move(settingsKey)), m_running(running), m_stop(stop)
{
    // The key is captured by copy, so the default query does not depend on this object.
    m_query = [key = m_settingsKey](const char* host, int* rank, HttpCancelToken* cancel) {
        return GetPageRankWith(key.c_str(), host, rank, cancel);
    };
}

CPageRankUpdate::~CPageRankUpdate()
{
    Stop();
}

void CPageRankUpdate::SetQuery(RankQuery query)
{
    m_query = std::move(query);
}

bool CPageRankUpdate::Start(std::vector<Site> sites, RowNotice onRow, DoneNotice onDone)
{
    if (IsRunning())
        return false;
    // Assigning a new thread to a std::thread that is still joinable would call std::terminate.
    Join();  // a worker that ended by itself
    // The flag is up before the thread exists, so that a second start is refused at once.
    m_running.store(1);
    // A fresh token is made for each run and shared with the worker, so an earlier Cancel does not
    // abandon this run, and the token outlives any later replacement.
    m_cancel = std::make_shared<HttpCancelToken>();
    try {
        m_worker = std::thread([this, sites = std::move(sites), query = m_query, onRow = std::move(onRow),
                                onDone = std::move(onDone), cancel = m_cancel] {
            UpdateSitePageRanks(sites, query, onRow, onDone, cancel.get());
        });
    } catch (const std::system_error&) {
        // Thread creation failed, so the flag goes back down and a later Start is not refused.
        m_running.store(0);
        return false;
    }
    return true;
}

bool CPageRankUpdate::StartPosting(std::vector<Site> sites, uint32_t target)
{
    return Start(
        std::move(sites),
        [target](void* record, size_t index) {
            PostNotify(target, WM_ROW_UPDATED, record, static_cast<intptr_t>(index));
        },
        [target] { PostNotify(target, WM_RANK_UPDATE_DONE, nullptr, 0); });
}

void CPageRankUpdate::Cancel()
{
    m_stop.Set();
    if (m_cancel)
        m_cancel->Cancel();
}

void CPageRankUpdate::Stop()
{
    // A worker that already ended needs no stop event: it may mean something to other work.
    if (m_worker.joinable() && IsRunning())
        Cancel();
    Join();
    std::lock_guard<std::mutex> lock(m_foundMutex);
    m_found.clear();
}

void CPageRankUpdate::Join()
{
    if (m_worker.joinable())
        m_worker.join();
}

bool CPageRankUpdate::TakeRank(void* record, bool* changed)
{
    std::lock_guard<std::mutex> lock(m_foundMutex);
    auto it = m_found.find(record);
    if (it == m_found.end())
        return false;
    // For example, a field holding 3 with 5 found gives *changed true and 5 in the record; a
    // second call then finds no entry and returns false.
    if (changed)
        *changed = *it->second.field != it->second.rank;
    *it->second.field = it->second.rank;
    m_found.erase(it);
    return true;
}

void CPageRankUpdate::UpdateSitePageRanks(const std::vector<Site>& sites, const RankQuery& query,
                                          const RowNotice& onRow, const DoneNotice& onDone,
                                          HttpCancelToken* cancel)
{
    for (size_t index = 0; index < sites.size(); ++index) {
        const Site& site = sites[index];
        // A null record is passed over without reaching the stop test below.
        if (!site.record)
            continue;
        const std::string host = HostOfUrl(site.address.c_str());
        int rank = 0;
        if (!host.empty() && query(host.c_str(), &rank, cancel) == 0) {
            {
                std::lock_guard<std::mutex> lock(m_foundMutex);
                m_found[site.record] = Found{site.rank, rank};
            }
            if (onRow)
                onRow(site.record, index);
        }
        // Tested after the site's rank is stored, so a stop keeps the ranks already found, and the
        // done notice still follows.
        if (m_stop.IsSet() || cancel->IsCancelled())
            break;
    }
    // Cleared first, so that "Start Update" is enabled again when the end notice arrives.
    m_running.store(0);
    if (onDone)
        onDone();
}
