// How long the UI thread's event loop stalls while link jobs run, for the README. Not a test: run it by
// hand under a display,
//   xvfb-run -a scripts/bench.sh bench_linkjobs [pages] [links]      (default 20 pages, 1000 links)
//
// The link list is shown in a window, and the browsers' one-time set-up is paid in idle time once it has
// been drawn, as the program does at start. Then a back-link search over `pages` loopback result pages of
// 100 links each and a link check (IP, rank and e-mail) of `links` links start together. A 1 ms timer on
// the UI thread records the interval between its calls from the window's showing on; an interval beyond
// the period is time the loop could not get to its sources. The longest of them after the jobs' start,
// the next few, the time until both jobs have ended, and the longest pause of the start (before any
// command) are printed.

#include "quillmark/ui/LinkListView.h"
#include "quillmark/core/LinkServices.h"
#include "quillmark/core/LinkWorkers.h"
#include "quillmark/ui/SearchWnd.h"
#include "quillmark/core/AppData.h"
#include "core/Messages.h"
#include "core/TextUtil.h"
#include "quillmark/core/QuillmarkQueries.h"
#include "platform/ManualResetEvent.h"
#include "platform/NotifyTarget.h"
#include "platform/SharedWebProcess.h"
#include "tests/support/LoopbackServer.h"
#include "tests/bench/BenchLoop.h"
#include "tests/bench/PauseMeter.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

std::string ResultPage(int offset)
{
    std::string html = "<html><body>";
    for (int i = 0; i < 100; ++i) {
        const std::string n = std::to_string(offset + i);
        html += "<p><a href=\"http://127.0.0.1/found/" + n + "\">Found page " + n + "</a></p>";
    }
    return html + "</body></html>";
}

int RunBench(int pages, int links)
{
    // Settings go to a folder of this run's own, never the user's.
    char folder[] = "/tmp/bench_linkjobs.XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    setenv("XDG_CONFIG_HOME", folder, 1);

    // Result pages by their offset; past the last one, a page without links ends the paging.
    LoopbackServer results;
    results.Server().Get("/search", [pages](const httplib::Request& req, httplib::Response& res) {
        const int offset = std::atoi(req.get_param_value("start").c_str());
        res.set_content(offset / 100 < pages ? ResultPage(offset) : "<html><body>No more results</body></html>",
                        "text/html");
    });
    results.Start();

    // The page-rank service, the web search the e-mail finder reads, and the checked links' own pages.
    std::atomic<int> rankQueries{0}, webSearches{0};
    LoopbackServer services;
    services.Server().Get("/tb/search", [&](const httplib::Request& req, httplib::Response& res) {
        ++rankQueries;
        res.set_content("Rank_1:1:" + std::to_string(req.get_param_value("q").size() % 10), "text/plain");
    });
    services.Server().Get("/search", [&](const httplib::Request& req, httplib::Response& res) {
        ++webSearches;
        res.set_content("<html><body>Write to webmaster@<b>" + req.get_param_value("q") +
                            "</b> about anything at all</body></html>",
                        "text/html");
    });
    services.Server().Get(R"(/page/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("<html><head><title>Page " + std::string(req.matches[1]) +
                            "</title></head><body>A linking page</body></html>",
                        "text/html");
    });
    services.Start();

    if (!SetPageRankEndpoint(services.Url("/tb/")) ||
        !SetLinkServiceAddress(LinkService::GoogleResults, results.Url("")) ||
        !SetLinkServiceAddress(LinkService::WebSearch, services.Url(""))) {
        std::fprintf(stderr, "cannot write the settings\n");
        return 1;
    }

    for (int i = 0; i < links; ++i) {
        auto* link = new LINKINFO();
        const std::string address = services.Url("/page/" + std::to_string(i));
        CopyField(link->m_szlink, address);
        CopyField(link->m_szlinktext, "Page " + std::to_string(i));
        link->m_pagerank = -1;
        g_appData.m_arrLinks.push_back(link);
    }

    // The program's link list in a shown frame takes the jobs' notices, so that its row appends and
    // updates are part of what the UI thread does.
    for (int i = 0; i < CLinkListView::kColumnCount; ++i)
        g_appData.linkme_column_width[i] = 120;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Links", wxDefaultPosition, wxSize(900, 600));
    auto* list = new CLinkListView(frame);
    list->OnInitialUpdate();
    PauseMeter meter;
    meter.Begin();
    const auto shown = Clock::now();
    frame->Show();
    CSharedWebProcess::WarmUpWhenIdle(frame);
    Pump([] { return CSharedWebProcess::IsWarm() && !g_main_context_pending(nullptr); }, std::chrono::seconds(30));
    const auto warm = Clock::now();
    // The browsers' helper processes finish starting.
    Pump([&] { return Clock::now() - warm >= std::chrono::seconds(1); }, std::chrono::seconds(5));
    const uint32_t target = list->GetNotifyId();

    const auto start = Clock::now();
    SEARCHJOB search{};
    search.hlistwnd = target;
    search.nengine = LINKSEARCH_GOOGLE;
    CopyField(search.szsiteurl, "http://www.mysite.example/");
    CSearchWnd::Options options;
    options.stopCheck = std::chrono::milliseconds(50);
    options.pageLimit = pages;   // further pages at most: the paging stops at the first empty one
    CSearchWnd* searchWnd = CSearchWnd::Start(search, options);
    const auto searchStarted = Clock::now();
    if (!searchWnd) {
        std::fprintf(stderr, "the search window could not be made\n");
        return 1;
    }
    const LINKCHECKJOB check{1, 1, 1, target};
    if (!CLinkWorkers::StartLinkChecks(check)) {
        std::fprintf(stderr, "the link check did not start\n");
        return 1;
    }

    Clock::time_point searchEnd{}, checkEnd{};
    Pump(
        [&] {
            const auto now = Clock::now();
            if (searchEnd == Clock::time_point{} && CSearchWnd::GetLiveCount() == 0)
                searchEnd = now;
            if (checkEnd == Clock::time_point{} && CLinkWorkers::Count() == 0)
                checkEnd = now;
            return searchEnd != Clock::time_point{} && checkEnd != Clock::time_point{};
        },
        std::chrono::seconds(600));
    const auto end = Clock::now();
    meter.Stop();
    const bool ended = searchEnd != Clock::time_point{} && checkEnd != Clock::time_point{};
    if (!ended) {
        g_eventStop.Set();
        CLinkWorkers::StopAll();
        CSearchWnd::DestroyAll();
    }
    for (int i = 0; i < 100 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
    wxTheApp->ProcessPendingEvents();

    std::vector<double> gaps = meter.Gaps(start);
    std::sort(gaps.begin(), gaps.end(), std::greater<double>());
    std::vector<double> startGaps = meter.Gaps(shown, start);
    const double startLongest = startGaps.empty() ? 0.0 : *std::max_element(startGaps.begin(), startGaps.end());
    std::printf("search: %d result pages of 100 links, link check: %d links (IP, rank, e-mail)\n", pages, links);
    std::printf("links in the project at the end: %zu, rows in the list %d\n", g_appData.m_arrLinks.size(),
                list->GetItemCount());
    std::printf("rank queries %d, web searches %d\n", rankQueries.load(), webSearches.load());
    if (!ended)
        std::printf("THE JOBS DID NOT END WITHIN 600 s\n");
    std::printf("search ended after   %8.1f ms\n", Ms(searchEnd - start));
    std::printf("link check ended after %6.1f ms\n", Ms(checkEnd - start));
    std::printf("total                %8.1f ms\n", Ms(end - start));
    std::printf("start: the window shown and the browsers' set-up paid in idle time within %.1f ms; its longest "
                "interval between ticks %.1f ms\n",
                Ms(warm - shown), startLongest);
    std::printf("timer ticks after the jobs' start %zu (1 ms period)\n", gaps.size());
    std::printf("longest interval between ticks after the jobs' start: %.1f ms  (aim: 50 ms or less)\n",
                gaps.empty() ? 0.0 : gaps[0]);
    std::printf("the longest ended %.1f ms after the start; starting the search (its browser) took %.1f ms\n",
                Ms(meter.LongestEnd(start) - start), Ms(searchStarted - start));
    std::printf("top intervals:");
    for (size_t i = 0; i < gaps.size() && i < 10; ++i)
        std::printf(" %.1f", gaps[i]);
    std::printf("\nintervals over 50 ms: %zd, over 16 ms: %zd\n",
                std::count_if(gaps.begin(), gaps.end(), [](double g) { return g > 50; }),
                std::count_if(gaps.begin(), gaps.end(), [](double g) { return g > 16; }));

    // The list's rows point at the records: it goes first.
    frame->Destroy();
    Pump([] { return wxTopLevelWindows.empty(); }, std::chrono::seconds(10));
    for (LINKINFO* link : g_appData.m_arrLinks)
        delete link;
    g_appData.m_arrLinks.clear();
    std::filesystem::remove_all(folder);
    return ended ? 0 : 1;
}

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }

    int OnRun() override
    {
        wxGUIEventLoop loop;
        wxEventLoopActivator activate(&loop);
        const int pages = argc > 1 ? std::atoi(argv[1].utf8_str()) : 20;
        const int links = argc > 2 ? std::atoi(argv[2].utf8_str()) : 1000;
        const int result = RunBench(pages, links);
        for (wxWindow* w : wxTopLevelWindows)
            w->Destroy();
        Pump([] { return wxTopLevelWindows.empty(); }, std::chrono::seconds(10));
        return result;
    }
};

} // namespace

int main(int argc, char** argv)
{
    return RunBenchApp(new BenchApp, argc, argv);
}
