// The submission engine's own cost, for the README. Not a test: run it by hand under a display,
//   xvfb-run -a scripts/bench.sh bench_engine [sites]      CPU per site and walk time, each beside its floor
//   xvfb-run -a scripts/bench.sh bench_engine memory        memory (PSS and USS): five jobs against five web views
//
// Both modes first pay the browsers' one-time set-up and start the hidden views' shared web process, as
// the programs do in idle time once their main window is shown.
//
// CPU: the CPU time of this program and every process below it (WebKit's web and network processes)
// while the dispatcher dialog submits `sites` loopback sites (a form of 50 elements, then an answer
// page), per site, against one reused bare wxWebView that loads the same form and sends it, as many
// times, before the jobs and again after them, in the same run.
// Walk: every walk of every view reports its time from the snapshot request to the end of its apply
// script. The bare round trip is a script returning 1 on the same form page, one at a time, once the
// page has settled. A second run sends, as each document completes and before the walk starts, a bare
// script of its own: its time is what any script costs at that moment (the page's first layout and the
// browser's work after a load come before it), the floor under the walk.
// Memory: the proportional set size (PSS) and the private memory (USS) of this program and every
// process below it, with five hidden submission jobs on the loaded form (their sites' control is never
// found, so they wait there, filled), against five hidden frames that hold nothing but a wxWebView on
// the same form. Each is measured in a process of its own, one after the other in one run.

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
#include "platform/SharedWebProcess.h"
#include "tests/support/LoopbackServer.h"
#include "tests/bench/BenchLoop.h"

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

std::unique_ptr<SEARCHENGINE, FreeRecord> MakeSite(int i, const std::string& url, int method = SUBMIT_ANYBUTTON,
                                                  const std::string& trigger = "")
{
    std::unique_ptr<SEARCHENGINE, FreeRecord> site(static_cast<SEARCHENGINE*>(std::calloc(1, sizeof(SEARCHENGINE))));
    CopyField(site->szname, "Site" + std::to_string(i));
    CopyField(site->szurl, url);
    CopyField(site->sztrigger, trigger);
    site->nmethod = method;
    return site;
}

// This process and every process below it.
std::set<int> ProcessTree()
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
    return tree;
}

// The fields of /proc/<pid>/stat after the command's name: state is field 0, utime field 11.
std::vector<std::string> StatFields(int pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    std::vector<std::string> fields;
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
        return fields;
    std::istringstream rest(line.substr(close + 1));
    for (std::string field; rest >> field;)
        fields.push_back(field);
    return fields;
}

// CPU seconds of the process tree: each process's own time and that of the children it has reaped
// (a web process that has ended counts in its parent's).
double TreeCpuSeconds()
{
    double ticks = 0;
    for (int pid : ProcessTree()) {
        const std::vector<std::string> f = StatFields(pid);
        if (f.size() > 14)
            ticks += std::atof(f[11].c_str()) + std::atof(f[12].c_str()) + std::atof(f[13].c_str()) + std::atof(f[14].c_str());
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// WebKit's web processes below this program.
int WebProcessCount()
{
    int n = 0;
    for (int pid : ProcessTree()) {
        std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
        std::string name;
        std::getline(comm, name);
        n += name.rfind("WebKitWebProces", 0) == 0;
    }
    return n;
}

// Memory of the process tree (kB). PSS counts a page shared by n processes as 1/n in each, so that the
// program and its WebKit processes count it once in all, but also shares it out with every other
// process on the machine that maps it (other programs' WebKit processes): the same run moves with
// what else runs. USS is the pages no other process maps (Private_Clean and Private_Dirty); a library's
// code counts in it only while no other process maps that page, so it moves too, less. The private
// dirty pages (heaps, written data) are the tree's own whatever else runs.
struct TreeMemory {
    long pssKb = 0;
    long ussKb = 0;
    long dirtyKb = 0;
};

TreeMemory MeasureTreeMemory()
{
    TreeMemory total;
    for (int pid : ProcessTree()) {
        std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
        std::string line;
        while (std::getline(rollup, line)) {
            if (line.rfind("Pss:", 0) == 0)
                total.pssKb += std::atol(line.c_str() + 4);
            else if (line.rfind("Private_Clean:", 0) == 0)
                total.ussKb += std::atol(line.c_str() + 14);
            else if (line.rfind("Private_Dirty:", 0) == 0) {
                total.ussKb += std::atol(line.c_str() + 14);
                total.dirtyKb += std::atol(line.c_str() + 14);
            }
        }
    }
    return total;
}

// What the programs do in idle time once their main window is shown: the browsers' one-time set-up and
// the hidden views' shared web process.
void WarmUp()
{
    CSharedWebProcess::WarmUp();
    const auto until = Clock::now() + std::chrono::seconds(1);
    Pump([&] { return Clock::now() >= until; });
}

// CPU seconds per site of one reused bare wxWebView that loads the form page and sends it, `sites` times.
double BareCpuPerSite(LoopbackServer& server, int sites)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bare");
    wxWebView* view = wxWebView::New(frame, wxID_ANY, server.Url("/form"));
    auto* native = static_cast<WebKitWebView*>(view->GetNativeBackend());
    int forms = 0, answers = 0;
    view->Bind(wxEVT_WEBVIEW_LOADED, [&](wxWebViewEvent& event) {
        const std::string url = event.GetURL().utf8_string();
        if (url.find("/form") != std::string::npos) {
            ++forms;
            webkit_web_view_evaluate_javascript(native, "document.forms[0].submit();", -1, nullptr, nullptr, nullptr,
                                                nullptr, nullptr);
        } else if (url.find("/answer") != std::string::npos) {
            ++answers;
        }
    });
    // The first round starts the view's process and is not counted.
    Pump([&] { return answers == 1; });
    const double start = TreeCpuSeconds();
    for (int i = 0; i < sites; ++i) {
        view->LoadURL(server.Url("/form"));
        Pump([&] { return answers == i + 2; });
    }
    const double used = TreeCpuSeconds() - start;
    frame->Destroy();
    Pump([] { return wxTopLevelWindows.empty(); }, std::chrono::seconds(10));
    return used / sites;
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
    WarmUp();

    // The bare round trip on the same page, in a hidden view of its own.
    std::vector<double> roundTrips;
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "bare");
        auto browser = std::make_unique<CBrowserAdapter>(frame, CBrowserAdapter::Kind::Hidden);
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
    // The floor is taken before the dispatcher's run and again after it: the machine's load drifts.
    const double bareCpuBefore = BareCpuPerSite(server, sites);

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

    double total = 0, jobsCpu = 0;
    int webProcesses = 0;
    auto nextCount = Clock::now();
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
        const double cpu0 = TreeCpuSeconds();
        const auto t0 = Clock::now();
        {
            CAutoSubmitDlg dlg(QuillmarkSites(list), nullptr);
            dlg.SetTickPeriod(20);
            dlg.OnBnClickedStart();
            Pump([&] {
                // The second run alone looks around, so that the first one's CPU time is the engine's.
                if (measureFloors) {
                    wrapViews();
                    if (Clock::now() >= nextCount) {
                        webProcesses = std::max(webProcesses, WebProcessCount());
                        nextCount = Clock::now() + std::chrono::milliseconds(200);
                    }
                }
                return !summary.empty();
            });
        }
        if (pass == 0)
            total = Ms(Clock::now() - t0);
        Pump([] { return CSubmitWnd::GetLiveCount() == 0; }, std::chrono::seconds(30));
        if (pass == 0)
            jobsCpu = (TreeCpuSeconds() - cpu0) / sites;
    }
    CIEView::SetWalkObserver(nullptr);
    const double bareCpuAfter = BareCpuPerSite(server, sites);
    const double bareCpu = (bareCpuBefore + bareCpuAfter) / 2;

    const double rt = Median(roundTrips);
    auto line = [rt](const char* what, const Walks& w) {
        std::printf("%-46s median %7.2f ms  (n=%zu)  = %5.2f round trips; %.0f scripts, %.0f texts read, rules %.3f ms\n",
                    what, Median(w.time), w.time.size(), Median(w.time) / rt, Median(w.scripts), Median(w.texts), Median(w.rules));
    };
    std::printf("sites: %d, run: %.0f ms (%s)\n", sites, total, summary.c_str());
    std::printf("CPU per submitted site, program and WebKit processes:\n");
    std::printf("  the dispatcher's hidden jobs                   %6.3f s\n", jobsCpu);
    std::printf("  one reused bare wxWebView, the same pages      %6.3f s  (the floor: %.3f s before the jobs, %.3f s after)\n",
                bareCpu, bareCpuBefore, bareCpuAfter);
    std::printf("  ratio                                          %6.2f    (aim: 1.5 or less)\n",
                bareCpu > 0 ? jobsCpu / bareCpu : 0.0);
    std::printf("web processes below the program while five jobs run: at most %d\n", webProcesses);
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
    std::printf("walk of a form page / bare script as a form page completes: %.2f  (aim: 2 or less)\n",
                Median(formFloors) > 0 ? Median(formWalks.time) / Median(formFloors) : 0.0);
    return 0;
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
        WarmUp();
        CIEView::SetDefaultTimerPeriods(std::chrono::hours(1), std::chrono::milliseconds(1000));
        CIEView::SetWalkObserver([&](const CIEView& v, const CIEView::WalkReport&) { walked.insert(&v); });
        for (int i = 0; i < 5; ++i) {
            // A control the form does not have: the job fills the form and waits on it.
            records.push_back(MakeSite(i, server.Url("/form"), SUBMIT_BUTTON, "No such control"));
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
    const TreeMemory memory = MeasureTreeMemory();
    std::printf("%ld %ld %ld\n", memory.pssKb, memory.ussKb, memory.dirtyKb);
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

TreeMemory MeasureInChild(const char* self, const char* mode)
{
    const std::string command = std::string("'") + self + "' memory-" + mode;
    TreeMemory memory;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return memory;
    char line[256];
    while (std::fgets(line, sizeof line, pipe))
        std::sscanf(line, "%ld %ld %ld", &memory.pssKb, &memory.ussKb, &memory.dirtyKb);
    pclose(pipe);
    return memory;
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
            const TreeMemory jobs = MeasureInChild(self.c_str(), "jobs");
            const TreeMemory bare = MeasureInChild(self.c_str(), "bare");
            auto ratio = [](long a, long b) { return b > 0 ? double(a) / double(b) : 0.0; };
            std::printf("memory of the program and its WebKit processes, each side waiting on the loaded form:\n");
            std::printf("                                        PSS       USS (private)   of it dirty\n");
            std::printf("  five hidden submission jobs    %8.1f MB   %8.1f MB   %8.1f MB\n", jobs.pssKb / 1024.0,
                        jobs.ussKb / 1024.0, jobs.dirtyKb / 1024.0);
            std::printf("  five bare wxWebViews           %8.1f MB   %8.1f MB   %8.1f MB\n", bare.pssKb / 1024.0,
                        bare.ussKb / 1024.0, bare.dirtyKb / 1024.0);
            std::printf("  ratio                          %8.2f      %8.2f      %8.2f\n", ratio(jobs.pssKb, bare.pssKb),
                        ratio(jobs.ussKb, bare.ussKb), ratio(jobs.dirtyKb, bare.dirtyKb));
            return 0;
        }
        return RunWalks(arg.empty() ? 50 : std::max(1, std::atoi(arg.c_str())));
    }
};

} // namespace

int main(int argc, char** argv)
{
    return RunBenchApp(new BenchApp, argc, argv);
}
