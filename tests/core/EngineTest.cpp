// The engine view in hidden submission windows, against fixture pages on a loopback server.

#include "tests/core/EngineTestSupport.h"

#include "core/BackgroundWork.h"
#include "core/ChildThread.h"
#include "core/IEView.h"
#include "platform/BrowserAdapter.h"
#include "quillmark/core/QuillmarkQueries.h"
#include "quillmark/core/QuillmarkSite.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace engine_test;
using namespace std::chrono_literals;

namespace {

// Long enough that no site of these tests ends by it unless the test shortens it.
constexpr auto kLongTimeout = std::chrono::milliseconds(600000);

// Each test gets its own fixture server, status recorder and records; members are destroyed in
// reverse order, so the records go first, then the recorder, and the server last.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fills g_appData with the submitted website's texts before any job reads them.
        SetUpWebsite();
        // A stop left set by an earlier test would make every new job close at once, so the event
        // starts cleared.
        g_eventStop.Reset();
        // The first period is the site time-out, which only tests that shorten it reach; the
        // second is the stop poll, 100 ms here, that the stop test relies on.
        CIEView::SetDefaultTimerPeriods(kLongTimeout, 100ms);
    }

    void TearDown() override
    {
        // Setting the stop event makes any job still running close its window, so the wait below
        // can end.
        g_eventStop.Set();
        // Up to 30 s for both the job count and the live window count to reach zero.
        EXPECT_TRUE(PumpUntil(AllJobsGone, 30s));
        // Cleared again so the next test's jobs are not stopped.
        g_eventStop.Reset();
        // Undoes the switch set by JobWithoutAWindowEndsItsSite, so later tests can create windows
        // again.
        CChildThread::SetWindowCreationFailsForTesting(false);
    }

    // Starts a browser job for the site; returns its view (null when the job could not start).
    CIEView* Start(SEARCHENGINE* site)
    {
        // The site must point at the recorder before the job starts, or its first status posts
        // would go elsewhere.
        m_recorder.Attach(site);
        auto* job = new CChildThread(MakeQuillmarkSite(site), true);
        // A failed start yields null, which JobWithoutAWindowEndsItsSite expects when window
        // creation is made to fail.
        if (!job->CreateThread())
            return nullptr;
        // The view is reached through the job's window, so the caller can change its timer periods
        // or read its browser.
        return job->GetWindow()->m_pView;
    }

    bool WaitForEnds(const std::vector<SEARCHENGINE*>& sites)
    {
        // Done only once every listed site has at least one end post (lParam 1); an empty list is
        // done at once. Returns false if 120 s pass first.
        return PumpUntil([&] {
            for (SEARCHENGINE* s : sites)
                if (m_recorder.Ends(s) == 0)
                    return false;
            return true;
        }, 120s);
    }

    // Records outlive the jobs: they go with the fixture, after TearDown has seen every job end.
    SEARCHENGINE* Keep(SiteRecord site)
    {
        // The vector holds unique_ptrs, so the returned pointer stays valid even when the vector
        // grows and moves its elements.
        m_records.push_back(std::move(site));
        return m_records.back().get();
    }

    FixtureServer m_server;
    StatusRecorder m_recorder;
    std::vector<SiteRecord> m_records;
};

// One row per browser method: the site's method and trigger, the form and answer kinds the fixture
// serves, and the state and message the site must end with.
struct MethodCase {
    const char* name;
    int method;
    const char* trigger;
    const char* form;      // the form page's kind
    const char* answer;    // the answer page's kind
    const char* state;
    const char* message;
    const char* trail;     // the progress message of the press
};

TEST_F(EngineTest, EachMethodPressesItsControlAndClassifiesTheAnswer)
{
    // All ten sites run at the same time. "Already" ends as Submit-OK with its own message, while
    // "NotFound" is classified from the page text even though the server answers 200.
    const MethodCase cases[] = {
        {"Any", SUBMIT_ANYBUTTON, "", "any", "ok", "Submit-OK", "Submit-OK", "Send submit request."},
        {"Caption", SUBMIT_BUTTON, "add site", "caption", "ok", "Submit-OK", "Submit-OK", "Submit request."},
        {"ImageName", SUBMIT_BUTTON, "ADDURL", "imagename", "ok", "Submit-OK", "Submit-OK", "Submit request."},
        {"Image", SUBMIT_IMAGE, "send-button", "image", "ok", "Submit-OK", "Submit-OK", "Send submit request."},
        {"Anchor", SUBMIT_BUTTON, "addsite.cgi", "anchor", "ok", "Submit-OK", "Submit-OK", "Send submit request."},
        {"Already", SUBMIT_ANYBUTTON, "", "any", "already", "Submit-OK", "Already Submited!", "Send submit request."},
        {"NotFound", SUBMIT_ANYBUTTON, "", "any", "notfound", "Submit-Error", "Error 404:Object not found!", "Send submit request."},
        {"TitleOnly", SUBMIT_ANYBUTTON, "", "any", "title", "Submit-OK", "Submit-OK", "Send submit request."},
        {"ButtonFirst", SUBMIT_ANYBUTTON, "", "buttonfirst", "ok", "Submit-OK", "Submit-OK", "Send submit request."},
        {"Dialogs", SUBMIT_ANYBUTTON, "", "dialogs", "ok", "Submit-OK", "Submit-OK", "Send submit request."},
    };
    std::vector<SEARCHENGINE*> started;
    for (const MethodCase& c : cases) {
        // For example, the Caption row loads "/form/caption?answer=ok", whose form posts to
        // "/answer/ok".
        started.push_back(Keep(MakeSite(c.name, m_server.Url(std::string("/form/") + c.form + "?answer=" + c.answer), c.method, c.trigger)));
        // The assert stops the test on the first failed start, so started[i] always lines up with
        // cases[i] below.
        ASSERT_NE(Start(started.back()), nullptr) << c.name;
    }
    ASSERT_TRUE(WaitForEnds(started));
    // Records are only read after every job is gone, so no job can still write to them.
    ASSERT_TRUE(PumpUntil(AllJobsGone, 30s));

    for (size_t i = 0; i < std::size(cases); ++i) {
        const MethodCase& c = cases[i];
        SEARCHENGINE* site = started[i];
        EXPECT_EQ(State(site), c.state) << c.name;
        EXPECT_EQ(Message(site), c.message) << c.name;
        EXPECT_EQ(m_recorder.Ends(site), 1) << c.name;
        const std::vector<std::string> progress = m_recorder.Progress(site);
        // Exactly two progress posts: the fill step, then the message of the press itself.
        ASSERT_EQ(progress.size(), 2u) << c.name;
        EXPECT_EQ(progress[0], "Post data.") << c.name;
        EXPECT_EQ(progress[1], c.trail) << c.name;
    }
    // Seven rows use the "ok" answer: Any, Caption, ImageName, Image, Anchor, ButtonFirst and
    // Dialogs. Each must reach it exactly once, by POST or by following a link.
    EXPECT_EQ(m_server.Answers("ok"), 7);
    // Nothing of the script dialogs is left on the screen.
    GList* windows = gtk_window_list_toplevels();
    // Covers every toplevel window, including the dialogs raised by the "dialogs" page's 90 alert,
    // confirm and prompt calls.
    for (GList* w = windows; w; w = w->next)
        EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(w->data)));
    g_list_free(windows);
}

TEST_F(EngineTest, FillsTheFormAndPressesOnlyTheMatchingButton)
{
    // The trigger "Add Site" matches the second of the caption form's two submit buttons, not the
    // first ("Search").
    SEARCHENGINE* site = Keep(MakeSite("Caption", m_server.Url("/form/caption?answer=ok"), SUBMIT_BUTTON, "Add Site"));
    ASSERT_NE(Start(site), nullptr);
    ASSERT_TRUE(WaitForEnds({site}));
    const auto params = m_server.LastParams();
    // A pressed submit button posts only its own name, so "search" being absent shows that button
    // was not pressed.
    EXPECT_EQ(params.count("search"), 0u);
    ASSERT_EQ(params.count("add"), 1u);
    // The URL field is filled from g_appData.m_szurl, which SetUpWebsite set.
    EXPECT_EQ(params.at("url"), "http://127.0.0.1/mysite/");
}

TEST_F(EngineTest, NavigationErrors)
{
    // The .invalid top-level domain never resolves, so the lookup fails and this row ends by its
    // shortened time-out.
    const std::string unresolvable = "http://" + std::string(64, 'a') + ".invalid/";
    // A loopback port that nothing listens on, so connecting is refused.
    const ClosedLoopbackPort closed;
    const std::string refused = "http://127.0.0.1:" + std::to_string(closed.Port()) + "/";
    struct Case {
        const char* name;
        std::string url;
        bool shortTimeout;
        const char* state;
        const char* message;
    } cases[] = {
        {"Other", m_server.Url("/status/404"), false, "Submit-Error", "Object not found."},
        // Tolerated: the site goes on to the page its server sent.
        {"Bellnet", m_server.Url("/status/404"), false, "Submit-OK", "Submit-OK"},
        {"Unresolvable", unresolvable, true, "Submit-Error", "Time out!"},
        {"Refused", refused, false, "Submit-Error", "Unable to connect to server."},
        {"NeverAnswers", m_server.Url("/hang"), true, "Submit-Error", "Time out!"},
        // A status missing from the table keeps the message from before.
        {"Teapot", m_server.Url("/status/418"), false, "Submit-Error", "earlier message"},
    };
    std::vector<SEARCHENGINE*> started;
    for (const Case& c : cases) {
        started.push_back(Keep(MakeSite(c.name, c.url, SUBMIT_ANYBUTTON)));
        // Seeds the message so the Teapot row can show that an unlisted status leaves it
        // untouched.
        CopyField(started.back()->szerrormsg, "earlier message");
        CIEView* view = Start(started.back());
        ASSERT_NE(view, nullptr) << c.name;
        // 1500 ms for the two rows that could otherwise wait the full long time-out.
        if (c.shortTimeout)
            view->SetTimerPeriods(1500ms, 100ms);
    }
    ASSERT_TRUE(WaitForEnds(started));
    ASSERT_TRUE(PumpUntil(AllJobsGone, 30s));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(State(started[i]), cases[i].state) << cases[i].name;
        EXPECT_EQ(Message(started[i]), cases[i].message) << cases[i].name;
        EXPECT_EQ(m_recorder.Ends(started[i]), 1) << cases[i].name;
    }
}

TEST_F(EngineTest, AnswerWithoutKnownWordsEndsAtTheTimeOut)
{
    SEARCHENGINE* site = Keep(MakeSite("Quiet", m_server.Url("/form/any?answer=quiet"), SUBMIT_ANYBUTTON));
    CIEView* view = Start(site);
    ASSERT_NE(view, nullptr);
    // The answer page has been served, but it holds no word the classifier knows.
    ASSERT_TRUE(PumpUntil([&] { return m_server.Answers("quiet") == 1; }));
    // No end yet: the site is still waiting, and its message is still the press's.
    EXPECT_EQ(m_recorder.Ends(site), 0);
    EXPECT_EQ(Message(site), "Send submit request.");
    // Shortening the periods of a view that is already running takes effect, so the site now ends
    // by time-out.
    view->SetTimerPeriods(200ms, 100ms);
    ASSERT_TRUE(WaitForEnds({site}));
    EXPECT_EQ(State(site), "Submit-Error");
    EXPECT_EQ(Message(site), "Time out!");
    ASSERT_TRUE(PumpUntil(AllJobsGone, 30s));
    // Closing the window after the time-out must not post a second end.
    EXPECT_EQ(m_recorder.Ends(site), 1);
}

TEST_F(EngineTest, OnlyWhatComesAfterThePressAnswersIt)
{
    struct Case {
        const char* name;
        const char* form;
        const char* answer;
        const char* message;   // the site's end
        int posted;            // answers the server gave
    } cases[] = {
        {"PraiseQuiet", "selfpraise", "quiet", "Time out!", 1},
        {"PraiseOk", "selfpraise", "ok", "Submit-OK", 1},
        {"PraiseAlready", "selfpraise", "already", "Already Submited!", 1},
        {"PraiseNotFound", "selfpraise", "notfound", "Error 404:Object not found!", 1},
        {"Helper", "helper", "ok", "Time out!", 0},
    };
    std::vector<SEARCHENGINE*> sites;
    std::vector<CIEView*> views;
    for (const Case& c : cases) {
        sites.push_back(Keep(MakeSite(c.name, m_server.Url(std::string("/form/") + c.form + "?answer=" + c.answer),
                                      SUBMIT_ANYBUTTON)));
        // Site-specific success and already-listed words that the selfpraise form also contains,
        // so only a reading of the page before the press would match them.
        CopyField(sites.back()->szsuccess, "Listed-OK");
        CopyField(sites.back()->szalready, "Known-site");
        views.push_back(Start(sites.back()));
        ASSERT_NE(views.back(), nullptr) << c.name;
    }
    // Once pressed (and, for a form that posts, once its answer page was served), a site without an
    // answer is given a short time-out.
    std::vector<bool> shortened(std::size(cases), false);
    // Runs until every site has ended. Each time it checks, it gives a short time-out only to the
    // rows expected to time out, once each and only after they have pressed.
    ASSERT_TRUE(PumpUntil([&] {
        bool all = true;
        for (size_t i = 0; i < std::size(cases); ++i) {
            if (m_recorder.Ends(sites[i]) > 0)
                continue;
            all = false;
            const auto progress = m_recorder.Progress(sites[i]);
            const bool pressed = progress.size() >= 2;
            // Only PraiseQuiet among the time-out rows posts, and the quiet answer is served only
            // to it; Helper posts nothing, so it counts as answered at once.
            const bool answered = cases[i].posted == 0 || m_server.Answers("quiet") > 0;
            if (pressed && answered && std::string(cases[i].message) == "Time out!" && !shortened[i]) {
                shortened[i] = true;
                views[i]->SetTimerPeriods(1500ms, 100ms);
            }
        }
        return all;
    }, 120s));
    ASSERT_TRUE(PumpUntil(AllJobsGone, 30s));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(Message(sites[i]), cases[i].message);
        // The expected state follows from the message: "Time out!" or a message starting with
        // "Error" means Submit-Error, so PraiseAlready ("Already Submited!") expects Submit-OK.
        EXPECT_EQ(State(sites[i]), std::string(cases[i].message) == "Time out!" ||
                                           std::string(cases[i].message).rfind("Error", 0) == 0
                                       ? "Submit-Error"
                                       : "Submit-OK");
        EXPECT_EQ(m_recorder.Ends(sites[i]), 1);
        // Helper gets the same two progress posts, even though its "?" button only showed text and
        // posted nothing.
        EXPECT_EQ(m_recorder.Progress(sites[i]), (std::vector<std::string>{"Post data.", "Send submit request."}));
    }
    EXPECT_EQ(m_server.Answers("quiet"), 1);
    // PraiseOk's post is the only "ok" answer; a second one would mean Helper's form had been
    // sent.
    EXPECT_EQ(m_server.Answers("ok"), 1);   // the helper's form was never sent
}

TEST_F(EngineTest, StopEventClosesEveryHiddenWindowAndLeavesTheRecords)
{
    SEARCHENGINE* hanging = Keep(MakeSite("Hanging", m_server.Url("/hang"), SUBMIT_ANYBUTTON));
    SEARCHENGINE* waiting = Keep(MakeSite("Waiting", m_server.Url("/form/any?answer=quiet"), SUBMIT_ANYBUTTON));
    ASSERT_NE(Start(hanging), nullptr);
    ASSERT_NE(Start(waiting), nullptr);
    // Both sites are now mid-flight: one has its answer page loaded, the other's request is
    // blocked in /hang.
    ASSERT_TRUE(PumpUntil([&] { return m_server.Answers("quiet") == 1 && m_server.Hangs() == 1; }));
    ASSERT_TRUE(PumpUntil([&] { return Message(waiting) == "Send submit request."; }));
    EXPECT_EQ(RunningJobs(), 2);

    g_eventStop.Set();
    // The stop poll (100 ms here) closes the windows; the wait's limit is only a safety net.
    ASSERT_TRUE(PumpUntil(AllJobsGone, 30s));
    // A stop is not a result: the state stays as MakeSite set it, and the message stays empty
    // because calloc zeroed it.
    EXPECT_EQ(State(hanging), "Un-Submit");
    EXPECT_EQ(Message(hanging), "");
    EXPECT_EQ(State(waiting), "Un-Submit");
    EXPECT_EQ(Message(waiting), "Send submit request.");
    // No site of any kind posted an end.
    EXPECT_EQ(m_recorder.TotalEnds(), 0);
}

TEST_F(EngineTest, StopBackgroundWorkEndsEveryJobBeforeItReturns)
{
    SEARCHENGINE* hanging = Keep(MakeSite("Hanging", m_server.Url("/hang"), SUBMIT_ANYBUTTON));
    // The HTTP GET row has no page URL; its request address, with %URL% in it, is given as the
    // trigger.
    SEARCHENGINE* get = Keep(MakeSite("Get", "", SUBMIT_HTTPGET, m_server.Url("/get?slow=1&u=%URL%")));
    // The stop poll of the view would take too long here: the windows go at once.
    CIEView::SetDefaultTimerPeriods(kLongTimeout, kLongTimeout);
    ASSERT_NE(Start(hanging), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return m_server.Hangs() == 1; }));
    // This site is not started through Start, so it is pointed at the recorder here.
    m_recorder.Attach(get);
    // The worker runs on its own detached thread, so the loop below waits until it has counted
    // itself.
    std::thread(SubmitByHttpGet, get).detach();
    // The worker counts itself once it runs; its server answers after a moment.
    ASSERT_TRUE(PumpUntil([] { return RunningJobs() == 2; }));

    // Returns only after every job has ended, so the checks after it need no pumping.
    StopBackgroundWork(QuillmarkJobs());
    EXPECT_EQ(RunningJobs(), 0);
    EXPECT_EQ(CSubmitWnd::GetLiveCount(), 0u);
    EXPECT_TRUE(g_eventStop.IsSet());
    EXPECT_EQ(State(hanging), "Un-Submit");
    // The HTTP GET worker was waited for: its record is final.
    EXPECT_EQ(State(get), "Submit-OK");
    // Delivers any posts still queued before the hanging site's end count is checked.
    PumpPending();
    EXPECT_EQ(m_recorder.Ends(hanging), 0);
}

// Kills this program's web processes (the hidden pages' shared one among them), as a crash would.
int KillOwnWebProcesses()
{
    int killed = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        // Skips entries of /proc that are not process ids, such as "self".
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // The command sits between the first '(' and the last ')', since a command name may itself
        // contain ')'; a process that vanished leaves an empty line and is skipped.
        const size_t close = line.rfind(')');
        const size_t open = line.find('(');
        if (close == std::string::npos || open == std::string::npos)
            continue;
        const std::string command = line.substr(open + 1, close - open - 1);
        int parent = 0;
        char state = 0;
        // After the ')' the stat line gives the state character, then the parent's pid.
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) != 2)
            continue;
        // Linux cuts the command name to 15 characters, so this 15-character prefix matches the
        // web processes. Only direct children of this program are killed, and only kills that
        // succeed are counted.
        if (parent == getpid() && command.rfind("WebKitWebProces", 0) == 0 && kill(std::stoi(name), SIGKILL) == 0)
            ++killed;
    }
    return killed;
}

TEST_F(EngineTest, AWebProcessThatEndsEndsItsSitesAsErrorsAndTheNextSitesGetANewOne)
{
    struct Case {
        const char* name;
        bool crash;            // killed, or ended through WebKit
        const char* message;
    } cases[] = {
        {"Ended", false, "The browser process of the page was ended."},
        {"Crashed", true, "The browser process of the page crashed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One site waits on its answer in a loaded page, the other on a page that never comes.
        const int answeredBefore = m_server.Answers("quiet");
        const int hangsBefore = m_server.Hangs();
        SEARCHENGINE* waiting = Keep(MakeSite(std::string(c.name) + "Waiting", m_server.Url("/form/any?answer=quiet"), SUBMIT_ANYBUTTON));
        SEARCHENGINE* hanging = Keep(MakeSite(std::string(c.name) + "Hanging", m_server.Url("/hang"), SUBMIT_ANYBUTTON));
        CIEView* view = Start(waiting);
        ASSERT_NE(view, nullptr);
        ASSERT_NE(Start(hanging), nullptr);
        ASSERT_TRUE(PumpUntil([&] { return m_server.Answers("quiet") > answeredBefore && m_server.Hangs() > hangsBefore; }));
        // The kill must find at least one web process, or the case would test nothing.
        if (c.crash)
            ASSERT_GT(KillOwnWebProcesses(), 0);
        else
            webkit_web_view_terminate_web_process(view->GetBrowser()->GetNativeView());

        // Both sites end at once, long before their time-out.
        ASSERT_TRUE(WaitForEnds({waiting, hanging}));
        ASSERT_TRUE(PumpUntil(AllJobsGone, 30s));
        for (SEARCHENGINE* site : {waiting, hanging}) {
            EXPECT_EQ(State(site), "Submit-Error");
            EXPECT_EQ(Message(site), c.message);
            EXPECT_EQ(m_recorder.Ends(site), 1);
        }

        // A site started after the process is gone must still succeed, which needs a fresh web
        // process.
        SEARCHENGINE* next = Keep(MakeSite(std::string(c.name) + "Next", m_server.Url("/form/any?answer=ok"), SUBMIT_ANYBUTTON));
        ASSERT_NE(Start(next), nullptr);
        ASSERT_TRUE(WaitForEnds({next}));
        EXPECT_EQ(State(next), "Submit-OK");
        EXPECT_EQ(Message(next), "Submit-OK");
        ASSERT_TRUE(PumpUntil(AllJobsGone, 30s));
    }
}

TEST_F(EngineTest, JobWithoutAWindowEndsItsSite)
{
    // Every window creation now fails, until TearDown clears the switch.
    CChildThread::SetWindowCreationFailsForTesting(true);
    SEARCHENGINE* site = Keep(MakeSite("NoWindow", m_server.Url("/form/any"), SUBMIT_ANYBUTTON));
    EXPECT_EQ(Start(site), nullptr);
    // The failed job is not counted and leaves no window behind.
    EXPECT_EQ(RunningJobs(), 0);
    EXPECT_EQ(CSubmitWnd::GetLiveCount(), 0u);
    EXPECT_EQ(State(site), "Submit-Error");
    EXPECT_EQ(Message(site), "Cannot create the submission window.");
    // The site still posts exactly one end, carrying the error message.
    EXPECT_EQ(m_recorder.Ends(site), 1);
}

} // namespace
