#pragma once

#include <atomic>
#include <functional>
#include <thread>

class CPadData;
class ManualResetEvent;
struct PADSITE;

// 1 while the page-rank worker runs, else 0; it enables "Start Update" and "Stop Update".
extern std::atomic<int> g_bRankUpdating;

// The page-rank update of the download sites: one worker thread that queries the rank service for the
// host of each site's address, writes the site's rank and reports the row. A query that fails keeps
// the stored rank. The worker reads the site records without a lock: whoever frees them (New, Open,
// exit) calls Stop() first, which sets the stop event and waits for the worker to end.
class CPadRankUpdate {
public:
    // Called on the worker thread after a site's rank was written: the record and its index.
    using RowUpdated = std::function<void(PADSITE* site, int index)>;
    // The query: the host, the rank out; 0 when it answered. GetPageRank by default.
    using RankQuery = std::function<int(const char* host, int* rank)>;

    CPadRankUpdate(CPadData& data, ManualResetEvent& stop);
    ~CPadRankUpdate();
    CPadRankUpdate(const CPadRankUpdate&) = delete;
    CPadRankUpdate& operator=(const CPadRankUpdate&) = delete;

    void SetQuery(RankQuery query) { m_query = std::move(query); }

    // Resets the stop event and starts the worker; false (nothing started) while one runs.
    bool Start(RowUpdated onRow);
    // Sets the stop event and waits until the worker has ended; the running site's query ends first.
    void Stop();
    // Waits for a worker that ends by itself.
    void Join();
    bool IsRunning() const { return g_bRankUpdating.load() != 0; }

private:
    void Run(RowUpdated onRow);

    CPadData& m_data;
    ManualResetEvent& m_stop;
    RankQuery m_query;
    std::thread m_worker;
};
