/*
 * Drives HttpGetToBuffer and the other web queries against loopback servers, checking the result
 * code, what is stored and the error text. Before each test the fixture sets short connect and
 * stall limits through SetHttpClientOptions, and afterwards it restores the defaults, so a test's
 * own option changes do not leak. Its Get helper puts a marker past the capacity to catch
 * overruns. RefusedPort and a bare listening socket provide connection failures. The rank tests
 * point the endpoint setting at a loopback server under a temporary configuration home.
 */
#include "core/quillmark/QuillmarkQueries.h"
#include "core/WebQueries.h"
#include "platform/HttpClient.h"
#include "platform/ManualResetEvent.h"
#include "tests/platform/TempDir.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

namespace {

// Byte i of every test body, so that a stored prefix can be checked byte for byte.
char BodyByte(size_t i)
{
    // Cycling through 26 letters makes each byte follow from its offset, so a correctly stored
    // prefix of n bytes equals Body(n); for example, byte 27 is 'b'.
    return static_cast<char>('a' + i % 26);
}

std::string Body(size_t size)
{
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i)
        s[i] = BodyByte(i);
    return s;
}

// Answers path with a chunked body made of chunks of the given sizes, one write per chunk.
void ServeChunks(httplib::Server& server, const std::string& path, std::vector<size_t> sizes)
{
    // In the provider, next indexes the chunk to send and offset counts the bytes already sent, so
    // the content continues across chunks: sizes {400, 600} give bytes 0-399, then 400-999.
    server.Get(path, [sizes](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [sizes, next = size_t{0}, offset = size_t{0}](
                                                           size_t, httplib::DataSink& sink) mutable {
            // Once every size has been sent, done() ends the chunked body.
            if (next == sizes.size()) {
                sink.done();
                return true;
            }
            std::string chunk;
            for (size_t i = 0; i < sizes[next]; ++i)
                chunk += BodyByte(offset + i);
            offset += sizes[next++];
            // Returning the write's result stops the provider once the client has gone.
            return sink.write(chunk.data(), chunk.size());
        });
    });
}

// A loopback port on which nothing listens: bound, never listening, so a connection is refused.
class RefusedPort {
public:
    RefusedPort()
    {
        // The zeroed address asks for port 0, so the system picks a free port, which getsockname
        // reads back. Since listen is never called, connections are refused while the socket holds
        // the port.
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
    }
    // The port stays bound until the object is destroyed at the end of the test.
    ~RefusedPort() { ::close(m_fd); }
    std::string Url(const std::string& path = "/") const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

private:
    int m_fd = -1;
    int m_port = 0;
};

class WebQueriesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A proxy in the environment must not carry loopback requests away.
        ::setenv("no_proxy", "127.0.0.1,localhost", 1);
        HttpClientOptions options;
        options.connectTimeoutMs = 5000;
        // Slower than 100 bytes a second for one second (libcurl's shortest) counts as stalled.
        options.lowSpeedLimitBytes = 100;
        options.lowSpeedTimeSec = 1;
        SetHttpClientOptions(options);
    }
    void TearDown() override { SetHttpClientOptions(HttpClientOptions{}); }

    // The result code, the count of bytes stored, those bytes as text, and the error text after
    // the call.
    struct Fetch {
        int result = 0;
        size_t stored = 0;
        std::string body;
        std::string errorText;
    };

    // HttpGetToBuffer into a buffer of the given capacity; the error text starts as "unset".
    static Fetch Get(const std::string& url, size_t capacity = 32768)
    {
        // The byte past the capacity is set to '#'; the check below fails the test if
        // HttpGetToBuffer wrote beyond the capacity.
        std::vector<char> buffer(capacity + 1, '#');
        // Starting with "unset" shows whether the call wrote the error text at all.
        char errorText[kInternetErrorTextSize] = "unset";
        Fetch f;
        f.result = HttpGetToBuffer(url.c_str(), buffer.data(), capacity, &f.stored, errorText);
        // Only stored bytes are taken, so the body holds no terminator or marker.
        f.body.assign(buffer.data(), f.stored);
        EXPECT_EQ(buffer[capacity], '#') << "wrote past the capacity";
        f.errorText = errorText;
        return f;
    }
};

TEST_F(WebQueriesTest, StoresTheWholeAnswerAndFollowsRedirects)
{
    LoopbackServer other;
    other.Server().Get("/final", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("final page for " + req.get_header_value("User-Agent"), "text/plain");
    });
    other.Start();
    LoopbackServer server;
    server.Server().Get("/page", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("version " + req.version + " agent " + req.get_header_value("User-Agent"), "text/html");
    });
    server.Server().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("no such page", "text/html");
    });
    server.Server().Get("/hop1", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hop2"); });
    server.Server().Get("/hop2", [&other](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(other.Url("/final"), 301);  // another port: the address's own port is used
    });
    server.Server().Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
    server.Server().Get("/echo target", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.target, "text/plain");
    });
    server.Server().Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); });
    server.Start();

    Fetch page = Get(server.Url("/page"));
    EXPECT_EQ(page.result, HTTPGET_OK);
    // The handler echoes what arrived: the request is sent as HTTP/1.0 with a fixed agent string.
    EXPECT_EQ(page.body, "version HTTP/1.0 agent Microsoft Internet Explorer");
    // A success leaves the error text untouched.
    EXPECT_EQ(page.errorText, "unset");

    // An error page is an answer like any other.
    Fetch missing = Get(server.Url("/missing"));
    EXPECT_EQ(missing.result, HTTPGET_OK);
    EXPECT_EQ(missing.body, "no such page");

    Fetch redirected = Get(server.Url("/hop1"));
    EXPECT_EQ(redirected.result, HTTPGET_OK);
    EXPECT_EQ(redirected.body, "final page for Microsoft Internet Explorer");

    Fetch loop = Get(server.Url("/loop"));
    // A redirect to itself ends as a transfer failure with a written error text, not an endless
    // loop.
    EXPECT_EQ(loop.result, HTTPGET_TRANSFER_FAILED);
    EXPECT_NE(loop.errorText, "unset");
    EXPECT_FALSE(loop.errorText.empty());

    // Blanks are sent escaped (as "+" in the query); escapes already present are kept.
    Fetch blanks = Get(server.Url("/echo target?q=info:a b&x=%41"));
    EXPECT_EQ(blanks.result, HTTPGET_OK);
    // The handler echoes the request target: the blank in the path arrives as %20, the one in the
    // query as +, and %41 passes unchanged rather than being escaped again.
    EXPECT_EQ(blanks.body, "/echo%20target?q=info:a+b&x=%41");

    Fetch empty = Get(server.Url("/empty"));
    EXPECT_EQ(empty.result, HTTPGET_OK);
    // An empty body is a success with zero bytes stored.
    EXPECT_EQ(empty.stored, 0u);
}

TEST_F(WebQueriesTest, APieceThatWouldFillTheBufferEndsTheReadingUnstored)
{
    struct Case {
        const char* name;
        std::vector<size_t> chunks;
        size_t expectStored;
    };
    const size_t capacity = 1000;
    // A piece is stored only if the total after it stays below the capacity; a piece that would
    // reach or pass it ends the reading, keeping what came before, and the result is still OK.
    // With capacity 1000 and pieces of 250, three give 750 and the fourth would make 1000, so 750
    // is stored; a last piece of 249 makes 999, which fits.
    const Case cases[] = {
        {"one below the capacity", {250, 250, 250, 249}, 999},
        {"exactly the capacity", {250, 250, 250, 250}, 750},
        {"one above the capacity", {250, 250, 250, 251}, 750},
        {"one piece of the capacity", {1000}, 0},
        {"reached in the middle", {400, 600, 10}, 400},
    };
    LoopbackServer server;
    // Each case gets its own path (/c0, /c1, ...), so one server answers every row.
    for (size_t i = 0; i < std::size(cases); ++i)
        ServeChunks(server.Server(), "/c" + std::to_string(i), cases[i].chunks);
    server.Start();

    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        Fetch f = Get(server.Url("/c" + std::to_string(i)), capacity);
        EXPECT_EQ(f.result, HTTPGET_OK);
        EXPECT_EQ(f.stored, cases[i].expectStored);
        // The stored bytes must be the exact prefix of the body, so no piece was dropped or
        // reordered.
        EXPECT_EQ(f.body, Body(cases[i].expectStored));
    }
}

TEST_F(WebQueriesTest, AHugeAnswerIsCutAtTheBufferAndNotReadToItsEnd)
{
    // 50 MiB is far beyond the 32768-byte buffer, so reading to the end would show in the sent
    // count.
    constexpr size_t kTotal = 50u * 1024 * 1024;
    std::atomic<size_t> sent{0};
    LoopbackServer server;
    server.Server().Get("/big", [&sent](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(kTotal, "application/octet-stream",
                                 [&sent](size_t offset, size_t length, httplib::DataSink& sink) {
                                     // Pieces are at most 64 KiB; sent counts only pieces the
                                     // client accepted, and a failed write stops the provider.
                                     std::string piece(std::min<size_t>(length, 65536), '\0');
                                     for (size_t i = 0; i < piece.size(); ++i)
                                         piece[i] = BodyByte(offset + i);
                                     if (!sink.write(piece.data(), piece.size()))
                                         return false;
                                     sent += piece.size();
                                     return true;
                                 });
    });
    server.Start();

    const size_t capacity = 32768;
    Fetch f = Get(server.Url("/big"), capacity);
    EXPECT_EQ(f.result, HTTPGET_OK);
    // Below the capacity, by the piece rule above: the piece that would fill the buffer is not
    // stored.
    EXPECT_LT(f.stored, capacity);
    EXPECT_GT(f.stored, 0u);
    EXPECT_EQ(f.body, Body(f.stored));
    server.Stop();  // waits for the handler, which ends once the client has gone
    // Less than the total sent shows the client stopped once the buffer was full instead of
    // draining the answer.
    EXPECT_LT(sent.load(), kTotal) << "the client read the whole answer";
}

TEST_F(WebQueriesTest, FailuresGiveTheirResultAndAnErrorText)
{
    RefusedPort refused;
    struct Case {
        std::string url;
        int result;
        const char* textPart;  // a part the error text must contain, or empty
    };
    // A refused connection or an unresolvable host gives a connect failure. Text that is no
    // address, a bare scheme, or a scheme other than http or https gives a request failure, with
    // the text naming the host or scheme where textPart is set.
    const Case cases[] = {
        {refused.Url("/submit"), HTTPGET_CONNECT_FAILED, ""},
        {"http://nonexistent.invalid/page", HTTPGET_CONNECT_FAILED, "nonexistent.invalid"},
        {"this is no address", HTTPGET_REQUEST_FAILED, ""},
        {"http://", HTTPGET_REQUEST_FAILED, ""},
        {"ftp://127.0.0.1/file.txt", HTTPGET_REQUEST_FAILED, "ftp"},
        {"file:///etc/passwd", HTTPGET_REQUEST_FAILED, "file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        Fetch f = Get(c.url);
        EXPECT_EQ(f.result, c.result);
        EXPECT_EQ(f.stored, 0u);
        EXPECT_NE(f.errorText, "unset");
        EXPECT_FALSE(f.errorText.empty());
        // An empty textPart is found at position 0 of any text, so those rows check only that some
        // text was written.
        EXPECT_NE(f.errorText.find(c.textPart), std::string::npos) << f.errorText;
        // The error text carries no blanks at either end.
        EXPECT_NE(f.errorText.front(), ' ');
        EXPECT_NE(f.errorText.back(), ' ');

        char again[kInternetErrorTextSize] = "unset";
        // GetInternetErrorText returns 0 and hands back the same text, so the last failure's text
        // is still there after the fetch.
        EXPECT_EQ(GetInternetErrorText(again), 0);
        EXPECT_EQ(std::string(again), f.errorText);
    }
}

TEST_F(WebQueriesTest, AnHttpsAddressIsFetchedOverTlsOnItsOwnPort)
{
    // A bare listener that records the first byte a client sends: 0x16 opens a TLS handshake, "G" a plain GET.
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Unlike RefusedPort, this socket listens, so the client's connection is accepted and its
    // first byte can be read.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    int firstByte = -1;
    // The peer accepts one connection, records its first byte and closes.
    std::thread peer([&] {
        int conn = ::accept(listener, nullptr, nullptr);
        if (conn < 0)
            return;
        unsigned char c = 0;
        if (::recv(conn, &c, 1, 0) == 1)
            firstByte = c;
        ::close(conn);  // no TLS server here: the handshake fails
    });

    Fetch f = Get("https://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/secure");
    ::shutdown(listener, SHUT_RDWR);  // wakes the peer if the client never came
    // Joining before reading firstByte makes the peer thread's write visible here.
    peer.join();
    ::close(listener);
    EXPECT_EQ(firstByte, 0x16);
    // A failed handshake counts as a connection failure, not a transfer failure.
    EXPECT_EQ(f.result, HTTPGET_CONNECT_FAILED);
    EXPECT_NE(f.errorText, "unset");
}

TEST_F(WebQueriesTest, TheLastErrorTextBelongsToTheCallingThread)
{
    RefusedPort refused;
    Fetch f = Get(refused.Url());
    ASSERT_EQ(f.result, HTTPGET_CONNECT_FAILED);

    std::string seenElsewhere = "untouched";
    // A second thread asks for the last error text; its buffer staying "untouched" shows that the
    // failure recorded on this thread is not visible there.
    std::thread([&] {
        char buffer[kInternetErrorTextSize] = "untouched";
        GetInternetErrorText(buffer);
        seenElsewhere = buffer;
    }).join();
    EXPECT_EQ(seenElsewhere, "untouched");
}

TEST_F(WebQueriesTest, AStalledServerEndsInAnErrorInsteadOfAHang)
{
    // Setting release after both fetches lets the blocked handlers return at once instead of
    // waiting two minutes.
    ManualResetEvent release;
    LoopbackServer server;
    // Sends the headers and a first piece of the body, then nothing until the test lets it go.
    server.Server().Get("/midway", [&release](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [&release](size_t offset, httplib::DataSink& sink) {
            // The first call sends 11 bytes; a later call blocks until released and then returns
            // false to end the answer.
            if (offset == 0)
                return sink.write("first piece", 11);
            release.Wait(std::chrono::minutes(2));
            return false;
        });
    });
    // Reads the request and never answers it.
    server.Server().Get("/silent", [&release](const httplib::Request&, httplib::Response& res) {
        release.Wait(std::chrono::minutes(2));
        res.set_content("too late", "text/plain");
    });
    server.Start();

    // Each fetch must end through the stall limit set in SetUp (below 100 bytes a second for one
    // second), well before the handlers' two-minute wait.
    Fetch midway = Get(server.Url("/midway"));
    Fetch silent = Get(server.Url("/silent"));
    release.Set();

    EXPECT_EQ(midway.result, HTTPGET_TRANSFER_FAILED);
    // The part received before the stall is kept.
    EXPECT_EQ(midway.body, "first piece");
    EXPECT_EQ(midway.errorText, "unset") << "a failed read leaves the error text as it was";
    char text[kInternetErrorTextSize] = "";
    GetInternetErrorText(text);
    EXPECT_STRNE(text, "") << "the thread's last error still tells what happened";

    EXPECT_EQ(silent.result, HTTPGET_TRANSFER_FAILED);
    EXPECT_EQ(silent.stored, 0u);
}

TEST_F(WebQueriesTest, ATrickledAnswerEndsAtTheOverallTimeOut)
{
    // Every fetch has an overall limit unless a caller sets none.
    EXPECT_GT(HttpClientOptions{}.totalTimeoutMs, 0);
    HttpClientOptions options = GetHttpClientOptions();
    options.lowSpeedLimitBytes = 1;  // 20 bytes a second passes the stall check
    options.lowSpeedTimeSec = 60;
    // With 300 ms overall and 2 bytes every 100 ms, only a few bytes can arrive before the limit,
    // far short of 1200.
    options.totalTimeoutMs = 300;
    SetHttpClientOptions(options);

    ManualResetEvent release;
    std::atomic<bool> completed{false};
    LoopbackServer server;
    // The headers at once, then 2 bytes every 100 ms: the whole answer would take a minute.
    constexpr size_t kSize = 1200;
    server.Server().Get("/trickle", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(kSize, "text/plain", [&](size_t offset, size_t, httplib::DataSink& sink) {
            // Each call waits 100 ms unless release is set, which ends the answer at once; offset
            // picks the next 2 bytes of the body.
            if (release.Wait(std::chrono::milliseconds(100)) || !sink.write(Body(kSize).data() + offset, 2))
                return false;
            // completed turns true only if the last two bytes are written, which the overall limit
            // must prevent.
            if (offset + 2 == kSize)
                completed = true;
            return true;
        });
    });
    server.Start();
    Fetch trickled = Get(server.Url("/trickle"));
    // Releasing after the fetch lets the still-running handler return at its next wait.
    release.Set();
    EXPECT_EQ(trickled.result, HTTPGET_TRANSFER_FAILED);
    EXPECT_LT(trickled.stored, kSize);
    EXPECT_FALSE(completed.load());
}

TEST_F(WebQueriesTest, HostAddresses)
{
    struct Case {
        const char* url;
        const char* expect;  // "keep" when the buffer must stay as it was
    };
    const Case cases[] = {
        {"http://127.0.0.1/page", "127.0.0.1"},
        {"http://localhost:8080/x?y=1", "127.0.0.1"},
        {"https://LOCALHOST/", "127.0.0.1"},
        {"not an address", "keep"},
        {"http:///nohost", "keep"},
        {"http://nonexistent.invalid/", "keep"},
        // A host that starts with a digit must be a dotted address; it is never looked up by name.
        {"http://123abc.example/", "keep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Filling the buffer with "keep" shows whether the call touched it; every case returns 0,
        // even a failed lookup.
        char address[35] = "keep";
        EXPECT_EQ(GetHostIPAddress(c.url, address, sizeof address), 0);
        EXPECT_STREQ(address, c.expect);
    }
    // A cut address would name another host: a buffer too small for it stays as it was.
    char small[9] = "keep";
    GetHostIPAddress("http://127.0.0.1/", small, sizeof small);
    EXPECT_STREQ(small, "keep");
    char exact[10] = "keep";
    GetHostIPAddress("http://127.0.0.1/", exact, sizeof exact);
    EXPECT_STREQ(exact, "127.0.0.1");
}

TEST_F(WebQueriesTest, UrlTemplates)
{
    struct Case {
        const char* templ;
        const char* url;
        size_t capacity;
        const char* expect;
    };
    const Case cases[] = {
        {"q?u=%URL%&r=1", "x:/y z", 512, "q?u=x%3A%2Fy%20z&r=1"},
        {"a=%URL%&b=%URL%", "http://s.com", 512, "a=http%3A%2F%2Fs.com&b=%URL%"},
        {"http://dir.example/add?x=%20&y=%", "http://s.com", 512, "http://dir.example/add?x=%20&y=%"},
        {"u=%URL%", "", 512, "u="},
        {"abc%URL%", "http://example.com/", 16, "abchttp%3A%2F%2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ);
        std::vector<char> buffer(c.capacity + 1, '#');
        // The template is copied into the buffer, which ExpandUrlTemplate rewrites in place.
        std::strcpy(buffer.data(), c.templ);
        EXPECT_EQ(ExpandUrlTemplate(buffer.data(), c.capacity, c.url), 1);
        EXPECT_STREQ(buffer.data(), c.expect);
        EXPECT_EQ(buffer[c.capacity], '#');
    }
}

// Luhn validation of digits followed by their check digit.
bool LuhnValid(const std::string& digits)
{
    // Going from the last digit leftwards, every second digit is doubled, with 9 subtracted when
    // the double passes 9; the number is valid when the sum is a multiple of ten. For "18": 8 +
    // 1*2 = 10, valid.
    unsigned sum = 0;
    bool doubled = false;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        unsigned d = static_cast<unsigned>(*it - '0');
        if (doubled)
            d = d * 2 > 9 ? d * 2 - 9 : d * 2;
        sum += d;
        doubled = !doubled;
    }
    return sum % 10 == 0;
}

TEST(PageRankCheckValue, HasItsFormAndDependsOnlyOnTheText)
{
    // A "6", one check digit, then a hash of one to ten digits.
    const std::regex form("6([0-9])([0-9]{1,10})");
    std::vector<std::string> values;
    for (const char* text : {"", "a", "www.example.com", "http://www.example.com/", "www.example.org", "b"}) {
        SCOPED_TRACE(text);
        const std::string value = PageRankCheckValue(text);
        std::smatch m;
        ASSERT_TRUE(std::regex_match(value, m, form)) << value;
        const std::string hash = m[2];
        EXPECT_LE(std::stoull(hash), 0xFFFFFFFFull);
        EXPECT_TRUE(hash == "0" || hash[0] != '0');
        // The hash fits in 32 bits, has no leading zero unless it is 0, and passes the Luhn check
        // with the check digit appended.
        EXPECT_TRUE(LuhnValid(hash + m[1].str())) << value;
        EXPECT_EQ(PageRankCheckValue(text), value);
        values.push_back(value);
    }
    std::sort(values.begin(), values.end());
    // Sorting and unique show that the six texts gave six different values.
    EXPECT_EQ(std::unique(values.begin(), values.end()), values.end()) << "different texts gave the same value";
}

class PageRankTest : public WebQueriesTest {
protected:
    void SetUp() override
    {
        WebQueriesTest::SetUp();
        // The configuration home points at the test's own temporary directory, so endpoint
        // settings start from the default in each test.
        m_configHome = std::make_unique<ScopedConfigHome>(m_dir.Path());
    }
    void TearDown() override
    {
        // Undone before the base TearDown, in reverse order of SetUp.
        m_configHome.reset();
        WebQueriesTest::TearDown();
    }
    TempDir m_dir;
    std::unique_ptr<ScopedConfigHome> m_configHome;
};

TEST_F(PageRankTest, TheEndpointIsASettingWithItsDefault)
{
    EXPECT_EQ(GetPageRankEndpoint(), kDefaultPageRankEndpoint);
    ASSERT_TRUE(SetPageRankEndpoint("http://127.0.0.1:9/rank"));
    // A set endpoint gets a trailing "/"; an empty one brings back the default.
    EXPECT_EQ(GetPageRankEndpoint(), "http://127.0.0.1:9/rank/");
    ASSERT_TRUE(SetPageRankEndpoint(""));
    EXPECT_EQ(GetPageRankEndpoint(), kDefaultPageRankEndpoint);
}

TEST_F(PageRankTest, ReadsTheRankFromTheServiceAnswer)
{
    std::string answer;
    httplib::Params seen;
    std::string seenPath;
    LoopbackServer server;
    server.Server().Get("/tb/search", [&](const httplib::Request& req, httplib::Response& res) {
        seen = req.params;
        seenPath = req.path;
        res.set_content(answer, "text/plain");
    });
    server.Start();
    // The request goes to "search" under the endpoint, as seenPath checks below.
    ASSERT_TRUE(SetPageRankEndpoint(server.Url("/tb/")));

    struct Case {
        const char* answer;
        int rank;
    };
    // The rank is one character: the one after the final ':', or the first character when there is
    // no ':'. A non-digit or nothing there gives 0, and "10" gives 1 because only one character is
    // read.
    const Case cases[] = {
        {"Rank_1:1:7", 7},
        {"Rank_1:1:10", 1},
        {"Rank_1:1:7\n", 7},
        {"no rank in here", 0},
        {"Rank_1:1:x", 0},
        {"5Rank_1", 5},  // no ":" at all: the first character is read
        {"Rank_1:1:", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        answer = c.answer;
        // Starting at -99 shows the rank is written in every case.
        int rank = -99;
        // The result is 0 whenever the fetch succeeds, even when no rank is found.
        EXPECT_EQ(GetPageRank("www.example.com", &rank), 0);
        EXPECT_EQ(rank, c.rank);
    }

    EXPECT_EQ(seenPath, "/tb/search");
    auto param = [&](const char* name) {
        auto it = seen.find(name);
        return it == seen.end() ? std::string("(missing)") : it->second;
    };
    // The query carries fixed client and feature values, "info:" followed by the address, and the
    // check value of that same text.
    EXPECT_EQ(param("client"), "navclient-auto");
    EXPECT_EQ(param("features"), "Rank");
    EXPECT_EQ(param("ch"), PageRankCheckValue("www.example.com"));
    EXPECT_EQ(param("q"), "info:www.example.com");
}

TEST_F(PageRankTest, AFailedFetchOrAnErrorStatusGivesMinusOneAndRankZero)
{
    LoopbackServer server;
    // The status is taken from the path, so one server answers with any status.
    server.Server().Get(R"(/(\d+)/search)", [](const httplib::Request& req, httplib::Response& res) {
        res.status = std::stoi(req.matches[1]);
        res.set_content("Rank_1:1:9", "text/plain");
    });
    server.Start();
    RefusedPort refused;
    struct Case {
        std::string endpoint;
        int result;
    };
    const Case cases[] = {
        {refused.Url("/"), -1},
        {server.Url("/500/"), -1},
        {server.Url("/404/"), -1},
        {server.Url("/204/"), 0},  // an empty answer names no rank
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endpoint);
        ASSERT_TRUE(SetPageRankEndpoint(c.endpoint));
        int rank = 5;
        EXPECT_EQ(GetPageRank("www.example.com", &rank), c.result);
        // The rank is reset from 5 to 0 whether the call failed or found no rank.
        EXPECT_EQ(rank, 0);
    }
}

}  // namespace
