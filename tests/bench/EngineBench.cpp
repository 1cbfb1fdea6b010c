// The submission engine's own cost, for the README. Not a test: run it by hand under a display,
//   xvfb-run -a scripts/bench.sh bench_engine [sites]      walk time against a bare script round trip
//   xvfb-run -a scripts/bench.sh bench_engine memory        memory (PSS): five jobs against five web views
//
// Walk: the dispatcher dialog runs over `sites` loopback sites (a form of 50 elements, then an answer
// page); every walk of every view reports its time from the snapshot request to the end of its apply
// script. The bare round trip is a script returning 1 on the same form page, one at a time, once the
// page has settled. A second run sends, as each document completes and before the walk starts, a bare
// script of its own: its time is what any script costs at that moment (the page's first layout and the
// browser's work after a load come before it), the floor under the walk.
// Memory: the proportional set size of this program and every process below it (WebKit's web and network
// processes), with five hidden submission jobs waiting on a loaded form, against five hidden frames
// that hold nothing but a wxWebView on the same page. Each is measured in a process of its own.

#include "quillmark/core/AppData.h"
#include "core/AutoSubmitDlg.h"
#include "core/ChildThread.h"
#include "core/IEView.h"
#include "quillmark/core/QuillmarkSite.h"
#include "core/MessageBox.h"
#include "core/SubmitWnd.h"
#include "core/TextUtil.h"
#include "platform/BrowserAdapter.h"
#include "platform/BrowserScripts.h"
#include "platform/ManualResetEvent.h"
#include "tests/support/LoopbackServer.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/webview.h>

#include <glib.h>
#include <webkit2/webkit2.h>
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

// A bare script evaluated as the adapter evaluates its own (a plain call in its script world); its time
// goes into times.
void EvaluateBare(CBrowserAdapter* browser, std::vector<double>& times)
{
    struct Call {
        std::vector<double>* times;
        Clock::time_point start;
    };
    webkit_web_view_evaluate_javascript(
        browser->GetNativeView(), "1", -1, kAdapterScriptWorld, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Call> call(static_cast<Call*>(data));
            JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
            if (value)
                g_object_unref(value);
            call->times->push_back(Ms(Clock::now() - call->start));
        },
        new Call{&times, Clock::now()});
}

// Wraps a view's document-complete handler: a bare script goes first, then the walk starts.
struct FloorProbe {
    CBrowserAdapter* browser;
    std::function<void(const std::string&, bool)> walk;
    std::vector<double>* form;
    std::vector<double>* answer;

    void operator()(const std::string& url, bool top) const
    {
        if (top)
            EvaluateBare(browser, url.find("/form") != std::string::npos ? *form : *answer);
        walk(url, top);
    }
};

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

    struct Walks {
        std::vector<double> time, rules, scripts, texts, elements;
        void Add(const CIEView::WalkReport& r)
        {
            time.push_back(Ms(r.engineTime));
            rules.push_back(Ms(r.rulesTime));
            scripts.push_back(r.scripts);
            texts.push_back(r.texts);
            elements.push_back(r.elements);
        }
    };
    Walks formWalks;     // snapshot, rules, texts after the trigger when elements follow it, apply
    Walks answerWalks;   // snapshot and rules: the site ends
    std::vector<double> formFloors, answerFloors;
    bool measureFloors = false;

    // Sends a bare script as each document of a hidden submission view completes, before its walk.
    auto wrapViews = [&] {
        for (wxWindow* w : wxTopLevelWindows) {
            auto* frame = dynamic_cast<CSubmitWnd*>(w);
            if (!frame || !frame->m_pView)
                continue;
            CBrowserAdapter* browser = frame->m_pView->GetBrowser();
            auto& complete = browser->events.documentComplete;
            if (!complete.target<FloorProbe>())
                complete = FloorProbe{browser, complete, &formFloors, &answerFloors};
        }
    };

    CIEView::SetWalkObserver([&](const CIEView&, const CIEView::WalkReport& r) {
        if (!measureFloors)
            (r.applied ? formWalks : answerWalks).Add(r);
    });

    double total = 0;
    std::string summary;
    for (int pass = 0; pass < 2; ++pass) {
        measureFloors = pass == 1;
        std::vector<std::unique_ptr<SEARCHENGINE, FreeRecord>> records;
        std::vector<SEARCHENGINE*> list;
        for (int i = 0; i < sites; ++i) {
            records.push_back(MakeSite(i, server.Url("/form")));
            list.push_back(records.back().get());
        }
        summary.clear();
        SetMessageSink([&](const std::string&, const std::string& text) { summary = text; });
        const auto t0 = Clock::now();
        {
            CAutoSubmitDlg dlg(QuillmarkSites(list), nullptr);
            dlg.SetTickPeriod(20);
            dlg.OnBnClickedStart();
            Pump([&] {
                if (measureFloors)
                    wrapViews();
                return !summary.empty();
            });
        }
        if (pass == 0)
            total = Ms(Clock::now() - t0);
        Pump([] { return CSubmitWnd::GetLiveCount() == 0; }, std::chrono::seconds(30));
    }
    CIEView::SetWalkObserver(nullptr);

    const double rt = Median(roundTrips);
    auto line = [rt](const char* what, const Walks& w) {
        std::printf("%-46s median %7.2f ms  (n=%zu)  = %5.2f round trips; %.0f scripts, %.0f texts read, rules %.3f ms\n",
                    what, Median(w.time), w.time.size(), Median(w.time) / rt, Median(w.scripts), Median(w.texts), Median(w.rules));
    };
    std::printf("sites: %d, run: %.0f ms (%s)\n", sites, total, summary.c_str());
    std::printf("bare script round trip (form page, settled)    median %7.2f ms  (n=%zu)\n", rt, roundTrips.size());
    char what[128];
    std::snprintf(what, sizeof what, "walk of a form page (%.0f elements)", Median(formWalks.elements));
    line(what, formWalks);
    std::snprintf(what, sizeof what, "walk of an answer page (%.0f elements)", Median(answerWalks.elements));
    line(what, answerWalks);
    std::printf("bare script as a form page completes           median %7.2f ms  (n=%zu)  = %5.2f round trips\n",
                Median(formFloors), formFloors.size(), Median(formFloors) / rt);
    std::printf("bare script as an answer page completes        median %7.2f ms  (n=%zu)  = %5.2f round trips\n",
                Median(answerFloors), answerFloors.size(), Median(answerFloors) / rt);
    return 0;
}

// Proportional set size (kB) of this process and every process below it: pages shared between the
// program and its WebKit processes count once in all, not once in each.
long TreePssKb()
{
    std::map<int, int> parent;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit))
            continue;
        std::ifstream status(entry.path() / "status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("PPid:", 0) == 0)
                parent[std::stoi(name)] = std::atoi(line.c_str() + 5);
    }
    std::set<int> tree{static_cast<int>(getpid())};
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [pid, ppid] : parent)
            if (tree.count(ppid) && tree.insert(pid).second)
                grew = true;
    }
    long total = 0;
    for (int pid : tree) {
        std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
        std::string line;
        while (std::getline(rollup, line))
            if (line.rfind("Pss:", 0) == 0) {
                total += std::atol(line.c_str() + 4);
                break;
            }
    }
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
            (new CChildThread(MakeQuillmarkSite(records.back().get()), true))->CreateThread();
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
    std::printf("%ld\n", TreePssKb());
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
            std::printf("memory (PSS), program and WebKit processes:\n");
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
