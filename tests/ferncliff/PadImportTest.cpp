// Fetching PAD files from a loopback server: real PAD files, error answers, stalls and hostile answers.

#include "ferncliff/PadData.h"
#include "ferncliff/PadImport.h"

#include "core/TextUtil.h"
#include "platform/HttpClient.h"
#include "tests/support/Deflate.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Reads a fixture as raw bytes, so whatever encoding it holds reaches the fetch unchanged. A
// missing file fails the test through EXPECT_TRUE but still returns an empty string.
std::string ReadFixture(const std::string& name)
{
    std::ifstream in(std::string(PAD_FIXTURES) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Holds a handler until the test opens it, so that a stalled answer ends without a long sleep.
class Gate {
public:
    // Called from a server handler thread: it marks the gate entered, wakes any WaitEntered
    // caller, then blocks until Open. Neither flag is ever reset, so after the first entry
    // WaitEntered returns at once, and after Open every later Wait passes straight through.
    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_entered = true;
        m_cv.notify_all();
        m_cv.wait(lock, [this] { return m_open; });
    }
    // Lets a test thread act only once a handler is blocked inside Wait, so a cancel or a
    // destruction lands in the middle of a fetch and not before its request arrives.
    void WaitEntered()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait(lock, [this] { return m_entered; });
    }
    // Both flags are read and written under m_mutex, and the waits recheck them through their
    // predicates, so a notify sent before the other side starts waiting is not lost.
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_cv.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_entered = false;
    bool m_open = false;
};

class PadImportTest : public ::testing::Test {
protected:
    // Each route gives one kind of answer: fixture files, an echo of the request, a redirect,
    // error statuses, a stall, a document of a chosen size, compressed bodies, HTML, half a file
    // and entity declarations. All routes are registered before Start.
    void SetUp() override
    {
        auto& s = m_server.Server();
        s.Get("/pad/(.+)", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(ReadFixture(req.matches[1]), "text/xml");
        });
        // Echoes the request's User-Agent header as the Program_Name, so a test can read the agent
        // the fetch sent from the parsed document.
        s.Get("/agent.xml", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("<r><Program_Name>" + req.get_header_value("User-Agent") + "</Program_Name></r>", "text/xml");
        });
        s.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/pad/dngrep-utf8-empty-email.xml"); });
        s.Get("/missing.xml", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("<r><Program_Name>Not Found</Program_Name></r>", "text/xml");
        });
        s.Get("/broken.xml", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("<r><Program_Name>Internal Server Error</Program_Name></r>", "text/xml");
        });
        // Blocks in the gate until the test or TearDown opens it, so only a timeout, a cancel or
        // the gate opening ends this request.
        s.Get("/stall.xml", [this](const httplib::Request&, httplib::Response& res) {
            m_gate.Wait();
            res.set_content("<r/>", "text/xml");
        });
        s.Get("/sized.xml", [](const httplib::Request& req, httplib::Response& res) {
            // A valid PAD document of exactly the asked size, padded with a comment.
            const size_t size = std::stoul(req.get_param_value("bytes"));
            // For bytes=100 this prefix is 42 bytes and the tail is 7, so 51 'x' characters fill
            // the comment and the body is exactly 100 bytes.
            std::string doc = "<r><Program_Name>Padded</Program_Name><!--";
            const std::string tail = "--></r>";
            doc += std::string(size - doc.size() - tail.size(), 'x') + tail;
            res.set_content(doc, "text/xml");
        });
        // Compressed whatever the request asked for, as some servers do; the content type is one the
        // test server does not compress again.
        s.Get("/encoded/(gzip|deflate)/(.+)", [](const httplib::Request& req, httplib::Response& res) {
            // matches[1] is the encoding and matches[2] the file name. "huge.xml" is built here
            // instead of read: a Program_Name followed by 5u << 20 (5,242,880) spaces.
            const std::string encoding = req.matches[1];
            std::string doc = req.matches[2] == "huge.xml"
                                  ? "<r><Program_Name>Huge</Program_Name>" + std::string(5u << 20, ' ') + "</r>"
                                  : ReadFixture(req.matches[2]);
            // The body is compressed before it is set and Content-Encoding names the method, so
            // the fetch has to decode it itself.
            res.set_content(Deflate(doc, encoding == "gzip" ? 31 : 15), "application/octet-stream");
            res.set_header("Content-Encoding", encoding);
        });
        s.Get("/page.html", [](const httplib::Request&, httplib::Response& res) {
            // Holds a Program_Name element, but it is HTML whose meta and br tags are never
            // closed, so it is not a well-formed XML document.
            res.set_content("<!DOCTYPE html><html><head><meta charset=utf-8><title>Files</title></head>"
                            "<body><p>Download <Program_Name>Tool</Program_Name><br></body></html>",
                            "text/html");
        });
        s.Get("/truncated.xml", [](const httplib::Request&, httplib::Response& res) {
            const std::string doc = ReadFixture("dngrep-utf8-empty-email.xml");
            // Half of a real PAD file with its closing tags missing, so the parse cannot complete.
            res.set_content(doc.substr(0, doc.size() / 2), "text/xml");
        });
        s.Get("/entities.xml", [](const httplib::Request&, httplib::Response& res) {
            // Declares one external entity and one internal entity, and uses both in element text.
            res.set_content("<?xml version=\"1.0\"?><!DOCTYPE XML_DIZ_INFO [<!ENTITY x SYSTEM \"/etc/passwd\">"
                            "<!ENTITY y \"expanded\">]><XML_DIZ_INFO><Company_Name>&x;</Company_Name>"
                            "<Program_Name>&y;</Program_Name></XML_DIZ_INFO>",
                            "text/xml");
        });
        m_server.Start();

        // Fills every text field of the fixture's project with "old".
        for (const PadTextField& f : PadTextFields(m_data))
            CopyField(f.text, f.width, "old");
    }

    void TearDown() override
    {
        // Opens the gate first, so a handler still blocked in Wait returns and Stop can end the
        // server's threads.
        m_gate.Open();
        m_server.Stop();
    }

    // Fetches from the loopback server with the given limits and no cancel token. The tests treat
    // the default limits as a size cap of 1u << 20 bytes.
    PadFetchResult Fetch(const std::string& path, const PadFetchLimits& limits = {})
    {
        return FetchPadFile(m_server.Url(path), limits, nullptr);
    }

    LoopbackServer m_server;
    Gate m_gate;
    CPadData m_data;
};

TEST_F(PadImportTest, RealPadFilesImportTheirElements)
{
    // Each case names a fixture, pairs field accessors with the text each must hold after the
    // import, and gives the start of the keyword list.
    struct Case {
        const char* file;
        std::vector<std::pair<char* (*)(CPadData&), std::string>> fields;
        std::string keywordPrefix;
    };
    // Capture-less lambdas convert to the char* (*)(CPadData&) pointers that Case holds.
    auto company = [](CPadData& d) { return d.m_company; };
    auto website = [](CPadData& d) { return d.m_website; };
    auto email = [](CPadData& d) { return d.m_email; };
    auto title = [](CPadData& d) { return d.m_title; };
    auto categoryClass = [](CPadData& d) { return d.m_Program_Category_Class; };
    auto version = [](CPadData& d) { return d.m_version; };
    auto country = [](CPadData& d) { return d.m_country; };
    auto download2 = [](CPadData& d) { return d.m_download2; };
    auto salephone = [](CPadData& d) { return d.m_salephone; };
    auto lastname = [](CPadData& d) { return d.m_lastname; };
    auto sizeK = [](CPadData& d) { return d.m_size_k; };
    auto description = [](CPadData& d) { return d.m_description; };
    // The expected texts are written as UTF-8 bytes even for the cp1252 fixtures, so the import
    // has to convert those files to UTF-8.
    const Case cases[] = {
        {"ssw-datapro97-pad115-cp1252-declared.xml",
         {{title, "SSW Data PRO! 97"}, {version, "17.90"}, {categoryClass, "old"}, {download2, ""},
          {country, "Australia"}},
         "Access Utilities"},
        {"planetvpn-pad311-https.xml",
         {{categoryClass, "Network & Internet::Other"}, {website, "https://freevpnplanet.com/"}, {salephone, ""},
          {version, "2.10.48.85"}},
         "free vpn, fast vpn"},
        {"dngrep-utf8-empty-email.xml",
         {{email, ""}, {country, "United States"}, {categoryClass, "File System"}, {title, "dnGREP (GREP for Windows)"}},
         "grep, windows"},
        {"digicamcontrol-nodecl-uppercase-containers.xml",
         {{company, "Duka Istvan"}, {version, "1.0.0"}, {country, ""}, {email, ""}},
         "tether, remote"},
        {"emphasize-multilang-utf8.xml",
         {{email, ""}, {country, ""}, {description, "Emphasize is a web based, free & simple time reporting service"}},
         "time management tracking projects"},
        {"jogoverein-german-first-utf8.xml",
         {{company, "G\xC3\xB6ldenitz"}, {lastname, "G\xC3\xB6ldenitz"}, {title, "JoGoVEREIN"}},
         "Vereinsprogramm, Vereinssoftware"},
        {"DERIVED-jogoverein-cp1252.xml",
         {{company, "G\xC3\xB6ldenitz"},
          {title, "JoGoVEREIN \xE2\x80\x9EVerein\xE2\x80\x9C \xE2\x80\x93 \xE2\x82\xAC" "0"}},
         "Vereinsprogramm, Vereinssoftware, Vereinsverwaltung, Kassenf\xC3\xBChrung"},
        {"wiki2xhtml-pad2-empty-company.xml",
         {{company, ""}, {website, ""}, {email, "http://form.granjow.net"}, {sizeK, "2441.41"}},
         "wiki xhtml css"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CPadData data;
        // Every field starts as "old". An expected "" means the import wrote an empty text over
        // it; an expected "old" means the import left that field alone.
        for (const PadTextField& f : PadTextFields(data))
            CopyField(f.text, f.width, "old");
        const PadFetchResult result = Fetch(std::string("/pad/") + c.file);
        ASSERT_EQ(result.status, PadFetchResult::Read) << result.errorText;
        EXPECT_EQ(result.httpStatus, 200);
        // Fetching and applying are separate steps: ApplyPadDocument copies the parsed elements
        // into the project.
        ApplyPadDocument(result.document, data);
        for (const auto& [field, text] : c.fields)
            EXPECT_EQ(std::string(field(data)), text);
        // Only the start of the keyword text is compared.
        EXPECT_EQ(std::string(data.m_keyword).substr(0, c.keywordPrefix.size()), c.keywordPrefix);
        // Whatever bytes a fixture holds, every field must end up as valid UTF-8.
        for (const PadTextField& f : PadTextFields(data))
            EXPECT_TRUE(IsValidUtf8(f.text)) << f.key;
        // m_szurl and m_regnowid must keep "old" after each of these fixtures, so the import does
        // not write them.
        EXPECT_STREQ(data.m_szurl, "old");
        EXPECT_STREQ(data.m_regnowid, "old");
    }
}

TEST_F(PadImportTest, TheFetchSendsItsAgentAndFollowsRedirects)
{
    // The agent route returns the User-Agent header as Program_Name, so this checks the exact
    // agent string the fetch sends.
    PadFetchResult result = Fetch("/agent.xml");
    ASSERT_EQ(result.status, PadFetchResult::Read);
    EXPECT_EQ(result.document[PadElement::Program_Name].text, "vizevuz");

    // /moved redirects to the dngrep fixture. Its Country value shows the redirect was followed
    // and that fixture was read.
    result = Fetch("/moved");
    ASSERT_EQ(result.status, PadFetchResult::Read);
    EXPECT_EQ(result.document[PadElement::Country].text, "United States");
}

TEST_F(PadImportTest, FailedFetchesAndNonPadAnswersImportNothing)
{
    // Each path's expected status and HTTP status. The HTTP status stays 200 for answers rejected
    // for their content or their size.
    const struct {
        std::string path;
        PadFetchResult::Status status;
        long httpStatus;
    } cases[] = {
        {"/missing.xml", PadFetchResult::HttpError, 404},
        {"/broken.xml", PadFetchResult::HttpError, 500},
        {"/page.html", PadFetchResult::NotXml, 200},
        {"/truncated.xml", PadFetchResult::NotXml, 200},
        {"/sized.xml?bytes=" + std::to_string((1u << 20) + 1), PadFetchResult::TooLarge, 200},
    };
    // Every failure carries error text and an empty document, so nothing from a failed fetch can
    // be applied.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const PadFetchResult result = Fetch(c.path);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.httpStatus, c.httpStatus);
        EXPECT_FALSE(result.errorText.empty());
        EXPECT_FALSE(result.document.AnyFound());
    }
}

TEST_F(PadImportTest, EncodedAnswersAreDecodedAndTheSizeCapHoldsForTheDecodedFile)
{
    for (const char* encoding : {"gzip", "deflate"}) {
        SCOPED_TRACE(encoding);
        // A compressed fixture must decode to the same elements as the plain one, including the
        // non-ASCII company name.
        const PadFetchResult read = Fetch(std::string("/encoded/") + encoding + "/jogoverein-german-first-utf8.xml");
        ASSERT_EQ(read.status, PadFetchResult::Read) << read.errorText;
        EXPECT_EQ(read.document[PadElement::Program_Name].text, "JoGoVEREIN");
        EXPECT_EQ(read.document[PadElement::Company_Name].text, "G\xC3\xB6ldenitz");

        // A few kilobytes that decode to 5 MB are not held whole.
        const PadFetchResult huge = Fetch(std::string("/encoded/") + encoding + "/huge.xml");
        // The cap applies to the decoded bytes: a small compressed body that expands past it still
        // ends as TooLarge, with nothing found.
        EXPECT_EQ(huge.status, PadFetchResult::TooLarge);
        EXPECT_FALSE(huge.document.AnyFound());
    }
}

TEST_F(PadImportTest, AnAnswerOfExactlyTheSizeCapIsRead)
{
    // 1u << 20 is 1,048,576 bytes, the default cap. A body of exactly that size is read, while one
    // byte more fails in the failure test.
    const PadFetchResult result = Fetch("/sized.xml?bytes=" + std::to_string(1u << 20));
    ASSERT_EQ(result.status, PadFetchResult::Read) << result.errorText;
    EXPECT_EQ(result.document[PadElement::Program_Name].text, "Padded");

    // With maxBytes set to 100 the boundary moves: 101 bytes fail and 100 bytes are read, so the
    // limit is inclusive.
    PadFetchLimits small;
    small.maxBytes = 100;
    EXPECT_EQ(Fetch("/sized.xml?bytes=101", small).status, PadFetchResult::TooLarge);
    EXPECT_EQ(Fetch("/sized.xml?bytes=100", small).status, PadFetchResult::Read);
}

TEST_F(PadImportTest, EntityDeclarationsAreNotExpanded)
{
    // Entity references stay as literal text: neither the external file nor the internal
    // replacement is pulled into the document.
    const PadFetchResult result = Fetch("/entities.xml");
    ASSERT_EQ(result.status, PadFetchResult::Read) << result.errorText;
    EXPECT_EQ(result.document[PadElement::Company_Name].text, "&x;");
    EXPECT_EQ(result.document[PadElement::Program_Name].text, "&y;");
}

TEST_F(PadImportTest, UnreachableAddressesFailAsNotReached)
{
    // An unresolvable .invalid host, a non-HTTP scheme, an empty string and text that is no URL
    // must all end as NotReached, with error text.
    for (const std::string& url : {std::string("http://pad.example.invalid/pad.xml"), std::string("ftp://127.0.0.1/pad.xml"),
                                  std::string(""), std::string("not an address")}) {
        SCOPED_TRACE(url);
        const PadFetchResult result = FetchPadFile(url, {}, nullptr);
        EXPECT_EQ(result.status, PadFetchResult::NotReached);
        EXPECT_FALSE(result.errorText.empty());
    }
}

TEST_F(PadImportTest, AStalledServerEndsAtTheOverallTimeOut)
{
    PadFetchLimits limits;
    // The stall handler sends nothing while the gate is closed, so only the 300 ms overall limit
    // can end this fetch.
    limits.totalTimeoutMs = 300;
    const PadFetchResult result = Fetch("/stall.xml", limits);
    EXPECT_EQ(result.status, PadFetchResult::TimedOut);
    EXPECT_FALSE(result.errorText.empty());
}

TEST_F(PadImportTest, AStalledFetchIsCancelledFromAnotherThread)
{
    HttpCancelToken token;
    // Waits until the handler is blocked, then cancels, so the cancel hits a fetch already in
    // flight.
    std::thread canceller([&] {
        m_gate.WaitEntered();
        token.Cancel();
    });
    const PadFetchResult result = FetchPadFile(m_server.Url("/stall.xml"), {}, &token);
    // Joined before the check, so the canceller has finished whatever the result.
    canceller.join();
    EXPECT_EQ(result.status, PadFetchResult::Cancelled);
    // A cancelled token ends a later fetch at once.
    EXPECT_EQ(FetchPadFile(m_server.Url("/agent.xml"), {}, &token).status, PadFetchResult::Cancelled);
}

TEST_F(PadImportTest, AJobReportsOnceOrNotAtAllWhenCancelled)
{
    {
        // The callback fills a promise, so the test can block until the job reports. The job is
        // destroyed at the end of this block.
        std::promise<PadFetchResult> done;
        CPadFetchJob job(m_server.Url("/pad/dngrep-utf8-empty-email.xml"), {},
                         [&](PadFetchResult r) { done.set_value(std::move(r)); });
        const PadFetchResult result = done.get_future().get();
        EXPECT_EQ(result.status, PadFetchResult::Read);
        // For the dngrep fixture, General_Email reads back in the Empty state.
        EXPECT_EQ(result.document[PadElement::General_Email].state, PadValue::Empty);
    }
    // Counts callback calls across both cancelled jobs. It is atomic so the count can be read here
    // while the job's thread may write it.
    std::atomic<int> calls{0};
    {
        CPadFetchJob job(m_server.Url("/stall.xml"), {}, [&](PadFetchResult) { ++calls; });
        // Cancels only after the request is blocked in the handler, so it stops a fetch that is in
        // flight.
        m_gate.WaitEntered();
        job.Cancel();
    }  // the destructor waits for the worker
    // Zero calls: a cancelled job does not report at all, not even with a Cancelled result.
    EXPECT_EQ(calls.load(), 0);
    {
        // Destroyed while stalled: the worker is stopped and awaited, not left running.
        CPadFetchJob job(m_server.Url("/stall.xml"), {}, [&](PadFetchResult) { ++calls; });
    }
    EXPECT_EQ(calls.load(), 0);
}

}  // namespace
