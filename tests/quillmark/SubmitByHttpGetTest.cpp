#include "quillmark/core/AppData.h"
#include "core/Messages.h"
#include "quillmark/core/Records.h"
#include "core/TextUtil.h"
#include "core/WebQueries.h"
#include "quillmark/core/QuillmarkQueries.h"
#include "platform/HttpClient.h"
#include "platform/ManualResetEvent.h"
#include "platform/NotifyTarget.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct RecordFree {
    void operator()(SEARCHENGINE* p) const { std::free(p); }
};
using SiteRecord = std::unique_ptr<SEARCHENGINE, RecordFree>;

SiteRecord NewSite(const std::string& name, const std::string& templ, uint32_t notify)
{
    SiteRecord site(static_cast<SEARCHENGINE*>(std::calloc(1, sizeof(SEARCHENGINE))));
    CopyField(site->szname, name);
    CopyField(site->sztrigger, templ);
    site->nmethod = SUBMIT_HTTPGET;
    site->hnotify = notify;
    CopyField(site->szstate, "stale state");
    CopyField(site->szerrormsg, "stale message");
    return site;
}

// A server that answers with a status line and then header lines without end, one every 50 ms, until
// the client goes or the server is destroyed (an HTTP library always ends the headers it sends).
class EndlessHeaderServer {
public:
    EndlessHeaderServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_listener, 4);
        socklen_t len = sizeof addr;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~EndlessHeaderServer()
    {
        m_stop.Set();
        ::shutdown(m_listener, SHUT_RDWR);  // wakes the accept if no client came
        m_thread.join();
        ::close(m_listener);
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

private:
    void Serve()
    {
        const int conn = ::accept(m_listener, nullptr, nullptr);
        if (conn < 0)
            return;
        char request[4096];
        (void)::recv(conn, request, sizeof request, 0);  // whatever was asked, the answer is the same
        std::string line = "HTTP/1.0 200 OK\r\n";
        for (int i = 0; ::send(conn, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size()); ++i) {
            if (m_stop.Wait(std::chrono::milliseconds(50)))
                break;
            line = "X-Line-" + std::to_string(i) + ": more\r\n";
        }
        ::close(conn);
    }

    int m_listener = -1;
    int m_port = 0;
    ManualResetEvent m_stop;
    std::thread m_thread;
};

// What a window would see when the message arrives: the message and the record as it stood then.
struct Posted {
    uint32_t message;
    intptr_t lParam;
    std::string state;
    std::string errorMessage;
    int runningJobs;
};

class SubmitByHttpGetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("no_proxy", "127.0.0.1,localhost", 1);
        InitStateTexts();
        m_savedUrl = g_appData.m_szurl;
        CopyField(g_appData.m_szurl, "http://www.my-site.com/a b");
        m_target = RegisterNotifyTarget([this](uint32_t message, void* wParam, intptr_t lParam) {
            auto* site = static_cast<SEARCHENGINE*>(wParam);
            int jobs;
            {
                std::lock_guard<std::mutex> lock(g_appData.m_mutexJobs);
                jobs = g_appData.m_nRunningJobs;
            }
            std::lock_guard<std::mutex> lock(m_mutex);
            m_posted[site].push_back({message, lParam, site->szstate, site->szerrormsg, jobs});
        });
    }
    void TearDown() override
    {
        UnregisterNotifyTarget(m_target);
        CopyField(g_appData.m_szurl, m_savedUrl);
    }

    // Submits a site for each address template at once, each on a worker of its own as the dispatcher
    // starts them, and returns the sites once every worker has ended.
    std::vector<SiteRecord> SubmitAll(const std::vector<std::string>& templates)
    {
        std::vector<SiteRecord> sites;
        std::vector<std::thread> workers;
        for (size_t i = 0; i < templates.size(); ++i)
            sites.push_back(NewSite("Site" + std::to_string(i), templates[i], m_target));
        for (auto& site : sites)
            workers.emplace_back(SubmitByHttpGet, site.get());
        for (auto& worker : workers)
            worker.join();
        return sites;
    }

    std::string m_savedUrl;
    uint32_t m_target = 0;
    std::mutex m_mutex;
    std::map<SEARCHENGINE*, std::vector<Posted>> m_posted;
};

TEST_F(SubmitByHttpGetTest, EverySiteEndsWithItsStateAndOneEndMessage)
{
    std::string seenTarget;
    std::mutex seenMutex;
    LoopbackServer server;
    server.Server().Get("/add", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard<std::mutex> lock(seenMutex);
        seenTarget = req.target;
        res.set_content("<html>Thank you</html>", "text/html");
    });
    // Error pages that read like a thank-you page: the status decides, the content is not examined.
    server.Server().Get("/broken", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("<html>Thank you</html>", "text/html");
    });
    server.Server().Get("/gone", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("<html>Thank you</html>", "text/html");
    });
    server.Server().Get("/moved", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(server.Url("/gone"));
    });
    server.Start();

    // A loopback port on which nothing listens.
    int closedFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(closedFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ::getsockname(closedFd, reinterpret_cast<sockaddr*>(&addr), &len);
    const std::string refused = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/add?u=%URL%";

    struct Case {
        std::string templ;
        const char* state;
        const char* message;  // exact message, or null for any non-empty error text
    };
    const std::vector<Case> cases = {
        {server.Url("/add?url=%URL%&lang=en"), "Submit-OK", "Submit-OK"},
        {server.Url("/broken?url=%URL%"), "Submit-Error", "HTTP status 500"},
        {server.Url("/gone?url=%URL%"), "Submit-Error", "HTTP status 404"},
        {server.Url("/moved?url=%URL%"), "Submit-Error", "HTTP status 404"},  // the status after redirects
        {refused, "Submit-Error", nullptr},
        {"gopher://127.0.0.1/%URL%", "Submit-Error", nullptr},
    };

    int jobsBefore;
    {
        std::lock_guard<std::mutex> lock(g_appData.m_mutexJobs);
        jobsBefore = g_appData.m_nRunningJobs;
    }
    std::vector<std::string> templates;
    for (const Case& c : cases)
        templates.push_back(c.templ);
    const std::vector<SiteRecord> sites = SubmitAll(templates);
    ::close(closedFd);

    {
        std::lock_guard<std::mutex> lock(g_appData.m_mutexJobs);
        EXPECT_EQ(g_appData.m_nRunningJobs, jobsBefore);
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].templ);
        SEARCHENGINE* site = sites[i].get();
        EXPECT_STREQ(site->szstate, cases[i].state);
        if (cases[i].message)
            EXPECT_STREQ(site->szerrormsg, cases[i].message);
        else
            EXPECT_STRNE(site->szerrormsg, "");
        const std::vector<Posted>& posted = m_posted[site];
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].message, WM_SUBMIT_STATUS);
        EXPECT_EQ(posted[0].lParam, 1);
        // The record was final when the message went out, and the job still counted itself.
        EXPECT_EQ(posted[0].state, site->szstate);
        EXPECT_EQ(posted[0].errorMessage, site->szerrormsg);
        EXPECT_GT(posted[0].runningJobs, jobsBefore);
    }
    // Failures before any answer keep the client's own text.
    EXPECT_EQ(std::string(sites[4]->szerrormsg).find("HTTP status"), std::string::npos) << sites[4]->szerrormsg;
    EXPECT_NE(std::string(sites[5]->szerrormsg).find("gopher"), std::string::npos) << sites[5]->szerrormsg;
    // The website URL went into the template escaped.
    EXPECT_EQ(seenTarget, "/add?url=http%3A%2F%2Fwww.my-site.com%2Fa%20b&lang=en");
}

TEST_F(SubmitByHttpGetTest, AnAnswerThatDoesNotEndNamesWhatHappened)
{
    // The request's overall limit, shortened from its minute; no stall check gets there first.
    const HttpClientOptions saved = GetHttpClientOptions();
    HttpClientOptions options = saved;
    options.lowSpeedLimitBytes = 1;
    options.lowSpeedTimeSec = 60;
    options.totalTimeoutMs = 1000;
    SetHttpClientOptions(options);

    ManualResetEvent release;
    LoopbackServer server;
    // Status 200 and a length at once, then 2 bytes every 100 ms: the whole page would take a minute.
    constexpr size_t kTrickleSize = 1200;
    server.Server().Get("/trickle", [&release](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(kTrickleSize, "text/html", [&release](size_t, size_t, httplib::DataSink& sink) {
            return !release.Wait(std::chrono::milliseconds(100)) && sink.write("ok", 2);
        });
    });
    // Status 503 and a body that never ends.
    server.Server().Get("/busy", [&release](const httplib::Request&, httplib::Response& res) {
        res.status = 503;
        res.set_chunked_content_provider("text/html", [&release](size_t, httplib::DataSink& sink) {
            return !release.Wait(std::chrono::milliseconds(100)) && sink.write("busy ", 5);
        });
    });
    server.Start();
    EndlessHeaderServer headers;

    const std::string timedOut = "Operation timed out after [0-9]+ milliseconds with [0-9]+ (out of [0-9]+ )?bytes received";
    struct Case {
        std::string templ;
        std::string message;  // the whole message, as a regular expression
    };
    const std::vector<Case> cases = {
        {server.Url("/trickle?url=%URL%"), timedOut},
        {server.Url("/busy?url=%URL%"), "HTTP status 503"},
        {headers.Url("/add?url=%URL%"), timedOut},
    };
    std::vector<std::string> templates;
    for (const Case& c : cases)
        templates.push_back(c.templ);
    const std::vector<SiteRecord> sites = SubmitAll(templates);
    release.Set();
    SetHttpClientOptions(saved);

    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].templ);
        SEARCHENGINE* site = sites[i].get();
        EXPECT_STREQ(site->szstate, "Submit-Error");
        EXPECT_TRUE(std::regex_match(site->szerrormsg, std::regex(cases[i].message))) << site->szerrormsg;
        const std::vector<Posted>& posted = m_posted[site];
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].errorMessage, site->szerrormsg);
    }
}

TEST_F(SubmitByHttpGetTest, ASiteWhoseWindowIsGoneStillGetsItsState)
{
    LoopbackServer server;
    server.Server().Get("/add", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    server.Start();
    const uint32_t gone = RegisterNotifyTarget([](uint32_t, void*, intptr_t) {});
    UnregisterNotifyTarget(gone);
    SiteRecord site = NewSite("Orphan", server.Url("/add?u=%URL%"), gone);
    std::thread(SubmitByHttpGet, site.get()).join();
    EXPECT_STREQ(site->szstate, "Submit-OK");
    EXPECT_TRUE(m_posted.empty());
}

}  // namespace
