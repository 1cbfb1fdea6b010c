#pragma once

#include <cstdint>
#include <functional>
#include <string>

class CPageRankUpdate;
class HttpCancelToken;

// The request of one link-check run.
struct LINKCHECKJOB {
    int32_t bcheckip;      // look up each link's IP address
    int32_t bcheckrank;    // query each link's page rank
    int32_t bcheckemail;   // look for each link's contact e-mail address
    uint32_t hlistwnd;     // notification target of the link list (0: none)
};

// Adds delta to the running-jobs counter under its lock; the job timers report the end at 0.
void AddRunningJobs(int delta);
int RunningJobs();

// Thread procedures. Each reads the project's arrays by index (the count read again after every
// element), makes its network calls on a copy without holding the links lock, and writes the record
// under the lock only if it is still in the project. They test g_eventStop after every element; their
// downloads end at once when cancel is cancelled (cancel may be null). They neither count themselves
// nor free their request: CLinkWorkers does both.

// The IP address, page rank and contact e-mail address of every link, as the job asks. A failed query
// leaves the stored value; a changed link gets one WM_ROW_UPDATED (record, index).
int CheckLinksProc(const LINKCHECKJOB* job, HttpCancelToken* cancel);

// Downloads every link's page and writes the links report to path (also after a stop, with the links
// checked so far); then hands the path to done, with whether the report was written. siteUrl is the
// website's address, searched for on each page.
using ReportDone = std::function<void(const std::string& path, bool written)>;
int CreateLinksReportProc(const std::string& path, const std::string& siteUrl, HttpCancelToken* cancel,
                          const ReportDone& done);

// The link workers that run, each on a std::thread with a cancel token of its own. Each job counts
// itself before its thread starts and uncounts itself once when it ends (the page-rank update is not
// counted: m_bRankUpdating marks it, set before its thread starts). Call from the UI thread.
class CLinkWorkers {
public:
    static bool StartLinkChecks(const LINKCHECKJOB& job);
    // The page rank of every site's host (the shared page-rank update on m_arrEngines). A rank found is
    // posted as WM_ROW_UPDATED (site, index) to target, whose handler takes it into the record with
    // SiteRankUpdate().TakeRank; a failed query keeps the stored rank and posts nothing. Ends with
    // m_bRankUpdating 0 and WM_RANK_UPDATE_DONE. False, starting nothing, while an update runs.
    static bool StartSiteRankUpdate(uint32_t target);
    static CPageRankUpdate& SiteRankUpdate();
    static bool StartLinksReport(const std::string& path, const std::string& siteUrl, ReportDone done);

    // Stop: abandons every worker's running download at once (the workers then see g_eventStop).
    static void CancelDownloads();
    // Sets g_eventStop, cancels every download and waits until every worker has ended.
    static void StopAll();
    // Link workers started and not yet joined (those that ended are joined here).
    static int Count();
};
