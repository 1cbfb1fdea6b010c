#include "PadRankUpdate.h"

#include "PadData.h"
#include "PadSettings.h"
#include "core/UrlParts.h"
#include "core/WebQueries.h"
#include "platform/ManualResetEvent.h"

std::atomic<int> g_bRankUpdating{0};

CPadRankUpdate::CPadRankUpdate(CPadData& data, ManualResetEvent& stop)
    : m_data(data), m_stop(stop), m_query([](const char* host, int* rank) { return GetPageRank(kPadSettingsKey, host, rank); })
{
}

CPadRankUpdate::~CPadRankUpdate()
{
    Stop();
}

bool CPadRankUpdate::Start(RowUpdated onRow)
{
    if (g_bRankUpdating.load() != 0)
        return false;
    Join();  // a worker that ended by itself
    m_stop.Reset();
    // The flag is up before the thread exists, so that a second start is impossible at once.
    g_bRankUpdating.store(1);
    try {
        m_worker = std::thread(&CPadRankUpdate::Run, this, std::move(onRow));
    } catch (...) {
        g_bRankUpdating.store(0);
        return false;
    }
    return true;
}

void CPadRankUpdate::Stop()
{
    // A worker that already ended needs no stop: the event may mean something to other work.
    if (m_worker.joinable() && g_bRankUpdating.load() != 0)
        m_stop.Set();
    Join();
}

void CPadRankUpdate::Join()
{
    if (m_worker.joinable())
        m_worker.join();
}

void CPadRankUpdate::Run(RowUpdated onRow)
{
    for (size_t i = 0; i < m_data.m_arrSites.size(); ++i) {
        PADSITE* site = m_data.m_arrSites[i];
        if (!site)
            continue;
        const std::string host = HostOfUrl(site->szurl);
        int rank = 0;
        // A failed query leaves the stored rank as it is.
        if (m_query(host.c_str(), &rank) == 0)
            site->rank = rank;
        if (onRow)
            onRow(site, static_cast<int>(i));
        if (m_stop.IsSet())
            break;
    }
    g_bRankUpdating.store(0);
}
