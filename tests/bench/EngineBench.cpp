// The submission engine's own cost, for the README. Not a test: run it by hand under a display,
//   xvfb-run -a scripts/bench.sh bench_engine [sites]      walk time against a bare script round trip
//   xvfb-run -a scripts/bench.sh bench_engine memory        resident memory: five jobs against five web views
//
// Walk: the dispatcher dialog runs over `sites` loopback sites (a form of 50 elements, then an answer
// page); every walk of every view reports its time from the snapshot request to the end of its apply
// script. The bare round trip is a script returning 1 on the same form page, one at a time.
// Memory: the resident set of this program and every process below it (WebKit's web and network
// processes), with five hidden submission jobs waiting on a loaded form, against five hidden frames
// that hold nothing but a wxWebView on the same page. Each is measured in a process of its own.

#include "core/AppData.h"
#include "core/AutoSubmitDlg.h"
#include "core/ChildThread.h"
#include "core/IEView.h"
#include "core/MessageBox.h"
#include "core/SubmitWnd.h"
#include "core/TextUtil.h"
#include "platform/BrowserAdapter.h"
#include "platform/ManualResetEvent.h"
#include "tests/support/LoopbackServer.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/webview.h>

#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

bool Pump(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(300))
{
    const auto deadline = Clock::now() + limit;
    while (!done() && Clock::now() < deadline) {
        g_main_context_iteration(nullptr, FALSE) || g_main_context_iteration(nullptr, TRUE);
        wxTheApp->ProcessPendingEvents();
        if (!g_main_context_pending(nullptr))
            wxTheApp->ProcessIdle();
    }
    return done();
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

std::string FormPage()
{
    // 50 elements of the kinds the engine looks at, among text; the URL field arms the button.
    std::string body = "<html><head><title>Add your site</title></head><body><form action='/answer' method='post'>";
    body += "<p>Website address <input type='text' name='url'></p>";
    for (int i = 0; i < 29; ++i)
        body += "<p>Field " + std::to_string(i) + " <input type='text' name='field" + std::to_string(i) + "'></p>";
    for (int i = 0; i < 5; ++i)
        body += "<textarea name='desc" + std::to_string(i) + "'>text</textarea>";
    for (int i = 0; i < 5; ++i) {
        body += "<select name='list" + std::to_string(i) + "'>";
        for (int k = 0; k < 20; ++k)
            body += "<option>Option " + std::to_string(k) + "</option>";
        body += "</select>";
    }
    for (int i = 0; i < 9; ++i)
        body += "<a href='/link" + std::to_string(i) + "'>Link " + std::to_string(i) + "</a> ";
    body += "<input type='submit' name='go' value='Submit'></form></body></html>";
    return body;
}

void SetUpWebsite()
{
    InitStateTexts();
    CopyField(g_appData.m_szurl, "http://127.0.0.1/mysite/");
    CopyField(g_appData.m_szHost, "127.0.0.1");
    CopyField(g_appData.m_email, "owner@mysite.test");
    CopyField(g_appData.m_firstname, "Ada");
    CopyField(g_appData.m_lastname, "Lovelace");
    CopyField(g_appData.m_title, "My Site");
    CopyField(g_appData.m_category, "Computers Internet");
}

void StartServer(LoopbackServer& server, bool answerThanks)
{
    static const std::string form = FormPage();
    auto& s = server.Server();
    s.Get("/form", [](const httplib::Request&, httplib::Response& res) { res.set_content(form, "text/html"); });
    s.Post("/answer", [answerThanks](const httplib::Request&, httplib::Response& res) {
        res.set_content(answerThanks ? "<html><body><p>Thank you for your submission.</p></body></html>"
                                     : "<html><body><p>Received.</p></body></html>",
                        "text/html");
    });
    s.new_task_queue = [] { return new httplib::ThreadPool(16); };
    server.Start();
}

struct FreeRecord {
    void operator()(SEARCHENGINE* p) const { std::free(p); }
};

std::unique_ptr<SEARCHENGINE, FreeRecord> MakeSite(int i, const std::string& url)
{
    std::unique_ptr<SEARCHENGINE, FreeRecord> site(static_cast<SEARCHENGINE*>(std::calloc(1, sizeof(SEARCHENGINE))));
    CopyField(site->szname, "Site" + std::to_string(i));
    CopyField(site->szurl, url);
    site->nmethod = SUBMIT_ANYBUTTON;
    return site;
}

int RunWalks(int sites)
{
    SetUpWebsite();
    LoopbackServer server;
    StartServer(server, true);

    // The bare round trip on the same page, in a hidden window of its own.
    std::vector<double> roundTrips;
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "bare");
        auto browser = std::make_unique<CBrowserAdapter>(frame);
        bool loaded = false;
        browser->events.documentComplete = [&](const std::string&, bool top) { loaded = loaded || top; };
        browser->Navigate(server.Url("/form"));
        Pump([&] { return loaded; });
        for (int i = 0; i < 100; ++i) {
            bool done = false;
            const auto t0 = Clock::now();
            browser->RunScript("return 1;", [&](bool, const std::string&) { done = true; });
            Pump([&] { return done; });
            if (i >= 5)   // the first calls set up the script world
                roundTrips.push_back(Ms(Clock::now() - t0));
        }
        browser.reset();
        frame->Destroy();
        Pump([] { return wxTopLevelWindows.empty(); }, std::chrono::seconds(10));
    }

    std::vector<double> formWalks;    // snapshot, rules and apply
    std::vector<double> answerWalks;  // snapshot and rules: the site ends
    std::vector<double> elements;
    CIEView::SetWalkObserver([&](const CIEView&, const CIEView::WalkReport& r) {
        (r.applied ? formWalks : answerWalks).push_back(Ms(r.engineTime));
        if (r.applied)
            elements.push_back(r.elements);
    });

    std::vector<std::unique_ptr<SEARCHENGINE, FreeRecord>> records;
    std::vector<SEARCHENGINE*> list;
    for (int i = 0; i < sites; ++i) {
        records.push_back(MakeSite(i, server.Url("/form")));
        list.push_back(records.back().get());
    }
    std::string summary;
    SetMessageSink([&](const std::string&, const std::string& text) { summary = text; });
    const auto t0 = Clock::now();
    {
        CAutoSubmitDlg dlg(&list, nullptr);
        dlg.SetTickPeriod(20);
        dlg.OnBnClickedStart();
        Pump([&] { return !summary.empty(); });
    }
    const double total = Ms(Clock::now() - t0);
    Pump([] { return CSubmitWnd::GetLiveCount() == 0; }, std::chrono::seconds(30));
    CIEView::SetWalkObserver(nullptr);

    const double rt = Median(roundTrips);
    std::printf("sites: %d, run: %.0f ms (%s)\n", sites, total, summary.c_str());
    std::printf("bare script round trip (form page)            median %7.2f ms  (n=%zu)\n", rt, roundTrips.size());
    std::printf("walk of a form page (%3.0f elements, 2 scripts) median %7.2f ms  (n=%zu)  = %.2f round trips\n",
                Median(elements), Median(formWalks), formWalks.size(), Median(formWalks) / rt);
    std::printf("walk of an answer page (1 script)              median %7.2f ms  (n=%zu)  = %.2f round trips\n",
                Median(answerWalks), answerWalks.size(), Median(answerWalks) / rt);
    return 0;
}

// Resident kB of this process and every process below it.
long TreeRssKb()
{
    std::map<int, int> parent;
    std::map<int, long> rss;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit))
            continue;
        std::ifstream status(entry.path() / "status");
        std::string line;
        int pid = std::stoi(name);
        while (std::getline(status, line)) {
            if (line.rfind("PPid:", 0) == 0)
                parent[pid] = std::atoi(line.c_str() + 5);
            else if (line.rfind("VmRSS:", 0) == 0)
                rss[pid] = std::atol(line.c_str() + 6);
        }
    }
    std::set<int> tree{static_cast<int>(getpid())};
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [pid, ppid] : parent)
            if (tree.count(ppid) && tree.insert(pid).second)
                grew = true;
    }
    long total = 0;
    for (int pid : tree)
        total += rss[pid];
    return total;
}

void Settle()
{
    const auto until = Clock::now() + std::chrono::seconds(3);
    Pump([&] { return Clock::now() >= until; });
}

int RunMemory(const std::string& mode)
{
    SetUpWebsite();
    LoopbackServer server;
    StartServer(server, false);
    std::vector<std::unique_ptr<SEARCHENGINE, FreeRecord>> records;
    std::vector<wxFrame*> frames;
    std::set<const CIEView*> walked;
    if (mode == "jobs") {
        CIEView::SetDefaultTimerPeriods(std::chrono::hours(1), std::chrono::milliseconds(1000));
        CIEView::SetWalkObserver([&](const CIEView& v, const CIEView::WalkReport&) { walked.insert(&v); });
        for (int i = 0; i < 5; ++i) {
            records.push_back(MakeSite(i, server.Url("/form")));
            (new CChildThread(records.back().get(), true))->CreateThread();
        }
        Pump([&] { return walked.size() == 5; });
    } else {
        int loaded = 0;
        for (int i = 0; i < 5; ++i) {
            auto* frame = new wxFrame(nullptr, wxID_ANY, "bare");
            wxWebView* view = wxWebView::New(frame, wxID_ANY, server.Url("/form"));
            view->Bind(wxEVT_WEBVIEW_LOADED, [&](wxWebViewEvent&) { ++loaded; });
            frames.push_back(frame);
        }
        Pump([&] { return loaded >= 5; });
    }
    Settle();
    std::printf("%ld\n", TreeRssKb());
    std::fflush(stdout);
    if (mode == "jobs") {
        g_eventStop.Set();
        Pump([] { return CSubmitWnd::GetLiveCount() == 0; }, std::chrono::seconds(30));
        CIEView::SetWalkObserver(nullptr);
    }
    for (wxFrame* f : frames)
        f->Destroy();
    Pump([] { return wxTopLevelWindows.empty(); }, std::chrono::seconds(10));
    return 0;
}

long MeasureInChild(const char* self, const char* mode)
{
    const std::string command = std::string("'") + self + "' memory-" + mode;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    long kb = -1;
    char line[256];
    while (std::fgets(line, sizeof line, pipe))
        kb = std::atol(line);
    pclose(pipe);
    return kb;
}

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }

    int OnRun() override
    {
        const std::string arg = argc > 1 ? argv[1].utf8_string() : std::string();
        if (arg == "memory-jobs" || arg == "memory-bare")
            return RunMemory(arg.substr(7));
        if (arg == "memory") {
            const std::string self = std::filesystem::read_symlink("/proc/self/exe");
            const long jobs = MeasureInChild(self.c_str(), "jobs");
            const long bare = MeasureInChild(self.c_str(), "bare");
            std::printf("resident memory, program and WebKit processes:\n");
            std::printf("  five hidden submission jobs    %8.1f MB\n", jobs / 1024.0);
            std::printf("  five bare wxWebViews           %8.1f MB\n", bare / 1024.0);
            std::printf("  ratio                          %8.2f\n", bare > 0 ? double(jobs) / double(bare) : 0.0);
            return 0;
        }
        return RunWalks(arg.empty() ? 50 : std::max(1, std::atoi(arg.c_str())));
    }
};

} // namespace

int main(int argc, char** argv)
{
    for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
        unsetenv(name);
    wxApp::SetInstance(new BenchApp);
    return wxEntry(argc, argv);
}
