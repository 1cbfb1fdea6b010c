// The link list at 10,000 and 100,000 links, for the README. Not a test: run it by hand under a display,
//   xvfb-run -a scripts/bench.sh bench_linklist                 every figure but the huge ones
//   xvfb-run -a scripts/bench.sh bench_linklist huge [n] [runs] the first result page of a back-link
//                                                               search at n links (1,380,000), on both
//                                                               paths to that size, each in `runs` (3)
//                                                               fresh processes taking turns
//   xvfb-run -a scripts/bench.sh bench_linklist list            the list's own figures alone (fill, row
//                                                               notice, result pages)
//
// Each figure is printed beside its aim, or as a ratio to its floor measured in the same run: the
// program's start-up with a project of 10,000 links against the same start-up with no links; a row
// notice on a list of 100,000 sorted links; filling the list from 10,000 links; the UI thread's work for
// one result page of 100 new links at 100,000 links; an import of 100,000 links (the UI thread's CPU
// time and its longest pause); a back-link search reading a page of 20,000 anchors (the longest pause).
// A figure said to be drawn counts the paints of the list's rows and the cells they drew, and the
// benchmark fails (exit code 1) when such a figure drew nothing.
//
// `huge`: a project of n links is saved once; then, in fresh processes, one path opens it through the
// program's File > Open in its main window and the other imports the same addresses from a text file
// into the list (its memory and longest pause). On both, the search's first result page follows: the
// UI thread's longest pause from the command (the search's start, its browser made in the web process
// the program warmed at its start) to the new rows in the list and drawn, beside two floors measured
// in the same process (the list drawn every 10 ms with no search; a second search, its index made);
// of it, the page's own work on the UI thread (the longest call the search queued, the list's longest
// notice). On the open path the program's own search command (both engines) follows, to its rows drawn.

#include "core/MessageBox.h"
#include "core/Messages.h"
#include "core/StopEvent.h"
#include "core/TextUtil.h"
#include "platform/MemoryReuse.h"
#include "platform/NotifyTarget.h"
#include "platform/SharedWebProcess.h"
#include "quillmark/core/AppData.h"
#include "quillmark/core/BackLinkRules.h"
#include "quillmark/core/LinkServices.h"
#include "quillmark/core/ProjectFile.h"
#include "quillmark/core/QuillmarkQueries.h"
#include "quillmark/ui/CommandIds.h"
#include "quillmark/ui/ItemView.h"
#include "quillmark/ui/LinkListView.h"
#include "quillmark/ui/MainFrame.h"
#include "quillmark/ui/QuillmarkApp.h"
#include "quillmark/ui/QuillmarkDoc.h"
#include "quillmark/ui/SearchWnd.h"
#include "tests/bench/BenchLoop.h"
#include "tests/bench/PauseMeter.h"
#include "tests/support/LoopbackServer.h"

#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/timer.h>

#include <glib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// CPU time of the calling thread, in milliseconds.
double ThreadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// A field of /proc/self/status in megabytes (VmRSS, VmHWM).
double StatusMb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::atof(line.c_str() + std::string(field).size() + 1) / 1024.0;
    return 0;
}

// The value below which the share q of the values lie (0.5: the median).
double Quantile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(q * static_cast<double>(values.size() - 1) + 0.5)];
}

double Median(std::vector<double> values)
{
    return Quantile(std::move(values), 0.5);
}

// The first and third quartiles of the values.
std::string Spread(const std::vector<double>& values)
{
    char text[96];
    std::snprintf(text, sizeof text, "quartiles %.1f-%.1f", Quantile(values, 0.25), Quantile(values, 0.75));
    return text;
}

// The link list as the program makes it, counting what it draws: the paints of its rows window, the
// cells whose text a paint read, and the longest a cell's text took to read (the links lock included).
class CountingLinkList : public CLinkListView {
public:
    explicit CountingLinkList(wxWindow* parent) : CLinkListView(parent)
    {
        // Runs before the rows window's own paint handler, which then draws the rows.
        RowsWindow()->Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
            ++m_paints;
            m_painting = true;
            event.Skip();
        });
    }
    std::string CellText(long row, int column) const override
    {
        const auto start = Clock::now();
        std::string text = CLinkListView::CellText(row, column);
        if (m_painting) {
            ++m_cells;
            m_longestCell = std::max(m_longestCell, Ms(Clock::now() - start));
        }
        return text;
    }
    // The notices of link jobs (found links, changed rows) come as thread events: each one's handling
    // is timed, in wall and in the UI thread's CPU time.
    bool ProcessEvent(wxEvent& event) override
    {
        if (!dynamic_cast<wxThreadEvent*>(&event))
            return CLinkListView::ProcessEvent(event);
        const auto start = Clock::now();
        const double cpuStart = ThreadCpuMs();
        const bool processed = CLinkListView::ProcessEvent(event);
        m_longestNotice = std::max(m_longestNotice, Ms(Clock::now() - start));
        m_longestNoticeCpu = std::max(m_longestNoticeCpu, ThreadCpuMs() - cpuStart);
        return processed;
    }
    // Starts a count; the count closes the paint it was in.
    void ResetCounts()
    {
        m_paints = 0;
        m_cells = 0;
        m_longestCell = 0;
        m_painting = false;
        m_longestNotice = 0;
        m_longestNoticeCpu = 0;
    }
    double LongestNoticeMs() const { return m_longestNotice; }
    double LongestNoticeCpuMs() const { return m_longestNoticeCpu; }
    void EndCount() { m_painting = false; }
    void RefreshRows() { RowsWindow()->Refresh(); }
    int Paints() const { return m_paints; }
    long Cells() const { return m_cells; }
    double LongestCellMs() const { return m_longestCell; }
    // The last count drew rows: a paint came and read cells.
    bool Drew() const { return m_paints > 0 && m_cells > 0; }

private:
    int m_paints = 0;
    mutable long m_cells = 0;
    mutable double m_longestCell = 0;
    bool m_painting = false;
    double m_longestNotice = 0, m_longestNoticeCpu = 0;
};

// What the measurements of a drawn figure drew.
struct DrawTally {
    int measured = 0;
    int drawn = 0;
    long paints = 0;
    long cells = 0;
    void Add(const CountingLinkList& list)
    {
        ++measured;
        drawn += list.Drew() ? 1 : 0;
        paints += list.Paints();
        cells += list.Cells();
    }
    std::string Text(const char* what) const
    {
        char text[160];
        std::snprintf(text, sizeof text, "drew %d of %d %s (%ld paints, %ld cells)", drawn, measured, what, paints,
                      cells);
        return text;
    }
};

// A back-link search of one result page into the list (the program's exits set the stop event before).
CSearchWnd* StartOnePageSearch(CLinkListView* list)
{
    g_eventStop.Reset();
    SEARCHJOB job{};
    job.hlistwnd = list->GetNotifyId();
    job.nengine = LINKSEARCH_GOOGLE;
    CopyField(job.szsiteurl, "http://www.mysite.example/");
    CSearchWnd::Options options;
    options.pageLimit = 1;
    return CSearchWnd::Start(job, options);
}

void Report(const char* what, double figure, const char* unit, double aim, const char* aimText)
{
    std::printf("%-58s %10.3f %-3s  aim %s %g %s  (%.2f of the aim)\n", what, figure, unit, aimText, aim, unit,
                figure / aim);
}

void FreeLinks()
{
    for (LINKINFO* link : g_appData.m_arrLinks)
        delete link;
    g_appData.m_arrLinks.clear();
}

void AddLinks(long count, const std::string& prefix = "http://www.linking-site-")
{
    for (long i = 0; i < count; ++i) {
        auto* link = new LINKINFO();
        CopyField(link->m_szlink, prefix + std::to_string(i * 7919 % count) + ".example.org/resources/page" +
                                      std::to_string(i % 97) + ".html");
        CopyField(link->m_szlinktext, "Resources about furniture, page " + std::to_string(i));
        link->m_pagerank = static_cast<int32_t>(i % 11) - 1;
        g_appData.m_arrLinks.push_back(link);
    }
}

// The address of the imported file's line i.
std::string ImportedAddress(long i)
{
    return "http://www.imported-site-" + std::to_string(i) + ".example.org/links/page" + std::to_string(i % 50) +
           ".html";
}

// The lists made from here on show every column (a stored width of 0 hides its column).
void ShowEveryColumn()
{
    for (int i = 0; i < CLinkListView::kColumnCount; ++i)
        g_appData.linkme_column_width[i] = 120;
}

// What a new process starts with, as far as a start-up reads it: no project data, no remembered project.
void ResetProcessData()
{
    FreeDocumentData();
    InitDocumentData();
    g_appData.m_szUserFile[0] = '\0';
}

// A figure for the parent of a child run, on a line of its own.
void Emit(const char* name, double value)
{
    std::printf("@ %s %.3f\n", name, value);
}

// The browsers' one-time set-up paid as the program pays it at its start: in idle time once the window
// is drawn (drawn again here, for it may have been drawn already); then a second for the helper
// processes to settle. False when the set-up did not come.
bool WarmBrowsersAsTheProgramDoes(wxWindow* window)
{
    CSharedWebProcess::WarmUpWhenIdle(window);
    window->Refresh();
    if (!Pump([] { return CSharedWebProcess::IsWarm() && !g_main_context_pending(nullptr); }, std::chrono::seconds(60)))
        return false;
    const auto warm = Clock::now();
    Pump([warm] { return Clock::now() - warm >= std::chrono::seconds(1); }, std::chrono::seconds(5));
    return true;
}

void WriteImportFile(const std::string& path, long links)
{
    std::ofstream out(path);
    for (long i = 0; i < links; ++i)
        out << ImportedAddress(i) << "\n";
}

class BenchApp : public CQuillmarkApp {
public:
    bool OnInit() override
    {
        KeepFreedMemoryForReuse();
        SetMessageSink([](const std::string&, const std::string& text) {
            std::fprintf(stderr, "message: %s\n", text.c_str());
        });
        return true;
    }
    int OnRun() override;
    int OnExit() override { return wxApp::OnExit(); }
    // The calls queued to the application (CallAfter: a search's page taken, its next page asked, its
    // window closed) are timed while m_timeCalls is set: the longest, in wall and in CPU time.
    bool ProcessEvent(wxEvent& event) override
    {
        if (!m_timeCalls || !dynamic_cast<wxAsyncMethodCallEvent*>(&event))
            return CQuillmarkApp::ProcessEvent(event);
        const auto start = Clock::now();
        const double cpuStart = ThreadCpuMs();
        const bool processed = CQuillmarkApp::ProcessEvent(event);
        m_longestCall = std::max(m_longestCall, Ms(Clock::now() - start));
        m_longestCallCpu = std::max(m_longestCallCpu, ThreadCpuMs() - cpuStart);
        return processed;
    }

private:
    std::string Folder(const std::string& name) const { return m_home + "/" + name; }
    bool MakeProjects();
    // The time from the start to the main window drawn, with the project's links in its list.
    double StartOnce(const std::string& project);
    // A new process of this program started on the project, from its start to its main window drawn.
    double StartProcess(const std::string& project);
    // The child's side: starts the program on the project and prints when its main window is drawn.
    int StartUpChild(const std::string& project);
    void StartUps();
    void ListFigures();
    // The import of the file's links into the shown list; then, when asked, the search's first result
    // page at that size.
    void ImportFigure(const std::string& path, long links, bool thenFirstPage);
    // The project opened through the program's File > Open in its main window, then the search's first
    // result page in its link list.
    void OpenFigure(const std::string& project, long links);
    // With the main window (the open path), the program's own search command follows: both engines.
    void FirstResultPage(CountingLinkList* list, CMainFrame* frame = nullptr);
    void AnchorsPage();
    // `huge`: the project and the import file of that many links, then each path in fresh processes
    // (RunHugeChild), taking turns, and the medians of their figures.
    void HugeFigures(long links, int runs);
    // A child run of this program ("huge-open" or "huge-import" on the file): its output, its figures
    // (the lines "@ name value") and whether it ended well.
    struct ChildRun {
        std::string output;
        std::vector<std::pair<std::string, double>> figures;
        bool fine = false;
        double Figure(const std::string& name) const;
    };
    ChildRun RunHugeChild(const std::string& mode, const std::string& path, long links);
    // A drawn figure whose measurements drew nothing fails the benchmark.
    void ExpectDrawn(const char* figure, const DrawTally& tally);

    std::string m_home;
    int m_configs = 0;
    std::string m_noLinks, m_tenThousand;
    std::vector<std::string> m_undrawn;
    bool m_timeCalls = false;
    double m_longestCall = 0, m_longestCallCpu = 0;
};

void BenchApp::ExpectDrawn(const char* figure, const DrawTally& tally)
{
    if (tally.measured == 0 || tally.drawn < tally.measured)
        m_undrawn.push_back(std::string(figure) + ": " + tally.Text("measurements"));
}

bool BenchApp::MakeProjects()
{
    ResetProcessData();
    InitStateTexts();
    InitDocumentData();
    CopyField(g_appData.m_szurl, "http://www.mysite.example/");
    CopyField(g_appData.m_title, "My site");
    m_noLinks = Folder("no-links.qmk");
    m_tenThousand = Folder("ten-thousand.qmk");
    const bool saved = SaveProjectFile(m_noLinks) == 0;
    AddLinks(10000);
    const bool savedLinks = SaveProjectFile(m_tenThousand) == 0;
    ResetProcessData();
    return saved && savedLinks;
}

double BenchApp::StartOnce(const std::string& project)
{
    const std::string config = Folder("config-" + std::to_string(++m_configs));
    std::filesystem::create_directories(config);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ResetProcessData();
    const auto start = Clock::now();
    if (!StartUp({project}))
        return -1;
    auto* frame = dynamic_cast<wxFrame*>(GetTopWindow());
    PumpPending();
    if (frame)
        frame->Update();
    const double ms = Ms(Clock::now() - start);
    if (frame)
        frame->Close(true);
    Pump([] { return wxTopLevelWindows.empty(); }, std::chrono::seconds(20));
    SetTopWindow(nullptr);
    ShutDown();
    ResetProcessData();
    return ms;
}

double MonotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

double BenchApp::StartProcess(const std::string& project)
{
    int out[2];
    if (pipe(out) != 0)
        return -1;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string config = Folder("config-" + std::to_string(++m_configs));
    std::filesystem::create_directories(config);
    const double start = MonotonicMs();
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        execl(self.c_str(), self.c_str(), "startup-child", project.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string answer;
    char buffer[256];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        answer.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    const size_t at = answer.find("drawn ");
    return at == std::string::npos ? -1 : std::atof(answer.c_str() + at + 6) - start;
}

int BenchApp::StartUpChild(const std::string& project)
{
    if (!StartUp({project}))
        return 1;
    auto* frame = dynamic_cast<wxFrame*>(GetTopWindow());
    PumpPending();
    if (frame)
        frame->Update();
    std::printf("drawn %.3f\n", MonotonicMs());
    std::fflush(stdout);
    if (frame)
        frame->Close(true);
    Pump([] { return wxTopLevelWindows.empty(); }, std::chrono::seconds(20));
    SetTopWindow(nullptr);
    ShutDown();
    return 0;
}

void BenchApp::StartUps()
{
    // Alternating, so that both see the same load; the first of each is a warm-up. A new process is
    // what the user starts; the start inside a running process leaves out the process's own start (its
    // libraries, the toolkit), which is the same with and without links.
    std::vector<double> processWithout, processWith, without, with;
    for (int i = 0; i < 16; ++i) {
        const double a = StartProcess(m_noLinks);
        const double b = StartProcess(m_tenThousand);
        const double c = StartOnce(m_noLinks);
        const double d = StartOnce(m_tenThousand);
        if (i > 0) {
            processWithout.push_back(a);
            processWith.push_back(b);
            without.push_back(c);
            with.push_back(d);
        }
    }
    // The part of it that opening the project file takes (read, decipher, parse, build the records).
    std::vector<double> opens[2];
    for (int i = 0; i < 7; ++i) {
        for (int kind = 0; kind < 2; ++kind) {
            ResetProcessData();
            const auto start = Clock::now();
            LoadProjectFile(kind == 0 ? m_noLinks : m_tenThousand);
            opens[kind].push_back(Ms(Clock::now() - start));
        }
    }
    ResetProcessData();
    // Each start with links against the start without links just before it, under the same load.
    auto pairedRatio = [](const std::vector<double>& with, const std::vector<double>& without) {
        std::vector<double> ratios;
        for (size_t i = 0; i < with.size() && i < without.size(); ++i)
            ratios.push_back(with[i] / without[i]);
        return Median(ratios);
    };
    std::printf("start-up of a new process to its main window drawn, median of %zu\n", processWith.size());
    std::printf("%-58s %10.1f ms  (the floor; %s)\n", "  project without links", Median(processWithout),
                Spread(processWithout).c_str());
    std::printf("%-58s %10.1f ms  ratio %.2f, paired %.2f, aim 1.2 (%s)\n", "  project with 10,000 links",
                Median(processWith), Median(processWith) / Median(processWithout),
                pairedRatio(processWith, processWithout), Spread(processWith).c_str());
    std::printf("start-up inside a running process to the main window drawn, median of %zu\n", with.size());
    std::printf("%-58s %10.1f ms  (the floor; %s)\n", "  project without links", Median(without),
                Spread(without).c_str());
    std::printf("%-58s %10.1f ms  ratio %.2f, paired %.2f (%s)\n", "  project with 10,000 links", Median(with),
                Median(with) / Median(without), pairedRatio(with, without), Spread(with).c_str());
    std::printf("%-58s %10.1f ms  against %.1f ms without links\n", "  of which opening the project file",
                Median(opens[1]), Median(opens[0]));
}

void BenchApp::ListFigures()
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Links", wxDefaultPosition, wxSize(1000, 700));
    frame->SetSizer(new wxBoxSizer(wxVERTICAL));
    frame->Show();
    PumpPending();
    ShowEveryColumn();
    // The list is made, laid out in the shown window and drawn empty before a measurement starts.
    auto makeList = [frame] {
        auto* list = new CountingLinkList(frame);
        frame->GetSizer()->Add(list, 1, wxEXPAND);
        frame->Layout();
        // On the screen once its rows window has had its first paint.
        Pump([list] { return list->Paints() > 0; }, std::chrono::seconds(10));
        return list;
    };
    auto dropList = [frame](CLinkListView* list) {
        frame->GetSizer()->Detach(list);
        list->Destroy();
        PumpPending();
    };

    // Filling the list from 10,000 links, to its first drawing: the rows are set, the list lays them
    // out when the loop is idle, as the program's loop has it, and draws them.
    AddLinks(10000);
    std::vector<double> fills, fillCpu;
    DrawTally fillsDrawn;
    for (int i = 0; i < 9; ++i) {
        CountingLinkList* list = makeList();
        list->ResetCounts();
        const auto start = Clock::now();
        const double cpuStart = ThreadCpuMs();
        list->OnInitialUpdate();
        wxTheApp->ProcessIdle();
        list->Update();
        fills.push_back(Ms(Clock::now() - start));
        fillCpu.push_back(ThreadCpuMs() - cpuStart);
        list->EndCount();
        fillsDrawn.Add(*list);
        dropList(list);
    }
    Report("filling the list from 10,000 links, drawn (median)", Median(fills), "ms", 60, "<=");
    std::printf("%-58s %10.3f ms\n", "  the UI thread's CPU time for it (median)",
                Median(fillCpu));
    std::printf("%-58s %s\n", "", fillsDrawn.Text("fills").c_str());
    ExpectDrawn("filling the list from 10,000 links", fillsDrawn);
    FreeLinks();

    // A row notice on a list of 100,000 links sorted by address: the row found from its record.
    AddLinks(100000);
    CountingLinkList* list = makeList();
    list->OnInitialUpdate();
    wxTheApp->ProcessIdle();
    list->Update();
    const auto sortStart = Clock::now();
    list->SortByColumn(CLinkListView::COL_URL, true);
    const double sortMs = Ms(Clock::now() - sortStart);
    std::mt19937 random(7);
    std::vector<double> notices;
    for (int i = 0; i < 2000; ++i) {
        const size_t index = random() % g_appData.m_arrLinks.size();
        LINKINFO* link = g_appData.m_arrLinks[index];
        const auto start = Clock::now();
        list->OnRowUpdated(link, static_cast<long>(index));
        notices.push_back(Ms(Clock::now() - start));
    }
    Report("a row notice on 100,000 sorted links (mean)",
           1000 * std::accumulate(notices.begin(), notices.end(), 0.0) / notices.size(), "us", 100, "<=");
    std::printf("%-58s %10.3f us\n", "  the slowest of 2,000 notices",
                1000 * *std::max_element(notices.begin(), notices.end()));
    std::printf("%-58s %10.1f ms\n", "  (sorting the 100,000 rows by address)", sortMs);
    wxTheApp->ProcessIdle();
    list->Update();

    // One result page of 100 new links at 100,000 links: the UI thread appends them to the project, the
    // list adds their rows, lays them out when the loop is idle and draws what it shows (the filtering
    // and rank queries are the worker's). The program does not scroll to the new rows.
    std::vector<double> pages, pageCpu, filters;
    DrawTally pagesDrawn;
    for (int page = 0; page < 20; ++page) {
        std::vector<LinkCandidate> anchors;
        for (int i = 0; i < 100; ++i)
            anchors.push_back({"http://found-" + std::to_string(page) + "-" + std::to_string(i) + ".example.net/",
                               "Found page"});
        const auto filterStart = Clock::now();
        const std::vector<LinkCandidate> fresh = SelectNewCandidates(LINKSEARCH_GOOGLE, anchors);
        filters.push_back(Ms(Clock::now() - filterStart));
        std::vector<RankedCandidate> ranked;
        for (const LinkCandidate& candidate : fresh)
            ranked.push_back({candidate, 3});
        list->ResetCounts();
        const auto start = Clock::now();
        const double cpuStart = ThreadCpuMs();
        const std::vector<LINKINFO*> added = AppendNewLinks(ranked);
        list->OnLinkFound(added.front());
        wxTheApp->ProcessIdle();
        list->Update();
        pages.push_back(Ms(Clock::now() - start));
        pageCpu.push_back(ThreadCpuMs() - cpuStart);
        list->EndCount();
        pagesDrawn.Add(*list);
    }
    Report("a result page of 100 new links at 100,000, drawn (median)", Median(pages), "ms", 10, "<=");
    std::printf("%-58s %10.3f ms\n", "  the UI thread's CPU time for it (median)", Median(pageCpu));
    std::printf("%-58s %s\n", "", pagesDrawn.Text("pages").c_str());
    ExpectDrawn("a result page of 100 new links at 100,000", pagesDrawn);
    std::printf("%-58s %10.3f ms\n", "  the slowest of 20 pages", *std::max_element(pages.begin(), pages.end()));
    std::printf("%-58s %10.3f ms\n", "  the page's duplicate test, on the worker (median)", Median(filters));
    dropList(list);
    FreeLinks();
    frame->Destroy();
    Pump([] { return wxTopLevelWindows.empty(); }, std::chrono::seconds(10));
}

void BenchApp::ImportFigure(const std::string& path, long links, bool thenFirstPage)
{
    ShowEveryColumn();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Links", wxDefaultPosition, wxSize(1000, 700));
    frame->SetSizer(new wxBoxSizer(wxVERTICAL));
    auto* list = new CountingLinkList(frame);
    frame->GetSizer()->Add(list, 1, wxEXPAND);
    list->OnInitialUpdate();
    frame->Show();
    frame->Layout();
    PumpPending();
    if (thenFirstPage && !WarmBrowsersAsTheProgramDoes(frame))
        m_undrawn.push_back("the import path: the browsers' set-up did not come");

    const double rssBefore = StatusMb("VmRSS:"), peakBefore = StatusMb("VmHWM:");
    PauseMeter meter;
    meter.Begin();
    const double cpuStart = ThreadCpuMs();
    const auto start = Clock::now();
    list->ImportLinksFromFile(path);
    const double wall = Ms(Clock::now() - start);
    const double cpu = ThreadCpuMs() - cpuStart;
    meter.Stop();
    const double rssAfter = StatusMb("VmRSS:"), peakAfter = StatusMb("VmHWM:");

    std::printf("import of %ld links: %d rows, %.0f ms in all\n", links, list->GetItemCount(), wall);
    Report("  the UI thread's CPU time", cpu, "ms", 1000.0 * links / 100000, "<");
    Report("  the UI thread's longest pause", meter.Longest(), "ms", 50, "<=");
    std::printf("%-58s %10.1f MB  (%.0f bytes a link; peak grew %.1f MB)\n", "  memory added (resident)",
                rssAfter - rssBefore, (rssAfter - rssBefore) * 1048576.0 / links, peakAfter - peakBefore);
    if (thenFirstPage) {
        Emit("import_cpu", cpu);
        Emit("import_pause", meter.Longest());
        Emit("bytes_a_link", (rssAfter - rssBefore) * 1048576.0 / links);
        // The list lays out its rows when the loop is idle; drawn once, it is what the user sees.
        wxTheApp->ProcessIdle();
        list->Update();
        FirstResultPage(list);
    }
    list->Destroy();
    frame->Destroy();
    Pump([] { return wxTopLevelWindows.empty(); }, std::chrono::seconds(10));
    FreeLinks();
}

void BenchApp::OpenFigure(const std::string& project, long links)
{
    // The program as the user starts it, on a small project; its start pays the browsers' set-up in
    // idle time once the main window is drawn.
    ResetProcessData();
    CopyField(g_appData.m_szurl, "http://www.mysite.example/");
    CopyField(g_appData.m_title, "My site");
    const std::string first = Folder("first.qmk");
    if (SaveProjectFile(first) != 0 || (ResetProcessData(), !StartUp({first}))) {
        m_undrawn.push_back("the open path: the program did not start");
        return;
    }
    auto* frame = dynamic_cast<CMainFrame*>(GetTopWindow());
    if (!Pump([] { return CSharedWebProcess::IsWarm() && !g_main_context_pending(nullptr); }, std::chrono::seconds(60)))
        m_undrawn.push_back("the open path: the browsers' set-up did not come");
    const auto warm = Clock::now();
    Pump([warm] { return Clock::now() - warm >= std::chrono::seconds(1); }, std::chrono::seconds(5));
    ShowEveryColumn();

    // File > Open once its dialog has given the path: the document manager's open of the program's
    // one document (the save question, the file read and swapped in, the lists made again, the recent
    // files). (GTK's chooser names no file unless it has been shown, so the dialog is not answered here.)
    const double rssBefore = StatusMb("VmRSS:"), peakBefore = StatusMb("VmHWM:");
    const auto start = Clock::now();
    const bool opened = GetDocManager()->CreateDocument(wxString::FromUTF8(project), wxDOC_SILENT) != nullptr;
    const double openMs = Ms(Clock::now() - start);
    const double rssAfter = StatusMb("VmRSS:"), peakAfter = StatusMb("VmHWM:");
    CItemView* items = frame->GetItemView();
    if (!opened || g_appData.m_arrLinks.size() != static_cast<size_t>(links) || !items || !items->m_pLinkList) {
        std::printf("the open gave %zu links, not %ld\n", g_appData.m_arrLinks.size(), links);
        m_undrawn.push_back("the open path: the project was not opened");
        return;
    }
    std::printf("File > Open of a project of %ld links: %.0f ms\n", links, openMs);
    std::printf("%-58s %10.1f MB  (%.0f bytes a link; peak grew %.1f MB)\n", "  memory added (resident)",
                rssAfter - rssBefore, (rssAfter - rssBefore) * 1048576.0 / links, peakAfter - peakBefore);
    Emit("open_ms", openMs);
    Emit("bytes_a_link", (rssAfter - rssBefore) * 1048576.0 / links);

    // The user turns to the link list. The list the open made is made again the same way, from the
    // opened links (OnInitialUpdate), as one that counts what it draws, in its place in the tabs.
    items->SelectTab("Link To My Website");
    wxNotebook* tabs = items->GetTabStrip();
    const int page = tabs->FindPage(items->m_pLinkList);
    frame->ForgetView(items->m_pLinkList);
    tabs->DeletePage(static_cast<size_t>(page));
    auto* list = new CountingLinkList(tabs);
    tabs->InsertPage(static_cast<size_t>(page), list, "Link To My Website", true, 2);
    list->OnInitialUpdate();
    items->m_pLinkList = list;
    frame->SetActiveView(list);
    Pump([list] { return list->Paints() > 0; }, std::chrono::seconds(10));
    wxTheApp->ProcessIdle();
    list->Update();
    FirstResultPage(list, frame);

    // Nothing to ask at the exit: the links found are not kept.
    if (CQuillmarkDoc* doc = frame->GetProjectDoc())
        doc->Modify(false);
    frame->Close(true);
    Pump([] { return wxTopLevelWindows.empty(); }, std::chrono::seconds(60));
    SetTopWindow(nullptr);
    ShutDown();
    ResetProcessData();
}

void BenchApp::FirstResultPage(CountingLinkList* list, CMainFrame* frame)
{
    // The first question about the project's addresses comes with the search's first result page: 100
    // anchors, 90 of them links the project has. A second search then finds the index made.
    constexpr int kAnchors = 100, kNew = 10;
    const long links = static_cast<long>(g_appData.m_arrLinks.size());
    std::string pages[3];
    for (int round = 0; round < 3; ++round) {
        pages[round] = "<html><body>";
        for (int i = 0; i < kAnchors; ++i) {
            const std::string href = i % (kAnchors / kNew) == 0 ? "http://result-page-" + std::to_string(round) + "-" +
                                                                       std::to_string(i) + ".example.net/"
                                                                 : ImportedAddress((i + round) * 9973L % links);
            pages[round] += "<p><a href=\"" + href + "\">Result " + std::to_string(i) + "</a></p>";
        }
        pages[round] += "</body></html>";
    }
    std::atomic<int> round{0};
    LoopbackServer results;
    results.Server().Get("/search", [&pages, &round](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.get_param_value("start") == "0" ? pages[round.load()] : "<html><body>No more</body></html>",
                        "text/html");
    });
    results.Start();
    LoopbackServer ranks;
    ranks.Server().Get("/tb/search", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("Rank_1:1:4", "text/plain");
    });
    ranks.Start();
    if (!SetPageRankEndpoint(ranks.Url("/tb/")) || !SetLinkServiceAddress(LinkService::GoogleResults, results.Url(""))) {
        std::printf("cannot write the settings\n");
        return;
    }
    // The list is drawn again every 10 ms meanwhile, as when the user scrolls it: each paint reads its
    // cells under the links lock. The floor: the same for 2 s before the search, without it.
    wxTimer repaint;
    repaint.Bind(wxEVT_TIMER, [list](wxTimerEvent&) { list->RefreshRows(); });
    PauseMeter floor;
    floor.Begin();
    repaint.Start(10);
    const auto floorEnd = Clock::now() + std::chrono::seconds(2);
    Pump([floorEnd] { return Clock::now() >= floorEnd; }, std::chrono::seconds(10));
    floor.Stop();
    repaint.Stop();

    // From the command to the page's new rows in the list and drawn: the search's start (its browser
    // made), the page loaded and read, the new links appended and announced, the rows added, then a
    // paint that reads cells after that.
    struct SearchRun {
        bool made = false, ended = false;
        double startMs = 0, allMs = 0, longest = 0;
        // The interval of the meter in which the page's new rows reached the list (with the links'
        // append before them, when the loop took both in one pass).
        double rowsPause = 0;
        // The longest call the search queued to the UI thread (the page's links appended among them)
        // and the list's longest notice (the rows added), wall and CPU.
        double callMs = 0, callCpuMs = 0, noticeMs = 0, noticeCpuMs = 0;
    };
    auto search = [&] {
        SearchRun run;
        const long rowsBefore = list->GetItemCount();
        PauseMeter meter;
        repaint.Start(10);
        list->ResetCounts();
        m_longestCall = m_longestCallCpu = 0;
        m_timeCalls = true;
        meter.Begin();
        const auto start = Clock::now();
        run.made = StartOnePageSearch(list) != nullptr;
        run.startMs = Ms(Clock::now() - start);
        Clock::time_point rowsAt = Clock::time_point::max();
        if (run.made) {
            long cellsAtRows = -1;
            run.ended = Pump(
                [&] {
                    if (rowsAt == Clock::time_point::max() && list->GetItemCount() >= rowsBefore + kNew)
                        rowsAt = Clock::now();
                    if (cellsAtRows < 0 && CSearchWnd::GetLiveCount() == 0 && list->GetItemCount() >= rowsBefore + kNew)
                        cellsAtRows = list->Cells();
                    return cellsAtRows >= 0 && list->Cells() > cellsAtRows;
                },
                std::chrono::seconds(300));
        }
        meter.Stop();
        run.allMs = Ms(Clock::now() - start);
        repaint.Stop();
        m_timeCalls = false;
        run.callMs = m_longestCall;
        run.callCpuMs = m_longestCallCpu;
        run.noticeMs = list->LongestNoticeMs();
        run.noticeCpuMs = list->LongestNoticeCpuMs();
        run.longest = meter.Longest();
        const std::vector<double> afterRows = meter.Gaps(rowsAt);
        run.rowsPause = afterRows.empty() ? 0 : afterRows.front();
        // The search's window goes (if it has not) before the next measurement.
        Pump([] { return CSearchWnd::GetLiveCount() == 0; }, std::chrono::seconds(60));
        PumpPending();
        return run;
    };
    const SearchRun first = search();
    list->EndCount();
    if (!first.made) {
        std::printf("the search window could not be made\n");
        m_undrawn.push_back("the first result page: the search window could not be made");
        return;
    }
    std::printf("the first result page of %d anchors (%d new) at %ld links: %d rows at the end, %.0f ms from the "
                "command to the rows drawn\n",
                kAnchors, kNew, links, list->GetItemCount(), first.allMs);
    Report("  the UI thread's longest pause, command to rows drawn", first.longest, "ms", 50, "<=");
    std::printf("%-58s %10.3f ms  (%d paints, %ld cells drawn meanwhile)\n", "  the longest read of a cell's text",
                list->LongestCellMs(), list->Paints(), list->Cells());
    std::printf("%-58s %10.1f ms  (a hidden view in the warmed web process)\n", "  of it, making the search's browser",
                first.startMs);
    std::printf("%-58s %10.3f ms  (the page's links and rows added)\n", "  of it, the interval that took the page",
                first.rowsPause);
    std::printf("%-58s %10.3f ms  (CPU %.3f ms; the page's links appended among them)\n",
                "  the longest call the search queued", first.callMs, first.callCpuMs);
    std::printf("%-58s %10.3f ms  (CPU %.3f ms; the page's rows added)\n", "  the list's longest notice",
                first.noticeMs, first.noticeCpuMs);
    std::printf("%-58s %10.3f ms  (the list drawn every 10 ms for 2 s, no search)\n", "  floor: the longest pause",
                floor.Longest());
    if (!first.ended || list->Paints() == 0 || list->Cells() == 0)
        m_undrawn.push_back("the first result page's pause: the new rows were not in the list and drawn");
    round = 1;
    const SearchRun second = search();
    std::printf("%-58s %10.3f ms  (the index made already)\n", "  floor: a second search's longest pause",
                second.longest);
    if (!second.ended)
        m_undrawn.push_back("the second search's pause: the new rows were not in the list and drawn");
    if (frame) {
        // Link Popularity > Search Links To My Website: both engines' searches start in the command's
        // handler, each making its browser (the second engine's result pages are not found here: pages
        // without links). Until both have ended and the new rows are drawn.
        round = 2;
        if (!SetLinkServiceAddress(LinkService::YahooResults, results.Url(""))) {
            std::printf("cannot write the settings\n");
            return;
        }
        const long rowsBefore = list->GetItemCount();
        PauseMeter meter;
        repaint.Start(10);
        meter.Begin();
        const auto start = Clock::now();
        const double cpuStart = ThreadCpuMs();
        wxCommandEvent command(wxEVT_MENU, ID_SEARCH_LINKS);
        command.SetEventObject(frame);
        frame->ProcessWindowEvent(command);
        const double handlerMs = Ms(Clock::now() - start), handlerCpu = ThreadCpuMs() - cpuStart;
        long cellsAtRows = -1;
        const bool ended = Pump(
            [&] {
                if (cellsAtRows < 0 && CSearchWnd::GetLiveCount() == 0 && list->GetItemCount() >= rowsBefore + kNew)
                    cellsAtRows = list->Cells();
                return cellsAtRows >= 0 && list->Cells() > cellsAtRows;
            },
            std::chrono::seconds(600));
        meter.Stop();
        repaint.Stop();
        const double allMs = Ms(Clock::now() - start);
        Pump([] { return CSearchWnd::GetLiveCount() == 0; }, std::chrono::seconds(60));
        PumpPending();
        std::printf("the program's search command (both engines, up to 6 result pages each): %.0f ms to the rows "
                    "drawn\n",
                    allMs);
        Report("  the UI thread's longest pause, command to rows drawn", meter.Longest(), "ms", 50, "<=");
        std::printf("%-58s %10.1f ms  (CPU %.1f ms; both browsers made)\n", "  of it, the command's own handler",
                    handlerMs, handlerCpu);
        if (!ended)
            m_undrawn.push_back("the search command: the new rows were not in the list and drawn");
        Emit("command_pause", meter.Longest());
        Emit("command_handler_ms", handlerMs);
    }
    Emit("pause", first.longest);
    Emit("all_ms", first.allMs);
    Emit("browser_ms", first.startMs);
    Emit("rows_pause", first.rowsPause);
    Emit("call_ms", first.callMs);
    Emit("call_cpu_ms", first.callCpuMs);
    Emit("notice_ms", first.noticeMs);
    Emit("notice_cpu_ms", first.noticeCpuMs);
    Emit("floor_repaints", floor.Longest());
    Emit("floor_second", second.longest);
}

BenchApp::ChildRun BenchApp::RunHugeChild(const std::string& mode, const std::string& path, long links)
{
    ChildRun run;
    int out[2];
    if (pipe(out) != 0)
        return run;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string count = std::to_string(links);
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl(self.c_str(), self.c_str(), mode.c_str(), path.c_str(), count.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        run.output.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    run.fine = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    size_t at = 0;
    while ((at = run.output.find("@ ", at)) != std::string::npos) {
        const size_t space = run.output.find(' ', at + 2), end = run.output.find('\n', at);
        if (space == std::string::npos || end == std::string::npos)
            break;
        run.figures.emplace_back(run.output.substr(at + 2, space - at - 2),
                                 std::atof(run.output.substr(space + 1, end - space - 1).c_str()));
        at = end;
    }
    return run;
}

double BenchApp::ChildRun::Figure(const std::string& name) const
{
    for (const auto& [key, value] : figures)
        if (key == name)
            return value;
    return -1;
}

void BenchApp::HugeFigures(long links, int runs)
{
    const std::string importFile = Folder("import.txt"), project = Folder("huge.qmk");
    WriteImportFile(importFile, links);
    // The project holds the addresses the import file gives, each with a title.
    ResetProcessData();
    CopyField(g_appData.m_szurl, "http://www.mysite.example/");
    CopyField(g_appData.m_title, "My site");
    g_appData.m_arrLinks.reserve(static_cast<size_t>(links));
    for (long i = 0; i < links; ++i) {
        auto* link = new LINKINFO();
        CopyField(link->m_szlink, ImportedAddress(i));
        CopyField(link->m_szlinktext, "Resources about furniture, page " + std::to_string(i));
        link->m_pagerank = static_cast<int32_t>(i % 11) - 1;
        g_appData.m_arrLinks.push_back(link);
    }
    const bool saved = SaveProjectFile(project) == 0;
    ResetProcessData();
    if (!saved) {
        std::printf("cannot write the project\n");
        m_undrawn.push_back("huge: the project could not be written");
        return;
    }

    const char* modes[2] = {"huge-open", "huge-import"};
    std::vector<ChildRun> done[2];
    for (int r = 0; r < runs; ++r) {
        // Taking turns, so that both paths see the same load.
        for (int k = 0; k < 2; ++k) {
            const int path = (r + k) % 2;
            std::printf("---- run %d, %s\n", r + 1, path == 0 ? "opening the project (File > Open)" : "importing the file");
            std::fflush(stdout);
            ChildRun run = RunHugeChild(modes[path], path == 0 ? project : importFile, links);
            std::string shown;
            for (size_t at = 0; at < run.output.size();) {
                const size_t end = std::min(run.output.find('\n', at), run.output.size());
                if (run.output.compare(at, 2, "@ ") != 0)
                    shown += run.output.substr(at, end - at) + "\n";
                at = end + 1;
            }
            std::printf("%s", shown.c_str());
            if (!run.fine)
                m_undrawn.push_back(std::string(modes[path]) + " run " + std::to_string(r + 1) + " failed");
            done[path].push_back(std::move(run));
        }
    }

    auto figures = [&](int path, const char* name) {
        std::vector<double> values;
        for (const ChildRun& run : done[path])
            if (run.Figure(name) >= 0)
                values.push_back(run.Figure(name));
        return values;
    };
    auto text = [](const std::vector<double>& values) {
        char line[96];
        if (values.empty())
            return std::string("-");
        std::snprintf(line, sizeof line, "%.1f ms (%.1f-%.1f)", Median(values),
                      *std::min_element(values.begin(), values.end()), *std::max_element(values.begin(), values.end()));
        return std::string(line);
    };
    std::printf("\nthe first result page at %ld links: the UI thread's longest pause from the command to the rows "
                "drawn,\nmedian of %d fresh processes each (min-max)\n",
                links, runs);
    std::printf("%-30s %-26s %-26s %-26s %s\n", "", "longest pause", "floor: repaints alone", "floor: second search",
                "pause / repaints floor");
    for (int path = 0; path < 2; ++path) {
        const std::vector<double> pause = figures(path, "pause"), floor = figures(path, "floor_repaints");
        std::vector<double> ratios;
        for (size_t i = 0; i < pause.size() && i < floor.size(); ++i)
            ratios.push_back(floor[i] > 0 ? pause[i] / floor[i] : 0);
        char ratio[64] = "-";
        if (!ratios.empty())
            std::snprintf(ratio, sizeof ratio, "%.2f (%.2f-%.2f)", Median(ratios),
                          *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
        std::printf("%-30s %-26s %-26s %-26s %s\n", path == 0 ? "after File > Open" : "after the import",
                    text(pause).c_str(), text(floor).c_str(), text(figures(path, "floor_second")).c_str(), ratio);
    }
    std::printf("%-30s %-26s %-26s %-26s\n", "", "of it, making the browser", "the interval taking the page",
                "command to rows drawn");
    for (int path = 0; path < 2; ++path)
        std::printf("%-30s %-26s %-26s %-26s\n", path == 0 ? "after File > Open" : "after the import",
                    text(figures(path, "browser_ms")).c_str(), text(figures(path, "rows_pause")).c_str(),
                    text(figures(path, "all_ms")).c_str());
    std::printf("%-30s %-26s %-26s\n", "", "search's longest call, CPU", "list's longest notice, CPU");
    for (int path = 0; path < 2; ++path)
        std::printf("%-30s %-26s %-26s\n", path == 0 ? "after File > Open" : "after the import",
                    text(figures(path, "call_cpu_ms")).c_str(), text(figures(path, "notice_cpu_ms")).c_str());
    std::printf("%-30s longest pause %s; its handler %s\n", "the program's search command",
                text(figures(0, "command_pause")).c_str(), text(figures(0, "command_handler_ms")).c_str());
    std::printf("%-30s %s; memory added %.0f bytes a link (median)\n", "File > Open itself",
                text(figures(0, "open_ms")).c_str(), Median(figures(0, "bytes_a_link")));
    std::printf("%-30s longest pause %s; UI CPU time %s; memory added %.0f bytes a link (median)\n", "the import itself",
                text(figures(1, "import_pause")).c_str(), text(figures(1, "import_cpu")).c_str(),
                Median(figures(1, "bytes_a_link")));
    std::printf("(aim: 50 ms or less for every longest pause)\n");
}

void BenchApp::AnchorsPage()
{
    constexpr int kAnchors = 20000, kNew = 100;
    LoopbackServer results;
    std::string page = "<html><body>";
    for (int i = 0; i < kAnchors; ++i) {
        // Most anchors are links the project has already.
        const std::string href = i % (kAnchors / kNew) == 0
                                     ? "http://new-" + std::to_string(i) + ".example.net/"
                                     : "http://known-" + std::to_string(i) + ".example.org/";
        page += "<p><a href=\"" + href + "\">Result " + std::to_string(i) + "</a></p>";
    }
    page += "</body></html>";
    std::atomic<int> pagesServed{0}, rankQueries{0};
    results.Server().Get("/search", [&page, &pagesServed](const httplib::Request& req, httplib::Response& res) {
        ++pagesServed;
        res.set_content(req.get_param_value("start") == "0" ? page : "<html><body>No more</body></html>",
                        "text/html");
    });
    results.Start();
    LoopbackServer ranks;
    ranks.Server().Get("/tb/search", [&rankQueries](const httplib::Request&, httplib::Response& res) {
        ++rankQueries;
        res.set_content("Rank_1:1:4", "text/plain");
    });
    ranks.Start();
    if (!SetPageRankEndpoint(ranks.Url("/tb/")) || !SetLinkServiceAddress(LinkService::GoogleResults, results.Url(""))) {
        std::printf("cannot write the settings\n");
        return;
    }
    AddLinks(100000);
    for (int i = 0; i < kAnchors; ++i) {
        auto* link = new LINKINFO();
        CopyField(link->m_szlink, "http://known-" + std::to_string(i) + ".example.org/");
        g_appData.m_arrLinks.push_back(link);
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Links", wxDefaultPosition, wxSize(1000, 700));
    auto* list = new CLinkListView(frame);
    list->OnInitialUpdate();
    frame->Show();
    PumpPending();
    if (!WarmBrowsersAsTheProgramDoes(frame))
        m_undrawn.push_back("the anchors page: the browsers' set-up did not come");

    // From the command to the page's new rows in the list.
    const long rowsBefore = list->GetItemCount();
    PauseMeter meter;
    meter.Begin();
    const auto start = Clock::now();
    CSearchWnd* search = StartOnePageSearch(list);
    const double startMs = Ms(Clock::now() - start);
    if (search)
        Pump([&] { return CSearchWnd::GetLiveCount() == 0 && list->GetItemCount() >= rowsBefore + kNew; },
             std::chrono::seconds(300));
    meter.Stop();
    const double allMs = Ms(Clock::now() - start);
    if (!search) {
        std::printf("the search window could not be made\n");
    } else {
        Pump([] { return CSearchWnd::GetLiveCount() == 0; }, std::chrono::seconds(60));
        PumpPending();
        std::printf("a result page of %d anchors (%d new) at %zu links: %d rows at the end, %.0f ms from the command "
                    "to the rows added (%d pages, %d rank queries)\n",
                    kAnchors, kNew, g_appData.m_arrLinks.size(), list->GetItemCount(), allMs, pagesServed.load(),
                    rankQueries.load());
        Report("  the UI thread's longest pause, command to rows added", meter.Longest(), "ms", 50, "<=");
        std::printf("%-58s %10.1f ms  (a hidden view in the warmed web process)\n",
                    "  of it, making the search's browser", startMs);
    }
    frame->Destroy();
    Pump([] { return wxTopLevelWindows.empty(); }, std::chrono::seconds(10));
    FreeLinks();
}

int BenchApp::OnRun()
{
    wxGUIEventLoop loop;
    wxEventLoopActivator activate(&loop);
    char folder[] = "/tmp/bench_linklist.XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    m_home = folder;
    // A child started for its start-up keeps the configuration its parent gave it.
    if (argc < 2 || argv[1].utf8_string() != "startup-child")
        setenv("XDG_CONFIG_HOME", Folder("config").c_str(), 1);
    setenv("XDG_CACHE_HOME", Folder("cache").c_str(), 1);
    setenv("XDG_DATA_HOME", Folder("data").c_str(), 1);
    InitStateTexts();

    const std::string mode = argc > 1 ? argv[1].utf8_string() : std::string();
    if (mode == "startup-child" && argc > 2) {
        const int result = StartUpChild(argv[2].utf8_string());
        std::filesystem::remove_all(m_home);
        return result;
    }
    if (mode == "list") {
        ListFigures();
    } else if (mode == "huge") {
        const long links = argc > 2 ? std::atol(argv[2].utf8_str()) : 1380000;
        const int runs = argc > 3 ? std::max(1, std::atoi(argv[3].utf8_str())) : 3;
        HugeFigures(links, runs);
    } else if ((mode == "huge-open" || mode == "huge-import") && argc > 3) {
        const long links = std::atol(argv[3].utf8_str());
        if (mode == "huge-open")
            OpenFigure(argv[2].utf8_string(), links);
        else
            ImportFigure(argv[2].utf8_string(), links, true);
    } else {
        if (!MakeProjects()) {
            std::printf("cannot write the projects\n");
            return 1;
        }
        StartUps();
        ListFigures();
        WriteImportFile(Folder("import.txt"), 100000);
        ImportFigure(Folder("import.txt"), 100000, false);
        AnchorsPage();
    }
    for (wxWindow* w : wxTopLevelWindows)
        w->Destroy();
    Pump([] { return wxTopLevelWindows.empty(); }, std::chrono::seconds(10));
    std::filesystem::remove_all(m_home);
    for (const std::string& undrawn : m_undrawn)
        std::fprintf(stderr, "bench_linklist: FAILED, a figure said to be drawn drew nothing: %s\n", undrawn.c_str());
    return m_undrawn.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    return RunBenchApp(new BenchApp, argc, argv);
}
