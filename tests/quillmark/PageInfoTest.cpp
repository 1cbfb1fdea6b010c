// Reading the website's own page: the values a page gives, and fetching it from loopback servers.

#include "quillmark/core/PageInfo.h"

#include "core/TextUtil.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cstring>

namespace {

// Wraps a head and a body in a minimal HTML document; the body defaults to one paragraph, so cases
// that vary only the head still have a body after it.
std::string Page(const std::string& head, const std::string& body = "<p>text</p>")
{
    return "<!DOCTYPE html><html><head>" + head + "</head><body>" + body + "</body></html>";
}

// Each case runs the HTML through ReadPageValues and then FillPageInfo and checks four fields. The
// short description is filled only where the page has a <title> element, never from an author or
// subject.
TEST(PageValues, TitleAndMetaValuesFillThePageInfo)
{
    // longValue is exactly kMetaContentLimit characters, which the cases expect to be dropped.
    // justShort is one character shorter and is expected to be kept.
    const std::string longValue(kMetaContentLimit, 'x');
    const std::string justShort(kMetaContentLimit - 1, 'y');
    const struct {
        const char* what;
        std::string html;
        const char* title;
        const char* keywords;
        const char* descript;
        const char* shortdescript;
    } cases[] = {
        {"title, keywords and description",
         Page("<title>Shop</title><meta name=\"keywords\" content=\"a, b\"><meta name=\"description\" content=\"All.\">"),
         "Shop", "a, b", "All.", "Shop"},
        {"no title: the author", Page("<meta name=\"Subject\" content=\"Subj\"><meta name=\"AUTHOR\" content=\"Ann\">"),
         "Ann", "", "", ""},
        {"no title, no author: the subject", Page("<meta name=\"subject\" content=\"Subj\">"), "Subj", "", "", ""},
        {"the title wins over the author", Page("<meta name=author content=Ann><title>T</title>"), "T", "", "", "T"},
        {"the first of two keywords", Page("<meta name=keywords content=one><meta name=keywords content=two>"), "",
         "one", "", ""},
        {"a description that mentions keywords fills no keywords",
         Page("<meta name=\"description\" content=\"Our keywords: cheap, fast\">"), "", "", "Our keywords: cheap, fast",
         ""},
        {"a generator whose content names an authoring tool is no author",
         Page("<meta name=\"generator\" content=\"AUTHOR authoring tool\">"), "", "", "", ""},
        {"content quoted in any way", Page("<meta name='keywords' content='single'><meta name=description content=bare>"),
         "", "single", "bare", ""},
        {"an empty content is nothing", Page("<meta name=keywords content=\"\"><meta name=keywords content=later>"), "",
         "later", "", ""},
        {"a content of the limit's length is nothing", Page("<meta name=description content=\"" + longValue + "\">"), "",
         "", "", ""},
        {"white space in the title", Page("<title>\n  Two\n\t words  </title>"), "Two words", "", "", "Two words"},
        {"entities are read", Page("<title>Tom &amp; Jerry</title>"), "Tom & Jerry", "", "", "Tom & Jerry"},
        {"a title in the body counts once", Page("<title>First</title>", "<title>Second</title>"), "First", "", "",
         "First"},
        {"no head at all", "plain text", "", "", "", ""},
    };
    for (const auto& c : cases) {
        // The PAGEINFO is value-initialised for each case, so a field the reader leaves alone
        // stays an empty string that EXPECT_STREQ can compare.
        PAGEINFO info{};
        FillPageInfo(ReadPageValues(c.html), info);
        EXPECT_STREQ(info.sztitle, c.title) << c.what;
        EXPECT_STREQ(info.szkeywords, c.keywords) << c.what;
        EXPECT_STREQ(info.szdescript, c.descript) << c.what;
        EXPECT_STREQ(info.szshortdescript, c.shortdescript) << c.what;
    }
    // A long value below the limit is taken and cut to its field.
    PAGEINFO info{};
    FillPageInfo(ReadPageValues(Page("<meta name=description content=\"" + justShort + "\">")), info);
    // This holds only while kMetaContentLimit - 1 is at least sizeof szdescript - 1; the value
    // then fills the field up to its terminating null.
    EXPECT_EQ(std::strlen(info.szdescript), sizeof info.szdescript - 1);
}

TEST(PageValues, TheCharacterSetBecomesUtf8)
{
    // latin has one non-ASCII byte in its title, so it is not valid UTF-8 as it stands. The cases
    // differ only in where, if anywhere, its character set is declared.
    const std::string latin = "<html><head><title>Caf\xE9</title></head></html>";
    const struct {
        const char* what;
        std::string body;
        const char* contentType;
    } cases[] = {
        {"header", latin, "text/html; charset=ISO-8859-1"},
        {"header with quotes", latin, "text/html; charset=\"windows-1252\""},
        {"meta charset", "<html><head><meta charset=\"windows-1252\"><title>Caf\xE9</title></head></html>", "text/html"},
        {"meta http-equiv",
         "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\"><title>Caf\xE9</title>"
         "</head></html>",
         ""},
        {"undeclared, not UTF-8", latin, "text/html"},
        {"UTF-8", "<title>Caf\xC3\xA9</title>", "text/html; charset=utf-8"},
        {"iconv's sets", "<title>Caf\x8E</title>", "text/html; charset=macintosh"},
    };
    for (const auto& c : cases) {
        // The second argument is the Content-Type header value. An empty one leaves only the meta
        // http-equiv tag to go by, and "text/html" without a charset leaves the body's own
        // declaration or the fallback for undeclared text.
        const std::string text = PageTextToUtf8(c.body, c.contentType);
        EXPECT_TRUE(IsValidUtf8(text)) << c.what;
        EXPECT_EQ(ReadPageValues(text).title, "Caf\xC3\xA9") << c.what;
    }
    // A set nobody knows: the bytes are read as they would be without one.
    EXPECT_EQ(ReadPageValues(PageTextToUtf8(latin, "text/html; charset=x-unknown")).title, "Caf\xC3\xA9");
}

// A loopback server with fixed routes: plain pages, a non-UTF-8 page, an error status, a redirect
// to a non-http scheme, a body past kPageDownloadCap, a deeply nested page, and two streaming
// routes that do not finish on their own.
class PageFetchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& s = server.Server();
        s.Get("/shop", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(Page("<title>Shop</title><meta name=keywords content=\"k1, k2\">"), "text/html");
        });
        s.Get("/latin", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<title>Men\xFC</title>", "text/html; charset=windows-1252");
        });
        s.Get("/gone", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content(Page("<title>Not Found</title>"), "text/html");
        });
        s.Get("/to-app", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("app:run"); });
        s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            // The body exceeds kPageDownloadCap by 1000 bytes of spaces, with a second title
            // placed after that point.
            res.set_content("<title>Big</title>" + std::string(kPageDownloadCap + 1000, ' ') + "<title>x</title>",
                            "text/html");
        });
        s.Get("/deep", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(DeepPage(), "text/html");
        });
        // Two bytes every 50 ms: never slow enough for a low-speed limit, never done.
        s.Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
            // The provider is called with the running byte offset and writes two bytes a call. So
            // offset reaches kTrickleEnd = 800 after 400 calls of 50 ms each, that is 20 s, unless
            // released ends it first.
            res.set_chunked_content_provider("text/html", [this](size_t offset, httplib::DataSink& sink) {
                if (released || offset >= kTrickleEnd) {
                    sink.done();
                    return true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return sink.write("<b", 2);
            });
        });
        s.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/html", [this](size_t offset, httplib::DataSink& sink) {
                // The first call sends the start of the head with its title. Later calls hold the
                // connection open without writing until released is set or the sink stops being
                // writable.
                if (offset == 0) {
                    const std::string start = "<html><head><title>Stalled</title>";
                    return sink.write(start.data(), start.size());
                }
                // Nothing more comes until the test ends.
                while (!released && sink.is_writable())
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                sink.done();
                return true;
            });
        });
        server.Start();
    }
    void TearDown() override
    {
        // released is set before Stop, so the trickle and stall providers leave their loops and
        // end their responses before the server stops.
        released = true;
        server.Stop();
    }

    PageFetchResult Fetch(const std::string& url, PageValues& values)
    {
        // No cancel token and no progress callback. The time limit is left at its default; the
        // trickle test passes one explicitly as a fifth argument.
        return FetchPageValues(url, nullptr, {}, values);
    }

    // A page whose title and keywords follow 40,000 nested elements.
    static std::string DeepPage()
    {
        std::string page = "<html><head><title>Deep</title></head><body>";
        // The 40,000 opening div tags are never closed, and the keywords meta follows them inside
        // the body.
        for (int i = 0; i < 40000; ++i)
            page += "<div>";
        return page + "<meta name=keywords content=\"k1, k2\">";
    }
    // The trickle ends after 20 s (a fetch without a time limit then reads it whole), or at the end of
    // the test.
    static constexpr size_t kTrickleEnd = 2 * 20 * 20;

    LoopbackServer server;
    // Atomic because TearDown writes it on the test thread while the providers read it on server
    // threads.
    std::atomic<bool> released{false};
};

TEST_F(PageFetchTest, PagesAnswersAndFailures)
{
    PageValues values;
    ASSERT_EQ(Fetch(server.Url("/shop"), values), PageFetchResult::Done);
    EXPECT_EQ(values.title, "Shop");
    EXPECT_EQ(values.keywords, "k1, k2");

    ASSERT_EQ(Fetch(server.Url("/latin"), values), PageFetchResult::Done);
    // The header's windows-1252 set is applied, so the byte after "Men" arrives as a two-byte
    // UTF-8 sequence.
    EXPECT_EQ(values.title, "Men\xC3\xBC");

    // A page longer than the cap is read from its start.
    ASSERT_EQ(Fetch(server.Url("/big"), values), PageFetchResult::Done);
    EXPECT_EQ(values.title, "Big");

    // 40,000 nested elements are read in bounded time and memory, and what follows them too.
    ASSERT_EQ(Fetch(server.Url("/deep"), values), PageFetchResult::Done);
    EXPECT_EQ(values.title, "Deep");
    EXPECT_EQ(values.keywords, "k1, k2");

    // Without a scheme the address is an http one.
    const std::string bare = server.Url("/shop").substr(std::strlen("http://"));
    ASSERT_EQ(Fetch(bare, values), PageFetchResult::Done);
    EXPECT_EQ(values.title, "Shop");

    LoopbackServer closed;
    closed.Start();
    const std::string closedUrl = closed.Url("/");
    closed.Stop();  // nothing listens on its port any more
    // The list mixes an error status, a refused connection, a redirect to another scheme, non-http
    // schemes and a host in the reserved .invalid domain. Each must fail and leave the title
    // empty.
    for (const std::string& url : {server.Url("/gone"), closedUrl, server.Url("/to-app"), std::string("app:run"),
                                   std::string("javascript:alert(1)"), std::string("file:///etc/passwd"),
                                   std::string("http://shop.invalid/")}) {
        PageValues failed;
        EXPECT_EQ(Fetch(url, failed), PageFetchResult::Failed) << url;
        EXPECT_EQ(failed.title, "") << url;
    }
}

TEST_F(PageFetchTest, AStalledTransferEndsWhenCancelled)
{
    HttpCancelToken token;
    std::mutex mutex;
    std::condition_variable arrived;
    size_t seen = 0;
    // Another thread cancels once the start of the page is in and the server has gone silent.
    std::thread canceller([&] {
        std::unique_lock<std::mutex> lock(mutex);
        arrived.wait(lock, [&] { return seen > 0; });
        lock.unlock();
        token.Cancel();
    });
    PageValues values;
    // The progress callback stores the byte count under the mutex and wakes the canceller.
    const PageFetchResult result = FetchPageValues(server.Url("/stall"), &token, [&](size_t received) {
        std::lock_guard<std::mutex> lock(mutex);
        seen = received;
        arrived.notify_all();
    }, values);
    canceller.join();
    EXPECT_EQ(result, PageFetchResult::Cancelled);
    EXPECT_GT(seen, 0u);
    // No values are read from the partial page, even though its title had already arrived.
    EXPECT_EQ(values.title, "");
}

TEST_F(PageFetchTest, ATricklingServerEndsAtTheTimeLimit)
{
    PageValues values;
    size_t received = 0;
    // 500 ms is far shorter than the 20 s the trickle takes, so the fetch fails with some, but not
    // all, of the 800 bytes received.
    EXPECT_EQ(FetchPageValues(server.Url("/trickle"), nullptr, [&](size_t n) { received = n; }, values, 500),
              PageFetchResult::Failed);
    EXPECT_GT(received, 0u);
    EXPECT_LT(received, kTrickleEnd);
    EXPECT_EQ(values.title, "");
}

TEST_F(PageFetchTest, ACancelAfterTheLastPieceStopsBeforeTheValuesAreRead)
{
    const size_t size = DeepPage().size();
    HttpCancelToken token;
    PageValues values;
    // The callback cancels when the byte count equals the whole page's size, that is, after the
    // last piece. The result must still be Cancelled, with no title read.
    const PageFetchResult result = FetchPageValues(server.Url("/deep"), &token, [&](size_t received) {
        if (received == size)
            token.Cancel();
    }, values);
    EXPECT_EQ(result, PageFetchResult::Cancelled);
    EXPECT_EQ(values.title, "");
}

// The worker is held inside its progress call while the job is cancelled and destroyed: both return
// without waiting for it, and once let go the worker sees the cancel, ends its stalled transfer and
// calls nothing more.
TEST_F(PageFetchTest, AJobIsCancelledWithoutWaitingForItsWorker)
{
    struct Outcome {
        int progressCalls = 0;
        bool heldUntilLetGo = false;
        bool doneCalled = false;
    };
    // Shared by the test and the job's callbacks; it goes when the worker has let go of them.
    struct Probe {
        std::mutex mutex;
        std::condition_variable changed;
        Outcome outcome;
        bool letGo = false;
        std::promise<Outcome> ended;
        // The destructor copies the outcome into the promise, so the test sees what the callbacks
        // did once the last owner lets go.
        ~Probe() { ended.set_value(outcome); }
    };
    // The test and both callbacks share ownership of the probe. ended becomes ready only when the
    // last shared_ptr is released.
    auto probe = std::make_shared<Probe>();
    std::future<Outcome> ended = probe->ended.get_future();
    auto job = std::make_unique<CPageReadJob>(
        server.Url("/stall"), kPageReadTimeLimitMs,
        [probe](size_t) {
            std::unique_lock<std::mutex> lock(probe->mutex);
            // Only the first progress call notifies and blocks; later calls return at once. So
            // progressCalls also counts any calls the worker made after being let go.
            if (++probe->outcome.progressCalls > 1)
                return;
            probe->changed.notify_all();
            // Generous: only a cancel that waited for this worker would keep it here that long.
            probe->outcome.heldUntilLetGo =
                probe->changed.wait_for(lock, std::chrono::seconds(60), [&] { return probe->letGo; });
        },
        [probe](PageFetchResult, PageValues) {
            std::lock_guard<std::mutex> lock(probe->mutex);
            probe->outcome.doneCalled = true;
        });
    {
        // The test waits until the worker is inside its first progress call and held there.
        std::unique_lock<std::mutex> lock(probe->mutex);
        ASSERT_TRUE(probe->changed.wait_for(lock, std::chrono::seconds(60),
                                            [&] { return probe->outcome.progressCalls > 0; }));
    }
    // The worker is still blocked in the callback here. If destruction waited for it, this line
    // would not return until that 60 s wait ran out, and heldUntilLetGo would be false.
    job.reset();
    {
        std::lock_guard<std::mutex> lock(probe->mutex);
        probe->letGo = true;
        probe->changed.notify_all();
    }
    // After this, the job's callbacks are the only owners of the probe, so ended becomes ready
    // once the worker releases them.
    probe.reset();
    // The server stays silent until the test ends: only the cancel can end the worker before that.
    ASSERT_EQ(ended.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    const Outcome outcome = ended.get();
    EXPECT_TRUE(outcome.heldUntilLetGo);
    EXPECT_EQ(outcome.progressCalls, 1);
    // After the cancel, the worker never reports a result.
    EXPECT_FALSE(outcome.doneCalled);
}

}  // namespace
