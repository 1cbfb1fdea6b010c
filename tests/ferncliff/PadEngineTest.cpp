// Ferncliff's download sites through the submission engine, in a real browser against loopback pages:
// the PAD rules, the step machine, the answers, the time-out, navigation errors, the host check and the
// dispatcher.

#include "core/AnswerCodes.h"
#include "core/AutoSubmitDlg.h"
#include "core/BackgroundWork.h"
#include "core/ChildThread.h"
#include "core/IEView.h"
#include "core/JobCounter.h"
#include "core/MessageBox.h"
#include "core/Messages.h"
#include "core/StopEvent.h"
#include "core/SubmitWnd.h"
#include "core/TextUtil.h"
#include "ferncliff/PadData.h"
#include "ferncliff/PadSubmitSite.h"
#include "platform/NotifyTarget.h"
#include "tests/core/RepeatedTextSupport.h"
#include "tests/support/GuiTest.h"
#include "tests/support/LoopbackServer.h"

#include <wx/listctrl.h>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Records are made with calloc, so this deleter releases them with free.
struct FreeRecord {
    void operator()(PADSITE* p) const { std::free(p); }
};
using PadRecord = std::unique_ptr<PADSITE, FreeRecord>;

// The record starts zeroed, so its state, message, rank and hnotify are empty or zero until set.
// The optional step2 text holds the TWOSTEP control's name or the link text.
PadRecord MakePadSite(const std::string& name, const std::string& url, int method, const std::string& step2 = "")
{
    PadRecord site(static_cast<PADSITE*>(std::calloc(1, sizeof(PADSITE))));
    CopyField(site->szname, name);
    CopyField(site->szurl, url);
    CopyField(site->szstep2, step2);
    site->nmethod = method;
    return site;
}

std::string State(const PADSITE* site) { return FieldText(site->szstate); }
std::string Message(const PADSITE* site) { return FieldText(site->szerrormsg); }

// The test waits on this in TearDown, so no job is still running when m_records frees the records
// after TearDown returns.
bool AllJobsGone()
{
    return PadJobs().Get() == 0 && CSubmitWnd::GetLiveCount() == 0;
}

// Records every WM_SUBMIT_STATUS with the site's message at the time of the post.
class StatusRecorder {
public:
    // The message is copied when the post arrives, because the site's message keeps changing
    // afterwards. An lParam of 1 is counted as an end and 0 as a progress step.
    struct Entry {
        PADSITE* site;
        intptr_t lParam;
        std::string message;
    };
    StatusRecorder()
    {
        // Posts for any site whose hnotify equals m_id reach this callback. The entry list is
        // locked here and in every query.
        m_id = RegisterNotifyTarget([this](uint32_t message, void* wParam, intptr_t lParam) {
            if (message != WM_SUBMIT_STATUS)
                return;
            auto* site = static_cast<PADSITE*>(wParam);
            std::lock_guard<std::mutex> lock(m_mutex);
            m_entries.push_back({site, lParam, Message(site)});
        });
    }
    ~StatusRecorder() { UnregisterNotifyTarget(m_id); }
    // Start calls this before the job thread is created, so the first post already reaches the
    // recorder.
    void Attach(PADSITE* site) const { site->hnotify = m_id; }
    // Tests expect exactly 1, so a site that ended twice would show up as 2.
    int Ends(const PADSITE* site)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int n = 0;
        for (const Entry& e : m_entries)
            n += e.site == site && e.lParam == 1;
        return n;
    }
    // Returns the messages in arrival order, for example {"Post data.", "Send submit request."}
    // for an AUTO site.
    std::vector<std::string> Progress(const PADSITE* site)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> out;
        for (const Entry& e : m_entries)
            if (e.site == site && e.lParam == 0)
                out.push_back(e.message);
        return out;
    }

private:
    uint32_t m_id = 0;
    std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

std::string Page(const std::string& title, const std::string& body)
{
    return "<!DOCTYPE html><html><head><meta charset='utf-8'><title>" + title + "</title></head><body>" + body +
           "</body></html>";
}

// Under "titled" only the title says thanks. The default page contains none of the phrases the
// other answers use, so a site given it ends by time-out.
std::string AnswerPage(const std::string& kind)
{
    if (kind == "ok")
        return Page("Result", "<p>Thank you for your submission.</p>");
    if (kind == "added")
        return Page("Result", "<p>Your program has been added to our queue.</p>");
    if (kind == "submitted")
        return Page("Result", "<p>Your PAD file was submitted.</p>");
    if (kind == "notfound")
        return Page("Result", "<h1>Error 404</h1><p>Page Not Found</p>");
    if (kind == "titled")
        return Page("Thank you", "<p>Queued.</p>");
    return Page("Result", "<p>Received.</p>");   // says nothing the classifier knows
}

// The download sites' forms; `answer` names the answer page.
std::string FormPage(const std::string& kind, const std::string& answer)
{
    const std::string action = "/answer/" + answer;
    if (kind == "auto")
        // An AUTO site: the PAD address arms it, the first submit or button input is pressed. Only
        // text-like inputs take values; the password only the password input.
        return Page("Submit your software",
                    "<form action='" + action + "' method='post'>"
                    "<input type='hidden' name='__VIEWSTATE' value='state0'>"
                    "<input type='text' name='pad_url'><input type='text' name='email'>"
                    "<input type='text' name='passhint'><input type='password' name='password'>"
                    "<select name='cat'><option>Games</option><option>Internet Tools</option><option>Other</option></select>"
                    "<input type='submit' name='send' value='Send'></form>");
    if (kind == "twostep")
        // A TWOSTEP site whose control is "Send": "Go" is passed over.
        return Page("Submit", "<form action='" + action + "' method='post'><input type='text' name='URL'>"
                              "<input type='submit' name='go' value='Go'>"
                              "<input type='submit' name='second' value='send'></form>");
    if (kind == "link")
        // A submission link after the PAD field; one before it is not clicked in that walk.
        return Page("Submit", "<a href='" + action + "?addsoft.php&early=1'>early</a><form>"
                              "<input type='text' name='padfile'></form>"
                              "<p><a href='/help'>help</a> <a href='" + action + "?addsoft.php'>add</a></p>");
    if (kind == "nopad")
        // No field takes the PAD address: nothing is ever pressed.
        return Page("Submit", "<form action='" + action + "' method='post'><input type='text' name='email'>"
                              "<input type='submit' value='Send'></form>");
    // Any other kind yields a page without a form.
    return Page("Submit", "<p>No form here.</p>");
}

// /form/<kind>?answer=<answer>, /answer/<answer> (GET and POST), /status/<code>, /gated (an AUTO form
// held back until the gate opens), /away?to=<address> (a redirect).
class PadFixtureServer {
public:
    explicit PadFixtureServer(const std::string& host = "127.0.0.1")
    {
        auto& s = m_server.Server();
        s.Get(R"(/form/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // Counted before the page is served, so a form the engine loads but never sends
                // still counts once.
                ++m_forms;
            }
            const std::string answer = req.has_param("answer") ? req.get_param_value("answer") : "ok";
            res.set_content(FormPage(req.matches[1], answer), "text/html");
        });
        auto answer = [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // Parameters from every request are merged into one map, with later values
                // overwriting earlier ones under the same key. Because each test builds its own
                // server, the map holds that test's requests only.
                ++m_answers[req.matches[1]];
                for (const auto& [k, v] : req.params)
                    m_lastParams[k] = v;
            }
            res.set_content(AnswerPage(req.matches[1]), "text/html");
        };
        s.Get(R"(/answer/(\w+))", answer);
        s.Post(R"(/answer/(\w+))", answer);
        // The AUTO form comes back under an error status, so the site's message has to come from
        // the status and not from the page.
        s.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content(FormPage("auto", "ok"), "text/html");
        });
        s.Get("/gated", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                // Each request thread waits here until OpenGate, which holds back every job
                // pointed at /gated.
                m_gate.wait(lock, [this] { return m_gateOpen; });
            }
            const std::string answer = req.has_param("answer") ? req.get_param_value("answer") : "ok";
            res.set_content(FormPage("auto", answer), "text/html");
        });
        s.Get("/away", [](const httplib::Request& req, httplib::Response& res) {
            res.set_redirect(req.get_param_value("to"));
        });
        // Allows one request per connection.
        s.set_keep_alive_max_count(1);
        // With 32 worker threads, requests waiting at the gate leave threads free for /form,
        // /answer and /status.
        s.new_task_queue = [] { return new httplib::ThreadPool(32); };
        m_server.Start(host);
    }
    ~PadFixtureServer()
    {
        // The gate is opened first, so no handler is still waiting when the server stops.
        OpenGate();
        m_server.Stop();
    }

    std::string Url(const std::string& path) const { return m_server.Url(path); }
    void OpenGate()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_gateOpen = true;
        }
        m_gate.notify_all();
    }
    // operator[] inserts 0 for a kind not yet seen.
    int Answers(const std::string& kind)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_answers[kind];
    }
    int Forms()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_forms;
    }
    int AllAnswers()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int n = 0;
        for (const auto& [k, v] : m_answers)
            n += v;
        return n;
    }
    std::map<std::string, std::string> LastParams()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lastParams;
    }

private:
    LoopbackServer m_server;
    std::mutex m_mutex;
    std::condition_variable m_gate;
    bool m_gateOpen = false;
    int m_forms = 0;
    std::map<std::string, int> m_answers;
    std::map<std::string, std::string> m_lastParams;
};

// A text as a query value.
std::string QueryValue(const std::string& text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High nibble then low nibble: ':' (0x3A) gives "%3A".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Long enough that no site ends by it unless the test shortens it.
constexpr auto kLongTimeout = 600000ms;

class PadEngineTest : public ::testing::Test {
protected:
    // Builds the description the forms are filled from. BuildPadKeywordLists runs after the
    // category class and keyword are set, so "Internet Tools" is among the category words.
    void SetUp() override
    {
        InitStateTexts(g_padData);
        CopyField(g_padData.m_szurl, "http://127.0.0.1/pad/myprogram.xml");
        CopyField(g_padData.m_email, "author@myprogram.test");
        CopyField(g_padData.m_title, "My Program");
        CopyField(g_padData.m_password, "s3cret");
        CopyField(g_padData.m_username, "author");
        CopyField(g_padData.m_Program_Category_Class, "Internet Tools");
        CopyField(g_padData.m_keyword, "download");
        BuildPadKeywordLists(g_padData);
        // Resetting the stop event keeps the previous test's set event from ending the new jobs.
        g_eventStop.Reset();
        // New views start with the long time-out; tests shorten it per view with SetTimerPeriods
        // when they want a site to end by time-out.
        CIEView::SetDefaultTimerPeriods(kLongTimeout, 100ms);
    }

    void TearDown() override
    {
        // The set stop event ends any job still running; the wait lasts up to 30 s before the
        // event is reset for the next test.
        g_eventStop.Set();
        EXPECT_TRUE(PumpUntil(AllJobsGone, 30s));
        g_eventStop.Reset();
    }

    // Returns the job's view, or nullptr if the thread could not be created.
    CIEView* Start(PADSITE* site)
    {
        m_recorder.Attach(site);
        auto* job = new CChildThread(MakePadSubmitSite(site), true);
        if (!job->CreateThread())
            return nullptr;
        return job->GetWindow()->m_pView;
    }

    PADSITE* Keep(PadRecord site)
    {
        m_records.push_back(std::move(site));
        return m_records.back().get();
    }

    PadFixtureServer m_server;
    StatusRecorder m_recorder;
    // Declared last, so the records are destroyed before the recorder and the server.
    std::vector<PadRecord> m_records;
};

TEST(PadSiteHost, DocumentsOfTheSitesOwnHostOnly)
{
    struct Case {
        const char* document;
        const char* site;
        bool same;
    } cases[] = {
        {"http://www.example.com/submit.php", "http://www.example.com/add/", true},
        {"http://example.com/submit.php", "http://www.example.com/add/", true},
        {"https://WWW.Example.COM:8443/x", "http://example.com/", true},
        {"http://127.0.0.1:9000/answer", "http://127.0.0.1:8000/form", true},
        {"http://127.0.0.2:8000/form", "http://127.0.0.1:8000/form", false},
        {"http://login.example.com/", "http://www.example.com/", false},
        {"http://example.com.evil.test/", "http://example.com/", false},
        {"http://www2.example.com/", "http://example.com/", false},
        {"about:blank", "http://example.com/", false},
        {"", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSameSiteHost(c.document, c.site), c.same) << c.document << " / " << c.site;
}

// The six sites run at once against one server. "autoadded" and "linked" keep state Submit-OK but
// get the message "Already Submited!".
TEST_F(PadEngineTest, AutoTwoStepAndLinkSitesPressTheirControlAndReadTheAnswer)
{
    struct Case {
        const char* name;
        int method;
        const char* step2;
        const char* form;
        const char* answer;
        const char* state;
        const char* message;
        const char* press;   // the progress text of the press
    } cases[] = {
        {"autook", PADSITE_AUTO, "", "auto", "ok", "Submit-OK", "Submit-OK", "Send submit request."},
        {"autoadded", PADSITE_AUTO, "", "auto", "added", "Submit-OK", "Already Submited!", "Send submit request."},
        {"autotitle", PADSITE_AUTO, "", "auto", "titled", "Submit-OK", "Submit-OK", "Send submit request."},
        {"autoerror", PADSITE_AUTO, "", "auto", "notfound", "Submit-Error", "Error 404:Object not found!", "Send submit request."},
        {"twostep", PADSITE_TWOSTEP, "Send", "twostep", "ok", "Submit-OK", "Submit-OK", "Submit request."},
        {"linked", PADSITE_AUTO, "addsoft.php", "link", "submitted", "Submit-OK", "Already Submited!", "Send submit request."},
    };
    std::vector<PADSITE*> sites;
    for (const Case& c : cases) {
        sites.push_back(Keep(MakePadSite(c.name, m_server.Url(std::string("/form/") + c.form + "?answer=" + c.answer),
                                         c.method, c.step2)));
        ASSERT_NE(Start(sites.back()), nullptr) << c.name;
    }
    // The test waits until every site has ended and every job has left, so the counts read
    // afterwards are final.
    ASSERT_TRUE(PumpUntil([&] {
        for (PADSITE* s : sites)
            if (m_recorder.Ends(s) == 0)
                return false;
        return true;
    }, 120s));
    ASSERT_TRUE(PumpUntil(AllJobsGone, 30s));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(State(sites[i]), cases[i].state);
        EXPECT_EQ(Message(sites[i]), cases[i].message);
        EXPECT_EQ(m_recorder.Ends(sites[i]), 1);
        // Each site reports "Post data." when filling and one press text; a TWOSTEP site reports
        // "Submit request." instead.
        EXPECT_EQ(m_recorder.Progress(sites[i]), (std::vector<std::string>{"Post data.", cases[i].press}));
    }
    // One press per site: four AUTO forms and the TWOSTEP form posted, the link was followed once.
    EXPECT_EQ(m_server.AllAnswers(), 6);
}

TEST_F(PadEngineTest, FormIsFilledByThePadRulesIntoTextLikeInputsOnly)
{
    PADSITE* site = Keep(MakePadSite("autofill", m_server.Url("/form/auto?answer=ok"), PADSITE_AUTO));
    ASSERT_NE(Start(site), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return m_recorder.Ends(site) == 1; }, 60s));
    const auto params = m_server.LastParams();
    EXPECT_EQ(params.at("pad_url"), "http://127.0.0.1/pad/myprogram.xml");
    EXPECT_EQ(params.at("email"), "author@myprogram.test");
    EXPECT_EQ(params.at("password"), "s3cret");
    // An empty passhint shows the password went only into the password input.
    EXPECT_EQ(params.at("passhint"), "");          // a text input is no place for the password
    EXPECT_EQ(params.at("__VIEWSTATE"), "state0"); // hidden inputs keep their own values
    EXPECT_EQ(params.at("cat"), "Internet Tools"); // the category words score
    EXPECT_EQ(params.at("send"), "Send");
}

TEST_F(PadEngineTest, TwoStepSitePressesOnlyItsNamedControl)
{
    PADSITE* site = Keep(MakePadSite("twostepfill", m_server.Url("/form/twostep?answer=ok"), PADSITE_TWOSTEP, "Send"));
    ASSERT_NE(Start(site), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return m_recorder.Ends(site) == 1; }, 60s));
    const auto params = m_server.LastParams();
    // In HTML form submission only the pressed submit button's name is sent, so no "go" means that
    // button was not pressed.
    EXPECT_EQ(params.count("go"), 0u);
    EXPECT_EQ(params.at("second"), "send");
    EXPECT_EQ(params.at("URL"), "http://127.0.0.1/pad/myprogram.xml");   // "URL" is the PAD address's field
}

TEST_F(PadEngineTest, TimeOutsAndNavigationErrors)
{
    // Names under the reserved ".invalid" domain never resolve.
    const std::string unresolvable = "http://" + std::string(40, 'b') + ".invalid/";
    struct Case {
        const char* name;
        std::string url;
        bool shortTimeout;
        const char* message;
    } cases[] = {
        {"quiet", m_server.Url("/form/auto?answer=quiet"), true, "Time out!"},
        {"nopad", m_server.Url("/form/nopad?answer=ok"), true, "Time out!"},
        {"missing", m_server.Url("/status/404"), false, "Object not found."},
        {"servererror", m_server.Url("/status/500"), false, "Internal server error."},
        // A host that cannot be found is tolerated: the time-out ends the site.
        {"unresolvable", unresolvable, true, "Time out!"},
        // A status missing from the table keeps the message from before.
        {"teapot", m_server.Url("/status/418"), false, "earlier message"},
    };
    std::vector<PADSITE*> sites;
    std::vector<CIEView*> views;
    for (const Case& c : cases) {
        sites.push_back(Keep(MakePadSite(c.name, c.url, PADSITE_AUTO)));
        CopyField(sites.back()->szerrormsg, "earlier message");
        views.push_back(Start(sites.back()));
        ASSERT_NE(views.back(), nullptr) << c.name;
    }
    // The quiet site is given its short time-out once its answer was served, the form without a PAD
    // field once it was walked, the unresolvable one at once.
    std::vector<bool> shortened(std::size(cases), false);
    ASSERT_TRUE(PumpUntil([&] {
        bool all = true;
        for (size_t i = 0; i < std::size(cases); ++i) {
            if (m_recorder.Ends(sites[i]) > 0)
                continue;
            all = false;
            const std::string name = cases[i].name;
            const bool ready = name == "quiet"   ? m_server.Answers("quiet") > 0
                               : name == "nopad" ? !m_recorder.Progress(sites[i]).empty()
                                                 : true;
            if (cases[i].shortTimeout && ready && !shortened[i]) {
                shortened[i] = true;
                // 1500 ms replaces the ten-minute time-out for this view only.
                views[i]->SetTimerPeriods(1500ms, 100ms);
            }
        }
        return all;
    }, 120s));
    ASSERT_TRUE(PumpUntil(AllJobsGone, 30s));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(State(sites[i]), "Submit-Error");
        EXPECT_EQ(Message(sites[i]), cases[i].message);
        EXPECT_EQ(m_recorder.Ends(sites[i]), 1);
    }
    // A single answer shows the time-out did not lead to a second press.
    EXPECT_EQ(m_server.Answers("quiet"), 1);
    EXPECT_EQ(m_recorder.Progress(sites[1]), std::vector<std::string>{"Post data."});   // never armed, never pressed
}

TEST_F(PadEngineTest, PageOfAnotherHostIsNeitherFilledNorPressed)
{
    PadFixtureServer foreign("127.0.0.2");
    // The site's own address sends the browser to a form on another host.
    PADSITE* site = Keep(MakePadSite("elsewhere", m_server.Url("/away?to=" + QueryValue(foreign.Url("/form/auto?answer=ok"))),
                                     PADSITE_AUTO));
    // The same form on the site's own host is filled and sent.
    PADSITE* home = Keep(MakePadSite("home", m_server.Url("/away?to=" + QueryValue(m_server.Url("/form/auto?answer=ok"))),
                                     PADSITE_AUTO));
    CIEView* view = Start(site);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(Start(home), nullptr);
    // A progress entry on the redirected site means its foreign form was loaded; only then is its
    // time-out shortened.
    ASSERT_TRUE(PumpUntil([&] { return m_recorder.Ends(home) == 1 && !m_recorder.Progress(site).empty(); }, 60s))
        << Message(home) << " | " << Message(site);
    view->SetTimerPeriods(1500ms, 100ms);
    ASSERT_TRUE(PumpUntil([&] { return m_recorder.Ends(site) == 1; }, 60s));
    EXPECT_EQ(Message(site), "Time out!");
    EXPECT_EQ(m_recorder.Progress(site), std::vector<std::string>{"Post data."});
    EXPECT_EQ(foreign.Forms(), 1);        // the foreign form was shown
    EXPECT_EQ(foreign.AllAnswers(), 0);   // and never sent
    EXPECT_EQ(Message(home), "Submit-OK");
    // The home form received the password, while the foreign server received no request at all.
    EXPECT_EQ(m_server.LastParams().at("password"), "s3cret");
}

TEST_F(PadEngineTest, DispatcherRunsADozenSitesAtMostFiveAtATime)
{
    std::vector<std::string> messages;
    // The sink gathers the dialog's summary; the previous sink is put back at the end.
    const MessageSink previous = SetMessageSink([&](const std::string&, const std::string& text) { messages.push_back(text); });
    // The quiet site ends by this time-out; the others long before.
    CIEView::SetDefaultTimerPeriods(20s, 100ms);
    struct Case {
        std::string path;
        int method;
        const char* step2;
        const char* message;
    };
    std::vector<Case> cases;
    // Twelve sites: the seven "ok" forms, the "added" form and the TWOSTEP form give 9 successes;
    // "notfound", the 404 status and "quiet" give 3 failures.
    for (int i = 0; i < 7; ++i)
        cases.push_back({"/gated?answer=ok", PADSITE_AUTO, "", "Submit-OK"});
    cases.push_back({"/gated?answer=added", PADSITE_AUTO, "", "Already Submited!"});
    cases.push_back({"/form/twostep?answer=ok", PADSITE_TWOSTEP, "Send", "Submit-OK"});
    cases.push_back({"/gated?answer=notfound", PADSITE_AUTO, "", "Error 404:Object not found!"});
    cases.push_back({"/status/404", PADSITE_AUTO, "", "Object not found."});
    cases.push_back({"/gated?answer=quiet", PADSITE_AUTO, "", "Time out!"});
    std::vector<PADSITE*> sites;
    for (size_t i = 0; i < cases.size(); ++i)
        sites.push_back(Keep(MakePadSite("site" + std::to_string(i), m_server.Url(cases[i].path), cases[i].method,
                                         cases[i].step2)));

    auto* dlg = new CAutoSubmitDlg(PadSubmitSites(sites), nullptr);
    // With an hour's period the timer stays silent, so only the calls to tick() drive the
    // dispatcher.
    dlg->SetTickPeriod(3600 * 1000);   // the test ticks by hand
    dlg->Show();
    EXPECT_EQ(dlg->FindWindow(IDC_AUTOSUBMIT_TOTAL)->GetLabel(), "12");
    dlg->OnBnClickedStart();
    int maxJobs = 0;
    auto tick = [&] {
        // A tick may add at most one row, and the job count must never pass five.
        const int rows = dlg->GetList()->GetItemCount();
        dlg->Tick();
        EXPECT_LE(dlg->GetList()->GetItemCount(), rows + 1);   // one site a tick at most
        maxJobs = std::max(maxJobs, PadJobs().Get());
        EXPECT_LE(PadJobs().Get(), 5);
    };
    // The forms are held back: five jobs start, then the ticks start nothing.
    for (int i = 0; i < 8; ++i)
        tick();
    // Eight ticks give only five rows: the five gated jobs stay counted, so no sixth job starts.
    EXPECT_EQ(dlg->GetList()->GetItemCount(), 5);
    EXPECT_EQ(dlg->GetList()->GetItemText(0, 1).utf8_string(), "Connect to 127.0.0.1");
    m_server.OpenGate();
    ASSERT_TRUE(PumpUntil([&] {
        if (dlg->m_nProcessed < 12) {
            tick();
            // An always-false predicate makes PumpUntil just pump events for 20 ms.
            PumpUntil([] { return false; }, 20ms);   // pacing only
        }
        return dlg->m_nProcessed == 12;
    }, 180s));
    EXPECT_EQ(maxJobs, 5);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(Message(sites[i]), cases[i].message) << i;
    EXPECT_EQ(dlg->m_nSucceeded, 9);
    EXPECT_EQ(dlg->m_nFailed, 3);
    EXPECT_EQ(dlg->FindWindow(IDC_AUTOSUBMIT_SUCCEEDED)->GetLabel(), "9");
    EXPECT_EQ(dlg->FindWindow(IDC_AUTOSUBMIT_FAILED)->GetLabel(), "3");
    EXPECT_EQ(messages, std::vector<std::string>{"Submit finished, 9 sucessed, 3 error."});
    wxListCtrl* list = dlg->GetList();
    ASSERT_EQ(list->GetItemCount(), 12);
    for (int row = 0; row < 12; ++row) {
        // Each row's item data is its PADSITE pointer; image 1 marks Submit-OK, 2 anything else,
        // and column 1 shows the site's message.
        auto* site = reinterpret_cast<PADSITE*>(list->GetItemData(row));
        wxListItem item;
        item.SetId(row);
        item.SetMask(wxLIST_MASK_IMAGE);
        list->GetItem(item);
        EXPECT_EQ(item.GetImage(), State(site) == "Submit-OK" ? 1 : 2) << Message(site);
        EXPECT_EQ(list->GetItemText(row, 1).utf8_string(), Message(site));
    }
    // Once the run is finished the same button acts as OK and closes the dialog with wxID_OK.
    dlg->OnBnClickedStart();   // "OK"
    EXPECT_EQ(dlg->GetReturnCode(), wxID_OK);
    dlg->Destroy();
    SetMessageSink(previous);
}

// Texts the pressed page showed already are no answer, though the site shows them again: a notice above
// the form, the tips of its fields, a login form; what the answer adds decides, in the text or the title.
TEST_F(PadEngineTest, TextsThePressedPageShowedAreNoAnswer)
{
    // Every page this server builds shows a PAD notice with the pad_url input; each case gives a
    // page shape and the message the site should end with.
    repeated_text::Server server("<p>PAD file <input type='text' name='pad_url'></p>");
    const std::vector<repeated_text::Case> cases = {
        {"shortform", "Time out!"},
        {"captcha", "Time out!"},
        {"thanks", "Already Submited!"},   // "added" says the program was there already
        {"login", "Submit-OK"},
        {"title", "Submit-OK"},
        {"titletip", "Time out!"},
    };
    std::vector<PADSITE*> sites;
    for (const auto& c : cases)
        sites.push_back(Keep(MakePadSite(c.shape, server.Url(std::string("/form/") + c.shape), PADSITE_AUTO)));
    CAutoSubmitDlg* dlg = repeated_text::RunDispatcher(PadSubmitSites(sites));
    repeated_text::ExpectEnds(*dlg, server, cases, sites);
    dlg->Destroy();
}

} // namespace
