/*
 * Gives the engine tests site records that point at a loopback fixture server's pages, and a
 * recorder of each job's status posts. A test calls SetUpWebsite to fill g_appData, builds records
 * with MakeSite, routes their posts to a StatusRecorder through Attach, and takes addresses from
 * FixtureServer::Url. The server counts what each route served, so a test can tell how far a job
 * got (served its form, posted, or blocked in /hang). RunningJobs and AllJobsGone read the shared
 * job count under its mutex, along with the live window count, and serve as conditions to pump
 * until.
 */
#pragma once

// Support for the engine's tests: site records pointing at loopback fixture pages, a recorder of the
// status messages the jobs post, and the fixture server itself.

#include "quillmark/core/AppData.h"
#include "tests/support/ClosedLoopbackPort.h"
#include "core/IEView.h"
#include "core/Messages.h"
#include "quillmark/core/Records.h"
#include "core/SubmitWnd.h"
#include "core/TextUtil.h"
#include "platform/BrowserAdapter.h"
#include "platform/ManualResetEvent.h"
#include "platform/PageSnapshot.h"
#include "platform/NotifyTarget.h"
#include "tests/support/GuiTest.h"
#include "tests/support/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine_test {

inline int RunningJobs()
{
    // Jobs change the count from their own threads, so it is read under the same mutex.
    std::lock_guard<std::mutex> lock(g_appData.m_mutexJobs);
    return g_appData.m_nRunningJobs;
}

// Every job has ended and every hidden window is gone.
inline bool AllJobsGone()
{
    // Jobs and hidden windows are counted apart; both must reach zero.
    return RunningJobs() == 0 && CSubmitWnd::GetLiveCount() == 0;
}

struct FreeRecord {
    // Records come from calloc, so they must be freed with free, never delete.
    void operator()(SEARCHENGINE* p) const { std::free(p); }
};
using SiteRecord = std::unique_ptr<SEARCHENGINE, FreeRecord>;

inline SiteRecord MakeSite(const std::string& name, const std::string& url, int method, const std::string& trigger = "")
{
    // Zeroed memory leaves every unset field empty: szerrormsg is "" and hnotify is 0 until
    // Attach.
    SiteRecord site(static_cast<SEARCHENGINE*>(std::calloc(1, sizeof(SEARCHENGINE))));
    CopyField(site->szname, name);
    CopyField(site->szurl, url);
    CopyField(site->sztrigger, trigger);
    // The state the stop tests expect a stopped site to keep.
    CopyField(site->szstate, "Un-Submit");
    site->nmethod = method;
    return site;
}

inline std::string State(const SEARCHENGINE* site)
{
    // strnlen is bounded by the array size, so a field filled to its end with no terminator is
    // still read within bounds.
    return std::string(site->szstate, strnlen(site->szstate, sizeof site->szstate));
}

inline std::string Message(const SEARCHENGINE* site)
{
    return std::string(site->szerrormsg, strnlen(site->szerrormsg, sizeof site->szerrormsg));
}

// A notify target that records every WM_SUBMIT_STATUS with the message text at the time of the post.
class StatusRecorder {
public:
    // lParam 1 marks the site's end and 0 a progress post; message is the site's text as it was at
    // the time of the post.
    struct Entry {
        SEARCHENGINE* site;
        intptr_t lParam;
        std::string message;
    };

    StatusRecorder()
    {
        // Posts may arrive from job threads, hence the lock. The message is copied now because
        // later posts overwrite szerrormsg.
        m_id = RegisterNotifyTarget([this](uint32_t message, void* wParam, intptr_t lParam) {
            if (message != WM_SUBMIT_STATUS)
                return;
            auto* site = static_cast<SEARCHENGINE*>(wParam);
            std::lock_guard<std::mutex> lock(m_mutex);
            m_entries.push_back({site, lParam, Message(site)});
        });
    }
    // Unregistering keeps the callback from running into a destroyed recorder.
    ~StatusRecorder() { UnregisterNotifyTarget(m_id); }

    uint32_t Id() const { return m_id; }
    // Posts for this site now carry the recorder's id.
    void Attach(SEARCHENGINE* site) const { site->hnotify = m_id; }

    std::vector<Entry> Entries()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Returns a copy taken under the lock, so callers can walk it without holding the lock.
        return m_entries;
    }
    // For example, entries (site, 0), (site, 0), (site, 1) give Ends 1 and two Progress messages.
    int Ends(const SEARCHENGINE* site)
    {
        int n = 0;
        for (const Entry& e : Entries())
            n += e.site == site && e.lParam == 1;
        return n;
    }
    std::vector<std::string> Progress(const SEARCHENGINE* site)
    {
        std::vector<std::string> out;
        for (const Entry& e : Entries())
            if (e.site == site && e.lParam == 0)
                out.push_back(e.message);
        return out;
    }
    int TotalEnds()
    {
        int n = 0;
        for (const Entry& e : Entries())
            n += e.lParam == 1;
        return n;
    }

private:
    uint32_t m_id = 0;
    std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

// The website being submitted: only texts; its address is never loaded.
inline void SetUpWebsite()
{
    InitStateTexts();
    // The value the forms' url field must receive, as the caption test checks.
    CopyField(g_appData.m_szurl, "http://127.0.0.1/mysite/");
    CopyField(g_appData.m_szHost, "127.0.0.1");
    CopyField(g_appData.m_email, "owner@mysite.test");
    CopyField(g_appData.m_firstname, "Ada");
    CopyField(g_appData.m_lastname, "Lovelace");
    CopyField(g_appData.m_title, "My Site");
    CopyField(g_appData.m_keyword, "engines");
}

inline std::string Page(const std::string& title, const std::string& body)
{
    return "<!DOCTYPE html><html><head><meta charset='utf-8'><title>" + title + "</title></head><body>" + body +
           "</body></html>";
}

// Answer pages by name.
inline std::string AnswerPage(const std::string& kind)
{
    if (kind == "ok")
        return Page("Result", "<p>Thank you for your submission.</p>");
    if (kind == "already")
        return Page("Result", "<p>Your site is already listed.</p>");
    if (kind == "notfound")
        return Page("Result", "<h1>Error 404</h1><p>Page Not Found</p>");
    if (kind == "title")
        return Page("Thanks for adding your site", "<p>Entry recorded.</p>");
    // The "quiet" kind, and any unknown one, land here.
    return Page("Result", "<p>Received.</p>");   // says nothing the classifier knows
}

// The submission forms: what each browser method presses. `answer` names the answer page.
inline std::string FormPage(const std::string& kind, const std::string& answer)
{
    // The answer route counts this post under the answer's name, for example "/answer/ok".
    const std::string action = "/answer/" + answer;
    const std::string url = "<input type='text' name='url' value=''>";
    const std::string email = "<input type='text' name='email' value=''>";
    if (kind == "any")
        return Page("Add", "<form action='" + action + "' method='post'>" + url + email +
                               "<input type='submit' name='go' value='Go'></form>");
    if (kind == "caption")
        return Page("Add", "<form action='" + action + "' method='post'>" + url +
                               "<input type='submit' name='search' value='Search'>"
                               "<input type='submit' name='add' value='Add Site'></form>");
    // The trigger "ADDURL" differs in case from the name "addurl"; the images themselves are 404s
    // from /img.
    if (kind == "imagename")
        return Page("Add", "<form action='" + action + "' method='post'>" + url +
                               "<input type='image' name='other' src='/img/other.gif'>"
                               "<input type='image' name='addurl' src='/img/plain.gif'></form>");
    // No submit control at all: the only way to press is the link around the image whose source
    // holds "send-button".
    if (kind == "image")
        return Page("Add", "<form>" + url + "</form><a href='" + action + "?via=img'><img src='/img/send-button.gif' width=20 height=20></a>");
    // Two links; only the second one's address contains "addsite.cgi".
    if (kind == "anchor")
        return Page("Add", "<form>" + url + "</form><p><a href='/help'>help</a> <a href='" + action + "?addsite.cgi=1'>add</a></p>");
    if (kind == "buttonfirst")
        // The button comes before the URL field: the first walk presses nothing; the frame's report
        // brings another walk that does.
        return Page("Add", "<form action='" + action + "' method='post'><input type='submit' name='go' value='Go'>" + url +
                               "</form><iframe src='/frame'></iframe>");
    if (kind == "selfpraise")
        // The form's own texts, title included, hold every word the classifier knows, the site's own
        // words too, below the button: none of them answers the press.
        return "<!DOCTYPE html><html><head><title>Thank you for adding your site</title></head><body>"
               "<form action='" + action + "' method='post'>" + url + "<input type='submit' value='Go'></form>"
               "<p>Your site must already be present before you submit. Thank you! Successful entries are"
               " submitted within days; Error 404 Not Found and Server Runtime Error pages are refused.</p>"
               "<p>Listed-OK and Known-site are our own words.</p></body></html>";
    if (kind == "helper")
        // A helper button first: it shows a help text and posts nothing. The frame brings a second
        // report of the same document.
        return Page("Add", "<form action='" + action + "' method='post'>" + url +
                               "<input type='button' value=' ? ' onclick=\"document.getElementById('help').hidden = false\">"
                               "<input type='submit' value='Go'></form>"
                               "<div id='help' hidden>Thank you. Your site must already be listed; successful"
                               " entries are submitted at once.</div><iframe src='/frame'></iframe>");
    // 30 rounds of alert, confirm and prompt (90 dialogs) run before the form is parsed.
    if (kind == "dialogs")
        return "<html><head><title>Add</title><script>for (var i = 0; i < 30; i++) { alert('a' + i); confirm('c' + i); "
               "prompt('p' + i); }</script></head><body><form action='" + action + "' method='post'>" + url +
               "<input type='submit' value='Go'></form></body></html>";
    // A kind with no form gets a page with nothing to press.
    return Page("Add", "<p>No form here.</p>");
}

// The loopback fixture: /form/<kind>?answer=<answer>, /answer/<answer> (GET and POST), /status/<code>
// (a form page served with that status), /hang (never answers until the fixture ends), /get (HTTP GET
// submissions), /frame, /img/*.
class FixtureServer {
public:
    FixtureServer()
    {
        auto& s = m_server.Server();
        s.Get(R"(/form/(\w+))", [](const httplib::Request& req, httplib::Response& res) {
            // With no answer parameter given, the form posts to the "ok" answer.
            const std::string answer = req.has_param("answer") ? req.get_param_value("answer") : "ok";
            res.set_content(FormPage(req.matches[1], answer), "text/html");
        });
        // Serves GET and POST alike. Each answer is counted by its kind, and its parameters are
        // merged into m_lastParams, so values from earlier requests stay unless they are
        // overwritten.
        auto answer = [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                ++m_answers[req.matches[1]];
                for (const auto& [k, v] : req.params)
                    m_lastParams[k] = v;
            }
            res.set_content(AnswerPage(req.matches[1]), "text/html");
        };
        s.Get(R"(/answer/(\w+))", answer);
        s.Post(R"(/answer/(\w+))", answer);
        s.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            // Any code in the path is sent as the status, with an ordinary "any" form as the body.
            res.status = std::stoi(req.matches[1]);
            res.set_content(FormPage("any", "ok"), "text/html");
        });
        s.Get("/hang", [this](const httplib::Request&, httplib::Response& res) {
            // The count is raised before the wait, so a test can see the request has arrived while
            // it is still blocked; the wait releases the mutex meanwhile.
            std::unique_lock<std::mutex> lock(m_mutex);
            ++m_hangs;
            m_release.wait(lock, [this] { return m_released; });
            res.set_content(Page("Late", "late"), "text/html");
        });
        s.Get("/gated", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                // Blocks until OpenGate or Release, whichever comes first.
                m_release.wait(lock, [this] { return m_gateOpen || m_released; });
            }
            const std::string answer = req.has_param("answer") ? req.get_param_value("answer") : "ok";
            res.set_content(FormPage("any", answer), "text/html");
        });
        s.Get("/get", [this](const httplib::Request& req, httplib::Response& res) {
            // The 300 ms delay keeps the HTTP GET worker running while StopBackgroundWork waits
            // for it.
            if (req.has_param("slow"))
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                ++m_gets;
            }
            res.set_content("registered", "text/plain");
        });
        s.Get("/frame", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(Page("Frame", "<p>frame</p>"), "text/html");
        });
        s.Get(R"(/img/.*)", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("missing", "text/plain");
        });
        // One request per connection.
        s.set_keep_alive_max_count(1);
        // Every blocked /hang or /gated handler holds a pool thread, so a large pool keeps other
        // requests served while several are blocked.
        s.new_task_queue = [] { return new httplib::ThreadPool(32); };
        m_server.Start();
    }
    ~FixtureServer()
    {
        // Wakes every handler still blocked in /hang or /gated, which otherwise would wait
        // forever, before the server stops.
        Release();
        m_server.Stop();
    }

    std::string Url(const std::string& path) const { return m_server.Url(path); }
    void OpenGate()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_gateOpen = true;
        }
        m_release.notify_all();
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_released = true;
        }
        m_release.notify_all();
    }
    int Answers(const std::string& kind)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // An unknown kind is added with a count of zero.
        return m_answers[kind];
    }
    int Hangs()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_hangs;
    }
    int Gets()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_gets;
    }
    std::map<std::string, std::string> LastParams()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lastParams;
    }

private:
    LoopbackServer m_server;
    std::mutex m_mutex;
    // One condition variable serves both Release and OpenGate; each waiter checks its own flag.
    std::condition_variable m_release;
    bool m_released = false;
    bool m_gateOpen = false;
    int m_hangs = 0;
    int m_gets = 0;
    std::map<std::string, int> m_answers;
    std::map<std::string, std::string> m_lastParams;
};

// The value of the named field of the view's page, read through a snapshot ("<none>" without one).
inline std::string FieldValue(CIEView* view, const std::string& name)
{
    std::string value = "<none>";
    bool done = false;
    view->GetBrowser()->TakeSnapshot(false, [&](bool ok, CPageSnapshot& snapshot, const std::string&) {
        // Set even when the snapshot fails, so the pump below can end.
        done = true;
        if (!ok)
            return;
        for (const CSnapshotElement& e : snapshot.Elements())
            if (e.GetName() == name)
                value = e.GetValue();
    });
    PumpUntil([&] { return done; });
    return value;
}

// The page at url has finished loading in the view.
inline bool WaitLoaded(CIEView* view, const std::string& url)
{
    // The address must match and loading must have finished, since the URL can change before the
    // page is done.
    return PumpUntil([&] { return view->GetBrowser()->GetCurrentUrl() == url && !view->GetBrowser()->IsLoading(); });
}

} // namespace engine_test
