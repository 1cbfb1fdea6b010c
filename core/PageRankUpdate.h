#pragma once

#include "core/TextUtil.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

class HttpCancelToken;
class ManualResetEvent;

// The page-rank update of a program's sites, one for both programs: a worker thread queries the rank
// service for the host of each site's address. The worker never touches the program's records: it
// works on copies of the addresses and keeps each rank it finds until the UI thread takes it into its
// record (TakeRank), so a save, a printout or the list never reads a rank while it is written.
// A query that fails, is abandoned or is answered with an error status gives no rank: the stored one
// stays. Whoever releases the records (New, Open, exit) calls Stop() first.
class CPageRankUpdate {
public:
    // One site as the worker sees it: its record (handed back, never read by the worker), where the
    // record keeps its rank, and a copy of its address. A site without a record is passed over.
    struct Site {
        void* record = nullptr;
        int32_t* rank = nullptr;
        std::string address;
    };
    // The sites of a record array (records with szurl and rank), null slots kept in place.
    template <class Record>
    static std::vector<Site> SitesOf(const std::vector<Record*>& records);

    // The query: the host, the rank out, the run's cancel token; 0 when the service answered.
    using RankQuery = std::function<int(const char* host, int* rank, HttpCancelToken* cancel)>;
    // On the worker: a rank was found for the record at index; the program hands the notice to its UI
    // thread, which takes the rank with TakeRank.
    using RowNotice = std::function<void(void* record, size_t index)>;
    // On the worker, once at the end of a run (also after a stop), after the running flag went to 0.
    using DoneNotice = std::function<void()>;

    // settingsKey names where the rank service's address is kept; running is the program's flag, 1
    // while the worker runs; stop is the program's stop event, tested after every site.
    CPageRankUpdate(std::string settingsKey, std::atomic<int32_t>& running, ManualResetEvent& stop);
    ~CPageRankUpdate();
    CPageRankUpdate(const CPageRankUpdate&) = delete;
    CPageRankUpdate& operator=(const CPageRankUpdate&) = delete;

    // The rank service's client by default; tests put their own in place while no run is going.
    void SetQuery(RankQuery query);

    // Starts the worker on the sites; false (nothing started) while a run is going.
    bool Start(std::vector<Site> sites, RowNotice onRow, DoneNotice onDone = {});
    // Start, the notices posted to the notification target: WM_ROW_UPDATED (record, index) for each rank
    // found, and WM_RANK_UPDATE_DONE at the end.
    bool StartPosting(std::vector<Site> sites, uint32_t target);
    // The stop command: sets the stop event and abandons the running query; returns at once.
    void Cancel();
    // Before the records go: Cancel, wait for the worker, and drop the ranks not yet taken.
    void Stop();
    // Waits for a worker that ends by itself.
    void Join();
    bool IsRunning() const { return m_running.load() != 0; }

    // UI thread: writes the rank found for the record into it, once; false when there is none (taken
    // already, or dropped by Stop). *changed tells whether the record held another rank before.
    bool TakeRank(void* record, bool* changed = nullptr);

private:
    struct Found {
        int32_t* field;
        int rank;
    };
    void UpdateSitePageRanks(const std::vector<Site>& sites, const RankQuery& query, const RowNotice& onRow,
                             const DoneNotice& onDone, HttpCancelToken* cancel);

    std::string m_settingsKey;
    std::atomic<int32_t>& m_running;
    ManualResetEvent& m_stop;
    RankQuery m_query;
    std::shared_ptr<HttpCancelToken> m_cancel;
    std::thread m_worker;
    std::mutex m_foundMutex;
    std::unordered_map<void*, Found> m_found;
};

template <class Record>
std::vector<CPageRankUpdate::Site> CPageRankUpdate::SitesOf(const std::vector<Record*>& records)
{
    std::vector<Site> sites;
    sites.reserve(records.size());
    for (Record* record : records)
        sites.push_back(record ? Site{record, &record->rank, FieldText(record->szurl)} : Site{});
    return sites;
}
