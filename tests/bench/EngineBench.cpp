// The submission engine's own cost, for the README. Not a test: run it by hand under a display,
//   xvfb-run -a scripts/bench.sh bench_engine [runs]          CPU per site, then the walk
//   xvfb-run -a scripts/bench.sh bench_engine cpu [runs]      CPU per site against one reused bare web view
//   xvfb-run -a scripts/bench.sh bench_engine walk [runs]     the walk against a bare script, document by document
//   xvfb-run -a scripts/bench.sh bench_engine memory [runs]   five jobs against two floors of five bare views
//   xvfb-run -a scripts/bench.sh bench_engine parts [runs] [sites]   CPU per site step by step, floor to job
//
// CPU: the marginal CPU time a site adds, of the program and every process below it (WebKit's web and
// network processes), the same way on both sides. Each measurement is a process of its own (the
// benchmark starts it), whose tree holds the measured side alone: the loopback server runs in the
// benchmark's own process, outside it. In it, the side's web process is started and settled first (the
// programs' idle-time warm-up and the shared web process for the dispatcher; the reused view's own
// process and its first round for the bare side), then an idle baseline of the whole tree is taken
// with a timer of the dispatcher's tick running, then the sites run: the dispatcher's hidden jobs
// (one started per tick, at most five at once) or one reused bare wxWebView that loads the form and
// sends it, one site per tick. The idle rate times the window's length is taken off the window's CPU
// time. The figure per site is the slope between two site counts (a fresh process each), so that what
// a run pays once (first scripts, first view) drops out. The event loop waits for events with no
// wake-up of its own. Runs alternate the sides; the median and spread of the runs are printed.
// Walk: every walk of every job reports its time from the snapshot request to the end of its apply
// script. In the same dispatcher runs, every other document of each kind (form, answer) gets instead a
// bare script (`1`, evaluated as the adapter evaluates its own scripts) as it completes, before its
// walk: what any script costs at that moment, the floor under the walk. Walks of documents that had
// the bare script are not counted.
// Parts: the CPU time a site costs, one step at a time from the floor to the dispatcher's job, in one
// process (the loopback server outside it), one site at a time: one reused bare wxWebView; one reused
// hidden view in the shared process; the same with about:blank loaded after every site (what clearing a
// kept view for its next site costs at least); a new hidden view and page per site; the browser adapter
// on it; with it, the engine's steps one by one (the form's snapshot, the apply that fills and clicks,
// the answer's snapshot); the engine's own job (its window, the walk, the answer). The steps take turns
// batch by batch; the median of the batches is printed beside the floor.
// Memory: the proportional set size (PSS) and the private memory (USS) of a process and every process
// below it, with five hidden submission jobs on the loaded form (their sites' control is never found,
// so they wait there, filled), against two floors: five bare views related to one kept view, in one
// web process as the jobs' pages are (what the engine adds), and five hidden frames that hold nothing
// but a wxWebView each, in a web process each (what sharing one process saves). Each in a process of
// its own.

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
#include <wx/nativewin.h>
#include <wx/panel.h>
#include <wx/timer.h>
#include <wx/webview.h>

#include <glib.h>
#include <gtk/gtk.h>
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
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Min(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

double Max(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

// Runs the event loop as the program's own loop does, waiting for the next event: no wake-up of the
// benchmark's own adds CPU time. done is looked at after every event; false when the limit passed first.
bool Loop(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::minutes(5))
{
    bool expired = false;
    const guint limitSource = g_timeout_add(
        static_cast<guint>(limit.count()),
        [](gpointer p) -> gboolean {
            *static_cast<bool*>(p) = true;
            return G_SOURCE_REMOVE;
        },
        &expired);
    while (!done() && !expired) {
        g_main_context_iteration(nullptr, TRUE);
        wxTheApp->ProcessPendingEvents();
    }
    if (!expired)
        g_source_remove(limitSource);
    return done();
}

// Lets the loop run for the time given.
void Wait(std::chrono::milliseconds time)
{
    Loop([] { return false; }, time);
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

// CPU seconds of the process tree: each process's own time and that of the children it has reaped
// (a web process that has ended counts in its parent's); the program apart from its WebKit processes.
struct TreeCpu {
    double program = 0;
    double webkit = 0;
    double Total() const { return program + webkit; }
};

TreeCpu MeasureTreeCpu()
{
    TreeCpu cpu;
    const int self = static_cast<int>(getpid());
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    for (int pid : ProcessTree()) {
        const std::vector<std::string> f = StatFields(pid);
        if (f.size() <= 14)
            continue;
        const double seconds =
            (std::atof(f[11].c_str()) + std::atof(f[12].c_str()) + std::atof(f[13].c_str()) + std::atof(f[14].c_str())) / tick;
        (pid == self ? cpu.program : cpu.webkit) += seconds;
    }
    return cpu;
}

// What the programs do in idle time once their main window is shown: the browsers' one-time set-up and
// the hidden views' shared web process.
void WarmUp()
{
    CSharedWebProcess::WarmUp();
    Wait(std::chrono::seconds(1));
}

// One site count on one side, in a process of its own: the window's CPU time, its length and the
// idle rate of the same tree.
struct CpuSample {
    TreeCpu used;
    double wall = 0;
    TreeCpu idleRate;   // CPU seconds per second

    TreeCpu Net() const
    {
        return {used.program - idleRate.program * wall, used.webkit - idleRate.webkit * wall};
    }
};

constexpr auto kSettle = std::chrono::seconds(2);
constexpr auto kIdleWindow = std::chrono::seconds(4);

// The idle rate of the tree while a timer of the dispatcher's period runs and nothing else happens.
TreeCpu IdleRate(int tickMs)
{
    wxTimer tick;
    tick.Bind(wxEVT_TIMER, [](wxTimerEvent&) {});
    tick.Start(tickMs, wxTIMER_CONTINUOUS);
    const TreeCpu before = MeasureTreeCpu();
    const auto t0 = Clock::now();
    Wait(kIdleWindow);
    const TreeCpu after = MeasureTreeCpu();
    const double wall = Seconds(Clock::now() - t0);
    tick.Stop();
    return {(after.program - before.program) / wall, (after.webkit - before.webkit) / wall};
}

// The dispatcher's hidden jobs submit `sites` sites of the form at url.
CpuSample EngineSample(const std::string& url, int sites, int tickMs)
{
    SetUpWebsite();
    WarmUp();
    Wait(kSettle);
    CpuSample sample;
    sample.idleRate = IdleRate(tickMs);

    std::vector<std::unique_ptr<SEARCHENGINE, FreeRecord>> records;
    std::vector<SEARCHENGINE*> list;
    for (int i = 0; i < sites; ++i) {
        records.push_back(MakeSite(i, url));
        list.push_back(records.back().get());
    }
    std::string summary;
    SetMessageSink([&](const std::string&, const std::string& text) { summary = text; });
    const TreeCpu before = MeasureTreeCpu();
    const auto t0 = Clock::now();
    {
        CAutoSubmitDlg dlg(QuillmarkSites(list), nullptr);
        dlg.SetTickPeriod(tickMs);
        dlg.OnBnClickedStart();
        Loop([&] { return !summary.empty(); });
    }
    Loop([] { return CSubmitWnd::GetLiveCount() == 0; }, std::chrono::seconds(30));
    const TreeCpu after = MeasureTreeCpu();
    sample.wall = Seconds(Clock::now() - t0);
    sample.used = {after.program - before.program, after.webkit - before.webkit};
    if (summary.find(std::to_string(sites)) == std::string::npos)
        std::fprintf(stderr, "unexpected summary: %s\n", summary.c_str());
    return sample;
}

// One reused bare wxWebView loads the form at url and sends it, `sites` times, one site per tick.
CpuSample BareSample(const std::string& url, int sites, int tickMs)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bare");
    wxWebView* view = wxWebView::New(frame, wxID_ANY, url);
    auto* native = static_cast<WebKitWebView*>(view->GetNativeBackend());
    int answers = 0;
    view->Bind(wxEVT_WEBVIEW_LOADED, [&](wxWebViewEvent& event) {
        const std::string loaded = event.GetURL().utf8_string();
        if (loaded.find("/form") != std::string::npos)
            webkit_web_view_evaluate_javascript(native, "document.forms[0].submit();", -1, nullptr, nullptr, nullptr,
                                                nullptr, nullptr);
        else if (loaded.find("/answer") != std::string::npos)
            ++answers;
    });
    // The first round starts the view's process and is not counted.
    Loop([&] { return answers == 1; });
    Wait(kSettle);
    CpuSample sample;
    sample.idleRate = IdleRate(tickMs);

    const TreeCpu before = MeasureTreeCpu();
    const auto t0 = Clock::now();
    int started = 0;
    wxTimer tick;
    tick.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // As the dispatcher: a site per tick, the next once the last one has its answer.
        if (started < sites && answers == started + 1) {
            ++started;
            view->LoadURL(url);
        }
    });
    tick.Start(tickMs, wxTIMER_CONTINUOUS);
    Loop([&] { return answers == sites + 1; });
    tick.Stop();
    frame->Destroy();
    Loop([] { return wxTopLevelWindows.empty(); }, std::chrono::seconds(10));
    const TreeCpu after = MeasureTreeCpu();
    sample.wall = Seconds(Clock::now() - t0);
    sample.used = {after.program - before.program, after.webkit - before.webkit};
    return sample;
}

int RunCpuChild(const std::string& side, int sites, const std::string& url, int tickMs)
{
    const CpuSample s = side == "engine" ? EngineSample(url, sites, tickMs) : BareSample(url, sites, tickMs);
    std::printf("%.4f %.4f %.3f %.5f %.5f\n", s.used.program, s.used.webkit, s.wall, s.idleRate.program,
                s.idleRate.webkit);
    std::fflush(stdout);
    return 0;
}

// Starts this program again with the arguments; its last line of output, every line passed on as it
// comes when echo is asked.
std::string RunSelf(const std::string& arguments, bool echo = false)
{
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    const std::string command = "'" + self + "' " + arguments;
    std::string last;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return last;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        last = line;
        if (echo) {
            std::fputs(line, stdout);
            std::fflush(stdout);
        }
    }
    pclose(pipe);
    return last;
}

bool CpuInChild(const std::string& side, int sites, const std::string& url, int tickMs, CpuSample& out)
{
    const std::string line =
        RunSelf("cpu-child " + side + " " + std::to_string(sites) + " '" + url + "' " + std::to_string(tickMs));
    return std::sscanf(line.c_str(), "%lf %lf %lf %lf %lf", &out.used.program, &out.used.webkit, &out.wall,
                       &out.idleRate.program, &out.idleRate.webkit) == 5;
}

int RunCpu(int runs, int low, int high, int tickMs)
{
    LoopbackServer server;
    StartServer(server, true);
    const std::string url = server.Url("/form");
    std::printf("CPU per site: the slope between %d and %d sites (a fresh process each), the idle rate of each "
                "process's tree (a %d ms tick running) times its window taken off; load average before: %s\n",
                low, high, tickMs, LoadAverage().c_str());
    std::printf("%-4s %-34s %-34s %s\n", "run", "dispatcher: s/site (program+WebKit)", "bare view: s/site (program+WebKit)",
                "ratio");
    std::vector<double> engine, bare, ratio, engineProgram, engineWeb, bareProgram, bareWeb, idle;
    for (int run = 0; run < runs; ++run) {
        // The sides alternate, and which goes first alternates from run to run.
        std::map<std::string, std::map<int, CpuSample>> samples;
        const std::vector<std::string> order = run % 2 ? std::vector<std::string>{"bare", "engine"}
                                                       : std::vector<std::string>{"engine", "bare"};
        bool ok = true;
        for (int count : {low, high})
            for (const std::string& side : order)
                ok = CpuInChild(side, count, url, tickMs, samples[side][count]) && ok;
        if (!ok) {
            std::printf("%-4d a measuring process failed\n", run + 1);
            continue;
        }
        auto slope = [&](const std::string& side) {
            const TreeCpu a = samples[side][low].Net(), b = samples[side][high].Net();
            return TreeCpu{(b.program - a.program) / (high - low), (b.webkit - a.webkit) / (high - low)};
        };
        const TreeCpu e = slope("engine"), b = slope("bare");
        engine.push_back(e.Total());
        bare.push_back(b.Total());
        engineProgram.push_back(e.program);
        engineWeb.push_back(e.webkit);
        bareProgram.push_back(b.program);
        bareWeb.push_back(b.webkit);
        ratio.push_back(b.Total() > 0 ? e.Total() / b.Total() : 0);
        for (const auto& [side, byCount] : samples)
            for (const auto& [count, sample] : byCount)
                idle.push_back(sample.idleRate.Total());
        std::printf("%-4d %.4f (%.4f + %.4f)              %.4f (%.4f + %.4f)              %.2f\n", run + 1, e.Total(),
                    e.program, e.webkit, b.Total(), b.program, b.webkit, ratio.back());
        std::fflush(stdout);
    }
    std::printf("median (min-max) of %zu runs:\n", ratio.size());
    std::printf("  the dispatcher's hidden jobs       %.4f s/site (%.4f-%.4f); program %.4f, WebKit processes %.4f\n",
                Median(engine), Min(engine), Max(engine), Median(engineProgram), Median(engineWeb));
    std::printf("  one reused bare wxWebView          %.4f s/site (%.4f-%.4f); program %.4f, WebKit processes %.4f\n",
                Median(bare), Min(bare), Max(bare), Median(bareProgram), Median(bareWeb));
    std::printf("  ratio                              %.2f (%.2f-%.2f)  (aim: 1.5 or less); ratio of the medians %.2f\n",
                Median(ratio), Min(ratio), Max(ratio), Median(bare) > 0 ? Median(engine) / Median(bare) : 0.0);
    std::printf("  idle rate of a measured tree       %.4f CPU-s/s (%.4f-%.4f)\n", Median(idle), Min(idle), Max(idle));
    std::printf("load average after: %s\n", LoadAverage().c_str());
    return 0;
}

// The walks of one dispatcher run and, alternating with them document by document, the bare scripts.
struct WalkRun {
    std::vector<double> formWalks, answerWalks, formFloors, answerFloors;
    std::vector<double> formScripts, formElements, answerElements;
};

// Wraps a job view's document-complete handler: every other document of each kind gets a bare script
// first (its walk is then not counted), the others are walked as they are.
struct FloorProbe {
    CBrowserAdapter* browser;
    const CIEView* view;
    std::function<void(const std::string&, bool)> walk;
    WalkRun* run;
    std::map<std::string, int>* documents;
    std::set<const CIEView*>* probed;

    void operator()(const std::string& url, bool top) const
    {
        if (top) {
            const bool form = url.find("/form") != std::string::npos;
            if ((*documents)[form ? "form" : "answer"]++ % 2) {
                EvaluateBare(browser, form ? run->formFloors : run->answerFloors);
                probed->insert(view);
            } else {
                probed->erase(view);
            }
        }
        walk(url, top);
    }
};

// The bare round trip on the settled form page, in a hidden view of its own.
std::vector<double> SettledRoundTrips(const std::string& url)
{
    std::vector<double> roundTrips;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bare");
    auto browser = std::make_unique<CBrowserAdapter>(frame, CBrowserAdapter::Kind::Hidden);
    bool loaded = false;
    browser->events.documentComplete = [&](const std::string&, bool top) { loaded = loaded || top; };
    browser->Navigate(url);
    Loop([&] { return loaded; });
    Wait(std::chrono::milliseconds(500));
    for (int i = 0; i < 100; ++i) {
        std::vector<double> one;
        EvaluateBare(browser.get(), one);
        Loop([&] { return !one.empty(); });
        if (i >= 5)   // the first calls set up the script world
            roundTrips.push_back(one.front());
    }
    browser.reset();
    frame->Destroy();
    Loop([] { return wxTopLevelWindows.empty(); }, std::chrono::seconds(10));
    return roundTrips;
}

int RunWalks(int runs, int sites, int tickMs)
{
    SetUpWebsite();
    LoopbackServer server;
    StartServer(server, true);
    WarmUp();
    const std::string loadBefore = LoadAverage();
    const std::vector<double> roundTrips = SettledRoundTrips(server.Url("/form"));

    std::vector<WalkRun> results;
    int webProcesses = 0;
    for (int r = 0; r < runs; ++r) {
        WalkRun run;
        std::map<std::string, int> documents;
        std::set<const CIEView*> probed;
        CIEView::SetWalkObserver([&](const CIEView& view, const CIEView::WalkReport& w) {
            if (probed.count(&view))
                return;
            if (w.applied) {
                run.formWalks.push_back(Ms(w.engineTime));
                run.formScripts.push_back(w.scripts);
                run.formElements.push_back(w.elements);
            } else {
                run.answerWalks.push_back(Ms(w.engineTime));
                run.answerElements.push_back(w.elements);
            }
        });
        auto wrapViews = [&] {
            for (wxWindow* w : wxTopLevelWindows) {
                auto* frame = dynamic_cast<CSubmitWnd*>(w);
                if (!frame || !frame->m_pView)
                    continue;
                CBrowserAdapter* browser = frame->m_pView->GetBrowser();
                auto& complete = browser->events.documentComplete;
                if (!complete.target<FloorProbe>())
                    complete = FloorProbe{browser, frame->m_pView, complete, &run, &documents, &probed};
            }
        };
        std::vector<std::unique_ptr<SEARCHENGINE, FreeRecord>> records;
        std::vector<SEARCHENGINE*> list;
        for (int i = 0; i < sites; ++i) {
            records.push_back(MakeSite(i, server.Url("/form")));
            list.push_back(records.back().get());
        }
        std::string summary;
        SetMessageSink([&](const std::string&, const std::string& text) { summary = text; });
        {
            CAutoSubmitDlg dlg(QuillmarkSites(list), nullptr);
            dlg.SetTickPeriod(tickMs);
            dlg.OnBnClickedStart();
            auto nextCount = Clock::now();
            Loop([&] {
                wrapViews();
                if (Clock::now() >= nextCount) {
                    webProcesses = std::max(webProcesses, WebProcessCount());
                    nextCount = Clock::now() + std::chrono::milliseconds(200);
                }
                return !summary.empty();
            });
        }
        Loop([] { return CSubmitWnd::GetLiveCount() == 0; }, std::chrono::seconds(30));
        CIEView::SetWalkObserver(nullptr);
        results.push_back(run);
    }

    const double rt = Median(roundTrips);
    std::printf("walks: %d runs of %d sites, a %d ms tick; load average before: %s, after: %s\n", runs, sites, tickMs,
                loadBefore.c_str(), LoadAverage().c_str());
    std::printf("bare script round trip (form page, settled): median %.2f ms (%.2f-%.2f, n=%zu)\n", rt, Min(roundTrips),
                Max(roundTrips), roundTrips.size());
    std::printf("%-4s %-28s %-28s %-8s %-28s %s\n", "run", "form walk ms (n)", "bare script as form completes",
                "ratio", "answer walk ms (n)", "bare script as answer completes");
    std::vector<double> ratios, formWalks, formFloors, answerWalks, answerFloors;
    for (size_t r = 0; r < results.size(); ++r) {
        const WalkRun& run = results[r];
        const double walk = Median(run.formWalks), floor = Median(run.formFloors);
        ratios.push_back(floor > 0 ? walk / floor : 0);
        formWalks.push_back(walk);
        formFloors.push_back(floor);
        answerWalks.push_back(Median(run.answerWalks));
        answerFloors.push_back(Median(run.answerFloors));
        std::printf("%-4zu %7.2f (%2zu)                 %7.2f (%2zu)                 %5.2f    %7.2f (%2zu)                 %7.2f (%2zu)\n",
                    r + 1, walk, run.formWalks.size(), floor, run.formFloors.size(), ratios.back(), answerWalks.back(),
                    run.answerWalks.size(), answerFloors.back(), run.answerFloors.size());
    }
    std::printf("web processes below the program while the jobs ran: at most %d\n", webProcesses);
    const WalkRun& last = results.back();
    std::printf("medians of the runs (min-max):\n");
    std::printf("  walk of a form page (%.0f elements, %.0f scripts)  %.2f ms (%.2f-%.2f)\n", Median(last.formElements),
                Median(last.formScripts), Median(formWalks), Min(formWalks), Max(formWalks));
    std::printf("  bare script as a form page completes            %.2f ms (%.2f-%.2f)\n", Median(formFloors),
                Min(formFloors), Max(formFloors));
    std::printf("  walk / bare script, run by run                  %.2f (%.2f-%.2f)  (aim: 2 or less)\n", Median(ratios),
                Min(ratios), Max(ratios));
    std::printf("  walk of an answer page (%.0f elements)          %.2f ms (%.2f-%.2f)\n", Median(last.answerElements),
                Median(answerWalks), Min(answerWalks), Max(answerWalks));
    std::printf("  bare script as an answer page completes         %.2f ms (%.2f-%.2f)\n", Median(answerFloors),
                Min(answerFloors), Max(answerFloors));
    return 0;
}

void OnBareLoad(WebKitWebView*, WebKitLoadEvent event, gpointer data)
{
    if (event == WEBKIT_LOAD_FINISHED)
        ++*static_cast<int*>(data);
}

int RunMemoryChild(const std::string& mode, const std::string& url)
{
    SetUpWebsite();
    std::vector<std::unique_ptr<SEARCHENGINE, FreeRecord>> records;
    std::vector<wxFrame*> frames;
    std::set<const CIEView*> walked;
    int loaded = 0;
    if (mode == "jobs") {
        WarmUp();
        CIEView::SetDefaultTimerPeriods(std::chrono::hours(1), std::chrono::milliseconds(1000));
        CIEView::SetWalkObserver([&](const CIEView& v, const CIEView::WalkReport&) { walked.insert(&v); });
        for (int i = 0; i < 5; ++i) {
            // A control the form does not have: the job fills the form and waits on it.
            records.push_back(MakeSite(i, url, SUBMIT_BUTTON, "No such control"));
            (new CChildThread(MakeQuillmarkSite(records.back().get()), true))->CreateThread();
        }
        Loop([&] { return walked.size() == 5; });
    } else if (mode == "shared") {
        // Bare views as the hidden views are made: related to the one kept view, in its process.
        WarmUp();
        for (int i = 0; i < 5; ++i) {
            auto* frame = new wxFrame(nullptr, wxID_ANY, "bare");
            WebKitWebView* view = CSharedWebProcess::NewView();
            new wxNativeWindow(frame, wxID_ANY, GTK_WIDGET(view));
            g_signal_connect(view, "load-changed", G_CALLBACK(OnBareLoad), &loaded);
            webkit_web_view_load_uri(view, url.c_str());
            frames.push_back(frame);
        }
        Loop([&] { return loaded >= 5; });
    } else {
        for (int i = 0; i < 5; ++i) {
            auto* frame = new wxFrame(nullptr, wxID_ANY, "bare");
            wxWebView* view = wxWebView::New(frame, wxID_ANY, url);
            view->Bind(wxEVT_WEBVIEW_LOADED, [&](wxWebViewEvent&) { ++loaded; });
            frames.push_back(frame);
        }
        Loop([&] { return loaded >= 5; });
    }
    Wait(std::chrono::seconds(3));
    const TreeMemory memory = MeasureTreeMemory();
    std::printf("%ld %ld %ld\n", memory.pssKb, memory.ussKb, memory.dirtyKb);
    std::fflush(stdout);
    if (mode == "jobs") {
        g_eventStop.Set();
        Loop([] { return CSubmitWnd::GetLiveCount() == 0; }, std::chrono::seconds(30));
        CIEView::SetWalkObserver(nullptr);
    }
    for (wxFrame* f : frames)
        f->Destroy();
    Loop([] { return wxTopLevelWindows.empty(); }, std::chrono::seconds(10));
    return 0;
}

int RunMemory(int runs)
{
    LoopbackServer server;
    StartServer(server, false);
    const std::string url = server.Url("/form");
    std::printf("memory of a process and its WebKit processes, each on the loaded form, each in a process of its own; "
                "load average before: %s\n", LoadAverage().c_str());
    std::map<std::string, std::vector<double>> pss, uss, dirty;
    const std::vector<std::string> modes{"jobs", "shared", "separate"};
    for (int run = 0; run < runs; ++run) {
        for (const std::string& mode : modes) {
            TreeMemory m;
            const std::string line = RunSelf("memory-child " + mode + " '" + url + "'");
            if (std::sscanf(line.c_str(), "%ld %ld %ld", &m.pssKb, &m.ussKb, &m.dirtyKb) != 3) {
                std::printf("run %d: the %s process failed\n", run + 1, mode.c_str());
                continue;
            }
            pss[mode].push_back(m.pssKb / 1024.0);
            uss[mode].push_back(m.ussKb / 1024.0);
            dirty[mode].push_back(m.dirtyKb / 1024.0);
            std::printf("run %d  %-9s PSS %7.1f MB  USS %7.1f MB  dirty %7.1f MB\n", run + 1, mode.c_str(),
                        pss[mode].back(), uss[mode].back(), dirty[mode].back());
        }
    }
    auto row = [&](const char* what, const std::string& mode) {
        std::printf("  %-58s %7.1f MB  %7.1f MB  %7.1f MB\n", what, Median(pss[mode]), Median(uss[mode]),
                    Median(dirty[mode]));
    };
    auto ratio = [&](const char* what, const std::string& floor) {
        auto r = [&](std::map<std::string, std::vector<double>>& m) {
            return Median(m[floor]) > 0 ? Median(m["jobs"]) / Median(m[floor]) : 0.0;
        };
        std::printf("  %-58s %7.2f     %7.2f     %7.2f\n", what, r(pss), r(uss), r(dirty));
    };
    std::printf("medians of %d runs:                                             PSS         USS   of it dirty\n", runs);
    row("five hidden submission jobs (one shared web process)", "jobs");
    row("five bare views related to one kept view (one web process)", "shared");
    row("five bare wxWebViews (a web process each)", "separate");
    ratio("jobs / bare views in one process (what the engine adds)", "shared");
    ratio("jobs / bare views in a process each (what sharing saves)", "separate");
    std::printf("load average after: %s\n", LoadAverage().c_str());
    return 0;
}

// Parts: what a site costs, step by step from the reused bare view to the dispatcher's hidden job, all
// in one process (the loopback server outside it), one site at a time, the steps taking turns site
// batch by site batch. Each step adds one thing to the one before: the floor, the shared process's
// view, a blank page between sites, a view and page per site, the adapter, the walk's scripts one by
// one, the engine's job.
namespace parts {

// A page of the form sends it; the answer counts.
void SendOnLoad(WebKitWebView* view, WebKitLoadEvent event, gpointer data)
{
    if (event != WEBKIT_LOAD_FINISHED)
        return;
    const char* uri = webkit_web_view_get_uri(view);
    if (uri && std::strstr(uri, "/form"))
        webkit_web_view_evaluate_javascript(view, "document.forms[0].submit();", -1, nullptr, nullptr, nullptr, nullptr,
                                            nullptr);
    else if (uri && std::strstr(uri, "/answer"))
        ++*static_cast<int*>(data);
}

void CountBlank(WebKitWebView* view, WebKitLoadEvent event, gpointer data)
{
    const char* uri = webkit_web_view_get_uri(view);
    if (event == WEBKIT_LOAD_FINISHED && uri && g_str_equal(uri, "about:blank"))
        ++*static_cast<int*>(data);
}

// One view's site: load the form, send it, wait for the answer.
void OneSite(WebKitWebView* view, int& answers, const std::string& url)
{
    const int want = answers + 1;
    webkit_web_view_load_uri(view, url.c_str());
    Loop([&] { return answers >= want; });
}

// How far an adapter's site goes the engine's way: its snapshot of the form; then its apply (values
// in every text field and list, a click on the button); then its snapshot of the answer.
enum class Walk { Snapshot = 1, Apply, Answer };

void WalkSite(const std::string& url, Walk depth)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "hidden");
    auto browser = std::make_unique<CBrowserAdapter>(new wxPanel(frame), CBrowserAdapter::Kind::Hidden);
    browser->SetSilent(true);
    SnapshotTexts texts;
    texts.scope = SnapshotTexts::Scope::Answers;
    texts.phrases = {{"THANK YOU"}, {"ALREADY"}};
    int answers = 0;
    CBrowserAdapter* b = browser.get();
    b->events.documentComplete = [&, b](const std::string& loaded, bool top) {
        if (!top)
            return;
        if (loaded.find("/form") != std::string::npos) {
            b->TakeSnapshot(texts, [&, b](bool ok, CPageSnapshot& snapshot, const std::string&) {
                if (!ok || depth == Walk::Snapshot) {
                    webkit_web_view_evaluate_javascript(b->GetNativeView(), "document.forms[0].submit();", -1, nullptr,
                                                        nullptr, nullptr, nullptr, nullptr);
                    return;
                }
                for (CSnapshotElement& e : snapshot.Elements()) {
                    if (e.GetTag() == "TEXTAREA" || (e.GetTag() == "INPUT" && e.GetType() == "text"))
                        e.SetValue("Some text here");
                    else if (e.GetTag() == "SELECT")
                        e.SelectOption(1);
                    else if (e.GetTag() == "INPUT" && e.GetType() == "submit")
                        e.Click();
                }
                b->ApplyDecisions(snapshot, texts, [](bool, const ApplyResult&, const std::string&) {});
            });
        } else if (loaded.find("/answer") != std::string::npos) {
            if (depth != Walk::Answer)
                ++answers;
            else
                b->TakeSnapshot(texts, [&](bool, CPageSnapshot&, const std::string&) { ++answers; });
        }
    };
    b->Navigate(url);
    Loop([&] { return answers >= 1; });
    browser.reset();
    frame->Destroy();
}

struct Step {
    std::string name;
    std::function<void(const std::string& url)> site;
};

} // namespace parts

int RunPartsChild(const std::string& url, int runs, int sites)
{
    using namespace parts;
    SetUpWebsite();
    WarmUp();
    const auto gap = std::chrono::milliseconds(100);

    auto* bareFrame = new wxFrame(nullptr, wxID_ANY, "bare");
    wxWebView* bare = wxWebView::New(bareFrame, wxID_ANY, wxWebViewDefaultURLStr);
    auto* bareView = static_cast<WebKitWebView*>(bare->GetNativeBackend());
    int bareAnswers = 0;
    g_signal_connect(bareView, "load-changed", G_CALLBACK(SendOnLoad), &bareAnswers);

    auto* keptFrame = new wxFrame(nullptr, wxID_ANY, "hidden");
    WebKitWebView* kept = CSharedWebProcess::NewView();
    new wxNativeWindow(keptFrame, wxID_ANY, GTK_WIDGET(kept));
    int keptAnswers = 0, keptBlanks = 0;
    g_signal_connect(kept, "load-changed", G_CALLBACK(SendOnLoad), &keptAnswers);
    g_signal_connect(kept, "load-changed", G_CALLBACK(CountBlank), &keptBlanks);

    std::vector<std::unique_ptr<SEARCHENGINE, FreeRecord>> records;
    std::vector<Step> steps = {
        {"one reused bare wxWebView (the floor)", [&](const std::string& u) { OneSite(bareView, bareAnswers, u); }},
        {"one reused hidden view (shared process)", [&](const std::string& u) { OneSite(kept, keptAnswers, u); }},
        {"  + about:blank loaded between sites",
         [&](const std::string& u) {
             OneSite(kept, keptAnswers, u);
             const int want = keptBlanks + 1;
             webkit_web_view_load_uri(kept, "about:blank");
             Loop([&] { return keptBlanks >= want; });
         }},
        {"a new hidden view and page per site",
         [&](const std::string& u) {
             auto* frame = new wxFrame(nullptr, wxID_ANY, "hidden");
             WebKitWebView* view = CSharedWebProcess::NewView();
             new wxNativeWindow(frame, wxID_ANY, GTK_WIDGET(view));
             int answers = 0;
             g_signal_connect(view, "load-changed", G_CALLBACK(SendOnLoad), &answers);
             OneSite(view, answers, u);
             g_signal_handlers_disconnect_by_data(view, &answers);
             frame->Destroy();
         }},
        {"  + the browser adapter on it",
         [&](const std::string& u) {
             auto* frame = new wxFrame(nullptr, wxID_ANY, "hidden");
             auto browser = std::make_unique<CBrowserAdapter>(new wxPanel(frame), CBrowserAdapter::Kind::Hidden);
             browser->SetSilent(true);
             int answers = 0;
             g_signal_connect(browser->GetNativeView(), "load-changed", G_CALLBACK(SendOnLoad), &answers);
             OneSite(browser->GetNativeView(), answers, u);
             g_signal_handlers_disconnect_by_data(browser->GetNativeView(), &answers);
             browser.reset();
             frame->Destroy();
         }},
        {"  + the form's snapshot, then the bare send", [&](const std::string& u) { WalkSite(u, Walk::Snapshot); }},
        {"  + the apply instead (fill, click)", [&](const std::string& u) { WalkSite(u, Walk::Apply); }},
        {"  + the answer's snapshot", [&](const std::string& u) { WalkSite(u, Walk::Answer); }},
        {"the engine's job (its window, walk, answer)",
         [&](const std::string& u) {
             records.push_back(MakeSite(static_cast<int>(records.size()), u));
             (new CChildThread(MakeQuillmarkSite(records.back().get()), true))->CreateThread();
             Loop([] { return CSubmitWnd::GetLiveCount() == 0; });
         }},
    };
    // Each view's first round (process start, first scripts) is not counted.
    for (Step& step : steps)
        step.site(url);

    std::map<std::string, std::vector<double>> total, program, webkit;
    for (int run = 0; run < runs; ++run) {
        for (size_t k = 0; k < steps.size(); ++k) {
            Step& step = steps[(k + static_cast<size_t>(run)) % steps.size()];
            Wait(std::chrono::milliseconds(500));
            const TreeCpu before = MeasureTreeCpu();
            for (int i = 0; i < sites; ++i) {
                step.site(url);
                Wait(gap);
            }
            const TreeCpu after = MeasureTreeCpu();
            total[step.name].push_back((after.Total() - before.Total()) / sites);
            program[step.name].push_back((after.program - before.program) / sites);
            webkit[step.name].push_back((after.webkit - before.webkit) / sites);
        }
    }
    const double floor = Median(total[steps[0].name]);
    std::printf("%-46s %-26s %-8s %-8s %s\n", "step", "CPU s/site (min-max)", "program", "WebKit", "/ floor");
    for (Step& step : steps) {
        const auto& t = total[step.name];
        std::printf("%-46s %.4f (%.4f-%.4f)   %.4f   %.4f   %.2f\n", step.name.c_str(), Median(t), Min(t), Max(t),
                    Median(program[step.name]), Median(webkit[step.name]), floor > 0 ? Median(t) / floor : 0.0);
    }
    std::fflush(stdout);
    bareFrame->Destroy();
    keptFrame->Destroy();
    return 0;
}

int RunParts(int runs, int sites)
{
    LoopbackServer server;
    StartServer(server, true);
    std::printf("CPU per site, step by step: %d sites a batch, %d batches a step taking turns, one process (the "
                "server outside it); load average before: %s\n",
                sites, runs, LoadAverage().c_str());
    std::fflush(stdout);
    const std::string last = RunSelf("parts-child '" + server.Url("/form") + "' " + std::to_string(runs) + " " +
                                         std::to_string(sites),
                                     true);
    std::printf("load average after: %s\n", LoadAverage().c_str());
    // The child's table ends with the job's row.
    return last.find("job") != std::string::npos ? 0 : 1;
}

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }

    int OnRun() override
    {
        std::vector<std::string> args;
        for (int i = 1; i < argc; ++i)
            args.push_back(argv[i].utf8_string());
        auto number = [&](size_t i, int fallback) { return args.size() > i ? std::max(1, std::atoi(args[i].c_str())) : fallback; };
        const std::string mode = args.empty() ? std::string() : args[0];
        constexpr int kTick = 1000;   // the dispatcher's own
        if (mode == "cpu-child" && args.size() >= 5)
            return RunCpuChild(args[1], std::atoi(args[2].c_str()), args[3], std::atoi(args[4].c_str()));
        if (mode == "memory-child" && args.size() >= 3)
            return RunMemoryChild(args[1], args[2]);
        if (mode == "parts-child" && args.size() >= 4)
            return RunPartsChild(args[1], number(2, 7), number(3, 15));
        if (mode == "parts")
            return RunParts(number(1, 7), number(2, 15));
        if (mode == "memory")
            return RunMemory(number(1, 3));
        if (mode == "walk")
            return RunWalks(number(1, 5), number(2, 20), kTick);
        if (mode == "cpu")
            return RunCpu(number(1, 5), 2, 22, kTick);
        const int runs = mode.empty() ? 5 : number(0, 5);
        RunCpu(runs, 2, 22, kTick);
        std::printf("\n");
        return RunWalks(runs, 20, kTick);
    }
};

} // namespace

int main(int argc, char** argv)
{
    return RunBenchApp(new BenchApp, argc, argv);
}
