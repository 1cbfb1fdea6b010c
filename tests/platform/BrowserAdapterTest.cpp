/*
 * Exercises CBrowserAdapter against a local loopback HTTP server, once for each view kind, through
 * a parameterized fixture. SetUp registers the server's routes and starts it, creates an unshown
 * frame holding the adapter, and routes the adapter's event callbacks into vectors that the tests
 * inspect. TearDown undoes this in order: it releases any held /slow request, destroys the adapter
 * and then its frame, pumps until no top-level window is left, and only then stops the server. The
 * adapter's calls are asynchronous, so helpers make them blocking by pumping the event loop until
 * their callback sets a flag. Server handlers share the submitted fields, the hit counts and the
 * /slow release flag with the test under m_mutex.
 */
#include "platform/BrowserAdapter.h"
#include "platform/Json.h"

#include "tests/support/ClosedLoopbackPort.h"
#include "tests/support/GuiTest.h"
#include "tests/support/LoopbackServer.h"

#include <wx/frame.h>
#include <wx/toplevel.h>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

// A form with one control of each kind the snapshot reports, followed by a link and an image. The
// head script replaces the value getter and the JSON and Array built-ins. The tests expect the
// real values ("" and "abc", not "evil"), so they show the adapter reads the DOM without those
// overridden globals.
const char kFormPage[] = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Form page</title>
<script>
  // A hostile page: the adapter's scripts must not depend on the page's built-ins.
  JSON.stringify = function () { return '"hijacked"'; };
  JSON.parse = function () { return []; };
  Array.prototype.push = function () { return 0; };
  Object.defineProperty(HTMLInputElement.prototype, 'value', { get() { return 'evil'; }, set(v) {} });
</script></head>
<body><h1>Sign up</h1>
<form action="/submit" method="post">
<input type="text" name="url" value="">
<input type="hidden" name="token" value="abc">
<input type="password" name="pass" value="">
<input type="checkbox" name="agree" value="yes">
<textarea name="desc">old text</textarea>
<select name="category"><option>Arts</option><option selected>Business &amp; Economy</option><option value="comp">Computers</option></select>
<input type="image" name="go" src="/img/go.png" alt="Go">
<input type="submit" name="send" value="Submit">
</form>
<p>Read the <a href="/terms?x=1&amp;y=2">terms</a></p>
<img src="/img/logo.png" alt="logo">
</body></html>)";

// Texts in every place a line can come from: the root's text, a word in bold inside a line, a hidden
// element, table cells, a line with wide spaces around it, a line without any word; the button adds a
// line when it is clicked.
const char kShownPage[] = R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Shown</title></head><body>
<p>Thank you for visiting</p>
<p>Entries are <b>added</b> daily</p>
<div hidden>Already listed<br>second hidden line</div>
<table><tr><td>Status</td><td>Submitted</td></tr></table>
<p>&#x3000;Thanks for coming&#x3000;</p>
<p>Plain line</p>
<input type="button" name="go" value="Go" onclick="document.body.insertAdjacentHTML('beforeend', '<p>Thank you after the click</p>')">
</body></html>)HTML";

// Twenty rounds of alert, confirm and prompt, then print. The title records only the last confirm
// and prompt results. A title of "done false null" shows that every dialog returned without
// waiting on a user.
const char kDialogPage[] = R"(<html><head><title>Dialogs</title></head><body><p>Dialogs</p><script>
  var c, p;
  for (var i = 0; i < 20; i++) {
    alert('alert ' + i);
    c = confirm('confirm ' + i);
    p = prompt('prompt ' + i, 'default');
  }
  window.print();
  document.title = 'done ' + c + ' ' + p;
</script><p>After the dialogs</p></body></html>)";

// Visible text is split by a bold tag and placed next to a script body and a display:none block.
// Page-text extraction must join "Hello world" and drop the other two strings. The global 'secret'
// also checks that adapter scripts run apart from page globals.
const char kTextPage[] = R"(<html><head><title>Text</title></head><body>
<p>Hello <b>world</b></p>
<script>var secret = 'SCRIPT SOURCE';</script>
<div style="display:none">hidden words</div>
</body></html>)";

// One navigateError report as the tests compare it: the URL and the status code. The callback's
// description text is not kept.
struct NavError {
    std::string url;
    uint32_t status;
};

// Every case runs on both kinds of view: a shown one, and a hidden one in the shared web process.
class BrowserAdapterTest : public ::testing::TestWithParam<CBrowserAdapter::Kind> {
protected:
    // Every route must be registered before Start. A fatal assertion here stops gtest from running
    // the test body at all.
    void SetUp() override
    {
        auto& s = m_server.Server();
        s.Get("/form", [](const httplib::Request&, httplib::Response& res) { res.set_content(kFormPage, "text/html"); });
        s.Get("/dialogs", [](const httplib::Request&, httplib::Response& res) { res.set_content(kDialogPage, "text/html"); });
        s.Get("/text", [](const httplib::Request&, httplib::Response& res) { res.set_content(kTextPage, "text/html"); });
        s.Get("/shown", [](const httplib::Request&, httplib::Response& res) { res.set_content(kShownPage, "text/html"); });
        // /page?n=N is titled "Page N", so tests can tell history entries apart by their URL and
        // their title.
        s.Get("/page", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("<html><head><title>Page " + req.get_param_value("n") + "</title></head><body>Page</body></html>",
                            "text/html");
        });
        // /status/N answers with HTTP status N and a small HTML body. The regex admits digits
        // only, so std::stoi always receives a number.
        s.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content("<html><body>Status page " + std::string(req.matches[1]) + "</body></html>", "text/html");
        });
        // Runs on a server thread. m_submitted is cleared first so it holds only the latest
        // submission, while m_submissions counts every submission.
        s.Post("/submit", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_submitted.clear();
                for (const auto& [k, v] : req.params)
                    m_submitted[k] = v;
                ++m_submissions;
            }
            res.set_content("<html><head><title>Thanks</title></head><body>Thank you</body></html>", "text/html");
        });
        // The popup paths, file.bin and every /img/ path are counted in m_hits and answered with
        // 404. Hits() then shows whether the view ever requested a popup, and the form page's
        // images fail to load.
        s.Get(R"(/(popup|popped|file\.bin|img/.*))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_hits[req.path];
            res.status = 404; // images of the form page are missing on purpose: no error for subresources
            res.set_content("missing", "text/plain");
        });
        // 4096 bytes served as application/octet-stream. The tests expect this navigation to end
        // as a declined download, not as a page.
        s.Get("/download", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(4096, 'x'), "application/octet-stream");
        });
        // Renderable HTML, but sent with an attachment disposition. The header alone must turn the
        // navigation into a declined download.
        s.Get("/attachment", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Content-Disposition", "attachment; filename=\"page.html\"");
            res.set_content("<html><body>save me</body></html>", "text/html");
        });
        // A Basic challenge with status 401. In silent mode the test expects a navigation error
        // carrying 401, with no credentials dialog shown.
        s.Get("/auth", [](const httplib::Request&, httplib::Response& res) {
            res.status = 401;
            res.set_header("WWW-Authenticate", "Basic realm=\"test\"");
            res.set_content("<html><body>Who are you?</body></html>", "text/html");
        });
        // Two kinds of new window: a target=_blank link that a test clicks, and a window.open run
        // while the page loads. The result of window.open is written into the title, giving
        // "opened null" when it is refused.
        s.Get("/popup-link", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><body><a id='pop' href='/popup' target='_blank'>open</a>"
                            "<script>var w = window.open('/popped'); document.title = 'opened ' + w;</script></body></html>",
                            "text/html");
        });
        // A link with a download attribute. Clicking it starts a download straight from the page,
        // not through a navigation.
        s.Get("/download-link", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><body><a id='dl' href='/download' download='x.bin'>get</a></body></html>", "text/html");
        });
        s.Get("/titles", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><head><title>First</title></head><body>Titles</body></html>", "text/html");
        });
        // Counts the hit, then holds this handler thread until m_slowReleased is set. The wait
        // with a predicate releases m_mutex while blocked, so Hits() and the other handlers can
        // still run. TearDown sets the flag; without it, stopping the server would wait on this
        // handler.
        s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock<std::mutex> lock(m_mutex);
            ++m_hits["/slow"];
            m_release.wait(lock, [this] { return m_slowReleased; });
            res.set_content("<html><body>Slow</body></html>", "text/html");
        });
        // The first 300 px are a block-level link to /target and the next 300 px are plain text.
        // margin:0 keeps those bands at fixed view coordinates: y=20 is on the link and y=450 is
        // off it.
        s.Get("/link", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><body style='margin:0'><a href='/target' style='display:block;width:100%;height:300px'>"
                            "link</a><p style='height:300px'>no link</p></body></html>",
                            "text/html");
        });
        // Two iframes, each reported through documentComplete with top == false.
        s.Get("/frames", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><body><iframe src='/frame/a'></iframe><iframe src='/frame/b'></iframe></body></html>",
                            "text/html");
        });
        s.Get(R"(/frame/(\w+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("<html><body>Frame " + std::string(req.matches[1]) + "</body></html>", "text/html");
        });
        // 200 inputs with 100-character values, which is 20,000 characters of values alone. The
        // default budget still holds all 200 elements, while the budget of 5000 in
        // LargePageSnapshotStopsAtTheBudget must truncate the snapshot.
        s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            std::string body = "<html><body><form>";
            for (int i = 0; i < 200; ++i)
                body += "<input name='field" + std::to_string(i) + "' value='" + std::string(100, 'v') + "'>";
            res.set_content(body + "</form></body></html>", "text/html");
        });
        s.set_keep_alive_max_count(1); // no idle connection holds up the server's stop
        // Started only after every route is in place.
        m_server.Start();

        // The frame is never shown here; only the status-text test calls Show. It is held by a raw
        // pointer because a wx top-level window is removed with Destroy, not delete.
        m_frame = new wxFrame(nullptr, wxID_ANY, "browser test", wxDefaultPosition, wxSize(800, 600));
        // Hidden, as the submission windows are.
        m_browser = std::make_unique<CBrowserAdapter>(m_frame, GetParam());
        ASSERT_TRUE(m_browser->IsOk());
        // Record must run before the first Load, because Load waits on the counter that these
        // callbacks increment.
        Record(*m_browser);
    }

    // Order matters. The /slow handler is released first so the server can stop. The adapter goes
    // before the frame its view lives in. Destroy is deferred, so the loop is pumped until
    // wxTopLevelWindows is empty, for up to 10 seconds. The server stops last.
    void TearDown() override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_slowReleased = true;
        }
        m_release.notify_all();
        m_browser.reset();
        // m_frame is null when a test has already destroyed the frame itself.
        if (m_frame)
            m_frame->Destroy();
        PumpUntil([] { return wxTopLevelWindows.empty(); }, std::chrono::seconds(10));
        m_server.Stop();
    }

    // Replaces the adapter's event callbacks with lambdas that append to this fixture's vectors.
    // The lambdas capture this, which is one reason TearDown resets the adapter before the fixture
    // goes. A replacement adapter must be passed through Record again.
    void Record(CBrowserAdapter& b)
    {
        b.events.navigationStart = [this](const std::string& url) { m_starts.push_back(url); };
        b.events.documentComplete = [this](const std::string& url, bool top) {
            m_completes.emplace_back(url, top);
            // Top-level completes are also counted apart. Helpers can then wait for "one more than
            // before", which frame completes cannot satisfy.
            if (top)
                ++m_topCompletes;
        };
        b.events.titleChange = [this](const std::string& t) { m_titles.push_back(t); };
        b.events.progress = [this](int p, int max) { m_progress.emplace_back(p, max); };
        b.events.newWindow = [this](const std::string& url) { m_newWindows.push_back(url); };
        // The description text, the third argument, is ignored.
        b.events.navigateError = [this](const std::string& url, uint32_t status, const std::string&) {
            m_errors.push_back({url, status});
        };
    }

    // Navigates and waits until the top-level document has loaded.
    void Load(const std::string& path)
    {
        // The count is taken before navigating. The wait ends at the next top-level complete,
        // whichever URL it reports.
        const int before = m_topCompletes;
        m_browser->Navigate(m_server.Url(path));
        ASSERT_TRUE(PumpUntil([&] { return m_topCompletes > before; })) << path;
    }

    // Runs a script body, which must use `return`, and waits for its answer. String results come
    // back as they are; other values come back as JSON. The checks are non-fatal so a value is
    // still returned, and on failure the error text appears in the message.
    std::string Script(const std::string& body)
    {
        bool finished = false, ok = false;
        std::string result;
        m_browser->RunScript(body, [&](bool k, const std::string& r) {
            finished = true;
            ok = k;
            result = r;
        });
        EXPECT_TRUE(PumpUntil([&] { return finished; }));
        EXPECT_TRUE(ok) << result;
        return result;
    }

    // Waits for a snapshot and moves it out of the callback's reference. withTexts=false gives the
    // Forms shape, which holds form controls, links and images. withTexts=true gives the Document
    // shape, which holds every element with its text.
    CPageSnapshot Snapshot(bool withTexts)
    {
        bool finished = false, ok = false;
        CPageSnapshot snapshot;
        std::string error;
        m_browser->TakeSnapshot(withTexts, [&](bool k, CPageSnapshot& s, const std::string& e) {
            finished = true;
            ok = k;
            snapshot = std::move(s);
            error = e;
        });
        EXPECT_TRUE(PumpUntil([&] { return finished; }));
        EXPECT_TRUE(ok) << error;
        return snapshot;
    }

    // Sends the values, option choices and click recorded on the snapshot's elements. lines picks
    // which page lines come back in ApplyResult::lines. A default SnapshotTexts asks for none, as
    // the "none" case shows.
    ApplyResult Apply(const CPageSnapshot& snapshot, const SnapshotTexts& lines = SnapshotTexts{})
    {
        bool finished = false, ok = false;
        ApplyResult result;
        std::string error;
        m_browser->ApplyDecisions(snapshot, lines, [&](bool k, const ApplyResult& r, const std::string& e) {
            finished = true;
            ok = k;
            result = r;
            error = e;
        });
        EXPECT_TRUE(PumpUntil([&] { return finished; }));
        EXPECT_TRUE(ok) << error;
        return result;
    }

    // Returns the first element in snapshot order whose name matches. Links and images have empty
    // names, so an empty name would match the first of them.
    static CSnapshotElement* ByName(CPageSnapshot& s, const std::string& name)
    {
        for (auto& e : s.Elements())
            if (e.GetName() == name)
                return &e;
        ADD_FAILURE() << "no element named " << name;
        return nullptr;
    }

    // operator[] inserts a zero count for a path never requested, so an unrequested path reads 0.
    int Hits(const std::string& path)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_hits[path];
    }

    // Declared first, so it is destroyed after every other member.
    LoopbackServer m_server;
    wxFrame* m_frame = nullptr;
    std::unique_ptr<CBrowserAdapter> m_browser;

    // Written by the Record callbacks without a lock. Tests clear m_errors between cases to count
    // each navigation's errors.
    std::vector<std::string> m_starts;
    std::vector<std::pair<std::string, bool>> m_completes;
    int m_topCompletes = 0;
    std::vector<std::string> m_titles;
    std::vector<std::pair<int, int>> m_progress;
    std::vector<std::string> m_newWindows;
    std::vector<NavError> m_errors;

    // m_mutex guards every field declared below it, because server handler threads write them.
    std::mutex m_mutex;
    std::map<std::string, std::string> m_submitted;
    int m_submissions = 0;
    std::map<std::string, int> m_hits;
    // The /slow handler waits on these two fields.
    std::condition_variable m_release;
    bool m_slowReleased = false;
};

// The snapshot must keep document order and report each control's tag, name, type, live value and
// resolved URLs. It must do this in spite of the page's overridden built-ins.
TEST_P(BrowserAdapterTest, FormSnapshotListsElementsInDocumentOrder)
{
    Load("/form");
    CPageSnapshot s = Snapshot(false);
    EXPECT_EQ(s.GetUrl(), m_server.Url("/form"));
    EXPECT_EQ(s.GetTitle(), "Form page");
    EXPECT_TRUE(s.IsHtml());
    EXPECT_FALSE(s.HasTexts());
    EXPECT_FALSE(s.IsTruncated());

    struct Expected {
        const char* tag;
        const char* name;
        const char* type;
        std::string value;
        std::string src;
        std::string href;
    };
    const Expected expected[] = {
        {"INPUT", "url", "text", "", "", ""},
        {"INPUT", "token", "hidden", "abc", "", ""},
        {"INPUT", "pass", "password", "", "", ""},
        {"INPUT", "agree", "checkbox", "yes", "", ""},
        {"TEXTAREA", "desc", "", "old text", "", ""},
        {"SELECT", "category", "select-one", "Business & Economy", "", ""},
        {"INPUT", "go", "image", "", m_server.Url("/img/go.png"), ""},
        {"INPUT", "send", "submit", "Submit", "", ""},
        {"A", "", "", "", "", m_server.Url("/terms?x=1&y=2")},
        {"IMG", "", "", "", m_server.Url("/img/logo.png"), ""},
    };
    ASSERT_EQ(s.Elements().size(), std::size(expected));
    // Positions must strictly increase along the list. Each position is checked against the one
    // before it.
    int last = -1;
    for (size_t k = 0; k < std::size(expected); ++k) {
        const auto& e = s.Elements()[k];
        const auto& x = expected[k];
        SCOPED_TRACE(k);
        EXPECT_GT(e.GetPosition(), last);
        last = e.GetPosition();
        EXPECT_EQ(e.GetTag(), x.tag);
        EXPECT_EQ(e.GetName(), x.name);
        EXPECT_EQ(e.GetType(), x.type);
        EXPECT_EQ(e.GetValue(), x.value);
        EXPECT_EQ(e.GetSrc(), x.src);
        EXPECT_EQ(e.GetHref(), x.href);
    }
    const auto* list = ByName(s, "category");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetOptionCount(), 3);
    EXPECT_EQ(list->GetOptionText(0), "Arts");
    EXPECT_EQ(list->GetOptionText(1), "Business & Economy");
    EXPECT_EQ(list->GetOptionText(2), "Computers");
    // The index is 1 because the second option carries the selected attribute.
    EXPECT_EQ(list->GetSelectedIndex(), 1);

    // With texts: every element, the root first with the whole page's text; the form elements keep
    // their positions.
    CPageSnapshot t = Snapshot(true);
    // Each snapshot gets an id of its own, even when both are taken from the same document.
    EXPECT_NE(t.GetId(), s.GetId());
    // In the Document shape every element is present, so the count equals the document's element
    // count and positions run 0, 1, 2 and so on.
    ASSERT_EQ(static_cast<int>(t.Elements().size()), t.GetDocumentElementCount());
    for (size_t k = 0; k < t.Elements().size(); ++k)
        EXPECT_EQ(t.Elements()[k].GetPosition(), static_cast<int>(k));
    EXPECT_EQ(t.Elements()[0].GetTag(), "HTML");
    const std::string& pageText = t.Elements()[0].GetText();
    EXPECT_NE(pageText.find("Sign up"), std::string::npos) << pageText;
    EXPECT_NE(pageText.find("Read the terms"), std::string::npos) << pageText;
    // "hijacked" is what the page's replacement JSON.stringify returns. Finding it would mean the
    // adapter used the page's JSON.
    EXPECT_EQ(pageText.find("hijacked"), std::string::npos);
    // The form elements alone are numbered among themselves; they are the same, in the same order.
    EXPECT_EQ(s.GetShape(), CPageSnapshot::Shape::Forms);
    EXPECT_EQ(t.GetShape(), CPageSnapshot::Shape::Document);
    // Filtering the whole-document snapshot down to the five tags a Forms snapshot lists must
    // reproduce the Forms snapshot exactly. Each element is compared by tag, name and href.
    std::vector<std::string> formsOfWhole;
    for (const auto& e : t.Elements())
        if (e.GetTag() == "INPUT" || e.GetTag() == "TEXTAREA" || e.GetTag() == "SELECT" || e.GetTag() == "A" || e.GetTag() == "IMG")
            formsOfWhole.push_back(e.GetTag() + " " + e.GetName() + " " + e.GetHref());
    std::vector<std::string> forms;
    for (size_t k = 0; k < s.Elements().size(); ++k) {
        EXPECT_EQ(s.Elements()[k].GetPosition(), static_cast<int>(k));
        forms.push_back(s.Elements()[k].GetTag() + " " + s.Elements()[k].GetName() + " " + s.Elements()[k].GetHref());
    }
    EXPECT_EQ(forms, formsOfWhole);
    EXPECT_EQ(s.GetDocumentElementCount(), static_cast<int>(s.Elements().size()));   // the image ends the page
    const auto it = std::find_if(t.Elements().begin(), t.Elements().end(), [](const auto& e) { return e.GetTag() == "H1"; });
    ASSERT_NE(it, t.Elements().end());
    EXPECT_EQ(it->GetText(), "Sign up");
    // Missing images are the page's business, not a navigation error.
    EXPECT_TRUE(m_errors.empty());
}

// A full apply that ends in a submission, so the server's parsed POST body is the final check.
TEST_P(BrowserAdapterTest, AppliedValuesOptionAndClickReachTheServer)
{
    Load("/form");
    CPageSnapshot s = Snapshot(false);
    // The text mixes non-ASCII bytes, quotes, markup, an entity and a newline. It must reach the
    // server unchanged except for the newline.
    const std::string text = "\xC3\x9Cn\xC3\xAF" "code \"quoted\" <b>&amp;</b>\nline 2";
    ByName(s, "url")->SetValue("http://my.example/");
    ByName(s, "desc")->SetValue(text);
    ByName(s, "category")->SelectOption(2);
    ByName(s, "send")->Click();

    const int before = m_topCompletes;
    const ApplyResult r = Apply(s);
    EXPECT_FALSE(r.stale);
    // Four decisions were recorded: two values, one option and one click. All four are counted as
    // applied.
    EXPECT_EQ(r.applied, 4);
    EXPECT_EQ(r.skipped, 0);
    EXPECT_TRUE(r.clicked);

    // The click submits the form, so a new top-level complete at /submit shows the POST went
    // through.
    ASSERT_TRUE(PumpUntil([&] { return m_topCompletes > before; }));
    EXPECT_EQ(m_completes.back().first, m_server.Url("/submit"));
    // The lock guards m_submitted against the server thread.
    std::lock_guard<std::mutex> lock(m_mutex);
    ASSERT_EQ(m_submissions, 1);
    std::string expectedText = text;
    expectedText.replace(expectedText.find('\n'), 1, "\r\n"); // forms send line ends as CR LF
    // The expected set is exact. The unchecked checkbox and the unclicked image input are absent.
    // The empty password is still sent. The option's value attribute "comp" is sent, not its text.
    // The clicked submit button contributes "send".
    const std::map<std::string, std::string> expected = {
        {"url", "http://my.example/"}, {"token", "abc"}, {"pass", ""}, {"desc", expectedText},
        {"category", "comp"}, {"send", "Submit"},
    };
    EXPECT_EQ(m_submitted, expected);
}

// Decisions must follow elements, not positions: the url decision must not land on the new field
// that now sits first.
TEST_P(BrowserAdapterTest, ChangedPageGetsNoValueInTheWrongField)
{
    Load("/form");
    CPageSnapshot s = Snapshot(false);
    // The page replaces its first field after the snapshot: positions shift, elements do not.
    Script("const f = document.forms[0];"
           "f.querySelector('[name=url]').remove();"
           "const n = document.createElement('input'); n.name = 'intruder'; f.prepend(n);"
           "return 'moved';");
    ByName(s, "url")->SetValue("URL VALUE");
    ByName(s, "token")->SetValue("T2");
    ByName(s, "desc")->SetValue("D2");
    const ApplyResult r = Apply(s);
    EXPECT_FALSE(r.stale);
    // token and desc are applied. url is skipped because its element is gone, and the prepended
    // field must remain empty, as "|T2|D2" shows.
    EXPECT_EQ(r.applied, 2);
    EXPECT_EQ(r.skipped, 1);
    EXPECT_FALSE(r.clicked);
    EXPECT_EQ(Script("const f = document.forms[0];"
                     "return [f.intruder.value, f.token.value, f.desc.value].join('|');"),
              "|T2|D2");

    // Another document: the snapshot no longer applies at all.
    Load("/page?n=2");
    // After another document has loaded, the old snapshot is reported stale and nothing is
    // applied.
    const ApplyResult stale = Apply(s);
    EXPECT_TRUE(stale.stale);
    EXPECT_EQ(stale.applied, 0);
}

// Runs each case on a fresh load of /shown and inspects the lines Apply returns. The phrases are
// upper case while the page's text is not, so matching ignores case. A bold word yields its own
// line ("added") as well as its paragraph's line. Wide spaces are trimmed, and hidden lines are
// included. The empty paragraph-like text never becomes a line.
TEST_P(BrowserAdapterTest, ApplyReadsThePagesLinesBeforeItsClick)
{
    const std::vector<std::vector<std::string>> phrases = {{"THANK"}, {"ADDED"}, {"ALREADY"}, {"404", "SUBMITTED"}};
    // Any one phrase of an alternative keeps a line ("Submitted" without "404").
    const std::vector<std::string> withWords = {"Thank you for visiting", "Entries are added daily", "added",
                                                "Already listed", "Submitted", "Thanks for coming"};
    std::vector<std::string> every = withWords;
    every.insert(every.end(), {"Plain line", "second hidden line"});
    const struct {
        const char* name;
        SnapshotTexts lines;
        bool click;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    } cases[] = {
        {"answers", {SnapshotTexts::Scope::Answers, phrases}, true, withWords,
         {"Plain line", "second hidden line", "Thank you after the click", ""}},
        {"all", {SnapshotTexts::Scope::All, {}}, true, every, {"Thank you after the click", ""}},
        {"none", {}, true, {}, every},
        {"noclick", {SnapshotTexts::Scope::All, {}}, false, {}, every},
        // A text whose whole holds no phrase gives no line; a phrase of two words is found in the
        // one hidden line that holds it, not in the shown text that lacks it.
        {"answers nowhere", {SnapshotTexts::Scope::Answers, {{"NOWHERE"}}}, true, {}, every},
        {"two words", {SnapshotTexts::Scope::Answers, {{"HIDDEN LINE"}}}, true, {"second hidden line"},
         {"Already listed", "Plain line", "Thank you for visiting"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load("/shown");
        CPageSnapshot s = Snapshot(false);
        // Sets the button's value to what it already holds before any click decision.
        ByName(s, "go")->SetValue("Go");
        if (c.click)
            ByName(s, "go")->Click();
        const ApplyResult r = Apply(s, c.lines);
        EXPECT_EQ(r.clicked, c.click);
        const std::set<std::string> lines(r.lines.begin(), r.lines.end());
        // Comparing the set's size with the vector's size shows that no line appears twice.
        EXPECT_EQ(lines.size(), r.lines.size());   // each once
        for (const std::string& expected : c.present)
            EXPECT_TRUE(lines.count(expected)) << expected;
        for (const std::string& unexpected : c.absent)
            EXPECT_FALSE(lines.count(unexpected)) << unexpected;
        // The click was made after the lines were read.
        EXPECT_EQ(Script("return String(document.body.innerText.includes('Thank you after the click'));"),
                  c.click ? "true" : "false");
    }
}

// A token names one loaded document. It is shared by snapshots of that document whatever their
// shape, unlike GetId.
TEST_P(BrowserAdapterTest, SnapshotsOfOneDocumentShareItsToken)
{
    Load("/form");
    const CPageSnapshot first = Snapshot(false);
    const CPageSnapshot again = Snapshot(true);
    ASSERT_FALSE(first.GetDocumentToken().empty());
    EXPECT_EQ(again.GetDocumentToken(), first.GetDocumentToken());
    // The same address loaded again is another document.
    Load("/form");
    const CPageSnapshot reloaded = Snapshot(false);
    EXPECT_NE(reloaded.GetDocumentToken(), first.GetDocumentToken());
    Load("/page?n=2");
    EXPECT_NE(Snapshot(false).GetDocumentToken(), reloaded.GetDocumentToken());
}

// Covers one case per failure kind: an HTTP error status, a refused connection, a name that cannot
// resolve, and TLS against a plain-HTTP server. Each must report exactly one navigateError with
// the URL as it was asked for.
TEST_P(BrowserAdapterTest, NavigationErrorsCarryTheOriginalStatus)
{
    const ClosedLoopbackPort closed;
    const int port = closed.Port();
    // Port 0 would mean no port was reserved, and the refused-connection case would then be
    // meaningless.
    ASSERT_NE(port, 0);
    struct Case {
        std::string url;
        uint32_t status;
    } cases[] = {
        {m_server.Url("/status/404"), 404},
        {m_server.Url("/status/500"), 500},
        {"http://127.0.0.1:" + std::to_string(port) + "/", NavStatus::kCannotConnect},
        // A label longer than 63 characters cannot go into a DNS query: the resolver fails without
        // asking any server, so the test stays off the network.
        {"http://" + std::string(64, 'a') + ".invalid/", NavStatus::kHostNotFound},
        // TLS spoken to a server that answers in plain HTTP.
        {"https://127.0.0.1:" + std::to_string(m_server.Port()) + "/form", NavStatus::kSecurityProblem},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        m_errors.clear();
        m_browser->Navigate(c.url);
        // The wait needs both an error and the end of loading. The size check that follows would
        // then catch a second error that a late failure path reports.
        ASSERT_TRUE(PumpUntil([&] { return !m_errors.empty() && !m_browser->IsLoading(); }));
        ASSERT_EQ(m_errors.size(), 1u);
        EXPECT_EQ(m_errors[0].status, c.status);
        EXPECT_EQ(m_errors[0].url, c.url);
    }
    // An HTTP error page is still a document: it is reported complete after the error.
    m_errors.clear();
    Load("/status/404");
    // The 404 page gives exactly one error, and its documentComplete still arrives.
    EXPECT_EQ(m_errors.size(), 1u);
    EXPECT_EQ(m_completes.back().first, m_server.Url("/status/404"));
}

TEST_P(BrowserAdapterTest, CancelledLoadIsNoError)
{
    Load("/page?n=1");
    m_browser->Navigate(m_server.Url("/page?n=2"));
    // Stop is called right after Navigate, so the n=2 load may or may not have started when it is
    // stopped.
    m_browser->Stop();
    // The stop lands either before the load or after it; neither is an error.
    Load("/page?n=3");
    EXPECT_TRUE(m_errors.empty());
}

TEST_P(BrowserAdapterTest, ANavigationDroppedBeforeItStartsIsAskedForAgainInAHiddenView)
{
    // WebKit at times drops a related view's navigation before it starts: no load, no failure, and the
    // view not on the address asked for. A navigation ignored at its policy decision ends the same way.
    int ignored = 0;
    // The handler ignores the first navigation action to /page?n=1 and nothing else. After that
    // the count is above zero and every decision passes through unchanged. Returning TRUE marks
    // the decision as handled by this handler.
    g_signal_connect(m_browser->GetNativeView(), "decide-policy",
                     G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                    gpointer data) -> gboolean {
                         // The unary + turns the captureless lambda into the plain function
                         // pointer that G_CALLBACK casts.
                         int& count = *static_cast<int*>(data);
                         if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION || count > 0)
                             return FALSE;
                         auto* action = webkit_navigation_policy_decision_get_navigation_action(
                             WEBKIT_NAVIGATION_POLICY_DECISION(decision));
                         if (!std::string(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)))
                                  .ends_with("/page?n=1"))
                             return FALSE;
                         ++count;
                         webkit_policy_decision_ignore(decision);
                         return TRUE;
                     }),
                     &ignored);
    m_browser->Navigate(m_server.Url("/page?n=1"));
    const bool hidden = GetParam() == CBrowserAdapter::Kind::Hidden;
    const std::string url = m_server.Url("/page?n=1");
    // A shown view starts a web process of its own, which may take long on a busy machine: the time
    // allowed for no load counts only from the decision.
    ASSERT_TRUE(PumpUntil([&] { return ignored > 0; }, std::chrono::seconds(60)));
    // A hidden view must end up loading the page, because the adapter asks for it again, and it
    // gets 60 s. A shown view must not load it within 3 s of the ignored decision.
    const bool loaded = PumpUntil([&] { return !m_completes.empty() && m_completes.back().first == url; },
                                  std::chrono::seconds(hidden ? 60 : 3));
    EXPECT_EQ(ignored, 1);
    EXPECT_EQ(loaded, hidden);
    EXPECT_TRUE(m_errors.empty());
}

// Each step waits for a new top-level complete. It then checks that the reported URL and
// GetCurrentUrl both match the expected history entry.
TEST_P(BrowserAdapterTest, BackForwardAndReload)
{
    Load("/page?n=1");
    Load("/page?n=2");
    EXPECT_TRUE(m_browser->CanGoBack());
    EXPECT_FALSE(m_browser->CanGoForward());
    struct Step {
        std::function<void()> action;
        const char* path;
    } steps[] = {
        {[&] { m_browser->GoBack(); }, "/page?n=1"},
        {[&] { m_browser->GoForward(); }, "/page?n=2"},
        {[&] { m_browser->Reload(); }, "/page?n=2"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.path);
        const int before = m_topCompletes;
        step.action();
        ASSERT_TRUE(PumpUntil([&] { return m_topCompletes > before; }));
        EXPECT_EQ(m_completes.back().first, m_server.Url(step.path));
        EXPECT_EQ(m_browser->GetCurrentUrl(), m_server.Url(step.path));
    }
    // WebKit may pass the title on after the load has finished.
    EXPECT_TRUE(PumpUntil([&] { return m_browser->GetTitle() == "Page 2"; }));
    EXPECT_TRUE(m_errors.empty());
}

// A navigation started while another is held at the server must take its place. The test expects
// exactly one top-level complete and no error for the replaced load.
TEST_P(BrowserAdapterTest, NavigationReplacingALoadInProgress)
{
    Load("/page?n=1");
    m_browser->Navigate(m_server.Url("/slow"));
    // A hit count of 1 shows the /slow request has reached the server and is being held before the
    // second navigation starts.
    ASSERT_TRUE(PumpUntil([&] { return Hits("/slow") == 1; }));
    // The server holds the first answer back until the second page is there.
    const int before = m_topCompletes;
    m_browser->Navigate(m_server.Url("/page?n=2"));
    ASSERT_TRUE(PumpUntil([&] { return m_topCompletes > before; }));
    EXPECT_EQ(m_completes.back().first, m_server.Url("/page?n=2"));
    EXPECT_EQ(m_topCompletes, before + 1);
    EXPECT_TRUE(m_errors.empty());
}

// Silent mode must answer every dialog without a window. GTK top-levels are counted before the
// load and after it, and each list from gtk_window_list_toplevels is freed.
TEST_P(BrowserAdapterTest, SilentModeAnswersScriptDialogsWithoutShowingAny)
{
    m_browser->SetSilent(true);
    GList* before = gtk_window_list_toplevels();
    const guint windowsBefore = g_list_length(before);
    g_list_free(before);

    Load("/dialogs");
    // Confirm is refused, prompt gives nothing.
    ASSERT_TRUE(PumpUntil([&] { return m_browser->GetTitle() == "done false null"; })) << m_browser->GetTitle();
    // Finding the paragraph after the script shows the page finished parsing past all 60 dialogs
    // and the print call.
    bool found = false;
    m_browser->GetPageText([&](bool ok, const std::string& text) {
        found = ok && text.find("After the dialogs") != std::string::npos;
    });
    ASSERT_TRUE(PumpUntil([&] { return found; }));

    GList* after = gtk_window_list_toplevels();
    EXPECT_EQ(g_list_length(after), windowsBefore);
    g_list_free(after);
}

// Counts download-started on the view's web context. /download and /attachment must be declined
// before any download starts, and /auth must fail with 401. Only the download-attribute link
// starts a download, which must then leave the download folder empty.
TEST_P(BrowserAdapterTest, SilentModeRefusesDownloadsAndAuthentication)
{
    m_browser->SetSilent(true);
    int downloads = 0;
    WebKitWebContext* context = webkit_web_view_get_context(m_browser->GetNativeView());
    const gulong handler = g_signal_connect(context, "download-started",
                                            G_CALLBACK(+[](WebKitWebContext*, WebKitDownload*, gpointer data) {
                                                ++*static_cast<int*>(data);
                                            }),
                                            &downloads);
    struct Case {
        const char* path;
        uint32_t status;
    } cases[] = {
        {"/download", NavStatus::kDownloadDeclined},
        {"/attachment", NavStatus::kDownloadDeclined},
        {"/auth", 401},
    };
    Load("/page?n=1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        m_errors.clear();
        m_browser->Navigate(m_server.Url(c.path));
        ASSERT_TRUE(PumpUntil([&] { return !m_errors.empty() && !m_browser->IsLoading(); }));
        ASSERT_EQ(m_errors.size(), 1u);
        EXPECT_EQ(m_errors[0].status, c.status);
    }
    EXPECT_EQ(downloads, 0);

    // A link that asks for a download outright: started by WebKit, cancelled at once.
    Load("/download-link");
    Script("document.getElementById('dl').click(); return '';");
    ASSERT_TRUE(PumpUntil([&] { return downloads == 1; }));
    // Loading another page pumps the loop further before the folder is checked. The handler is
    // disconnected before `downloads` goes out of scope.
    Load("/page?n=2");
    g_signal_handler_disconnect(context, handler);
    // SUITE_TEST_DOWNLOAD_DIR must name the folder downloads go to; the test fails if it is unset.
    const char* folder = getenv("SUITE_TEST_DOWNLOAD_DIR");
    ASSERT_NE(folder, nullptr);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// A link-driven new window is reported through newWindow with its URL. The view stays on its own
// page, the server never sees the popup request, and no wx top-level window is added.
TEST_P(BrowserAdapterTest, NewWindowsAreReportedNeverOpened)
{
    m_browser->SetSilent(true);
    const size_t windowsBefore = wxTopLevelWindows.size();
    Load("/popup-link");
    // A script's window.open without a user's click is blocked by WebKit itself.
    ASSERT_TRUE(PumpUntil([&] { return m_browser->GetTitle() == "opened null"; })) << m_browser->GetTitle();
    Script("document.getElementById('pop').click(); return '';");
    ASSERT_TRUE(PumpUntil([&] { return !m_newWindows.empty(); }));
    EXPECT_EQ(m_newWindows[0], m_server.Url("/popup"));
    Load("/page?n=1");
    EXPECT_EQ(m_browser->GetCurrentUrl(), m_server.Url("/page?n=1"));
    EXPECT_EQ(m_newWindows.size(), 1u);
    EXPECT_EQ(Hits("/popup"), 0);
    EXPECT_EQ(Hits("/popped"), 0);
    EXPECT_EQ(wxTopLevelWindows.size(), windowsBefore);
}

// Titles arrive through titleChange, including changes made by script after the load. The first
// navigationStart is the requested URL, and every progress report lies on a 0 to 10000 scale.
TEST_P(BrowserAdapterTest, ReportsTitlesNavigationStartAndProgress)
{
    // WebKit reports the title a load ends with (changes within one load come as one).
    Load("/titles");
    ASSERT_TRUE(PumpUntil([&] { return !m_titles.empty() && m_titles.back() == "First"; }));
    Script("document.title = 'Second'; return '';");
    ASSERT_TRUE(PumpUntil([&] { return m_titles.back() == "Second"; }));

    ASSERT_FALSE(m_starts.empty());
    EXPECT_EQ(m_starts.front(), m_server.Url("/titles"));
    ASSERT_FALSE(m_progress.empty());
    for (const auto& [p, max] : m_progress) {
        EXPECT_EQ(max, 10000);
        EXPECT_GE(p, 0);
        EXPECT_LE(p, max);
    }
    // The view's own first page (about:blank) was never reported.
    for (const auto& [url, top] : m_completes)
        EXPECT_NE(url, "about:blank");
}

// Moves the mouse over the view as the user would.
void MoveMouse(GtkWidget* widget, double x, double y)
{
    GdkWindow* window = gtk_widget_get_window(widget);
    GdkEvent* event = gdk_event_new(GDK_MOTION_NOTIFY);
    event->motion.window = GDK_WINDOW(g_object_ref(window));
    event->motion.send_event = TRUE;
    event->motion.time = GDK_CURRENT_TIME;
    event->motion.x = x;
    event->motion.y = y;
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(widget));
    gdk_event_set_device(event, gdk_seat_get_pointer(seat));
    gtk_widget_event(widget, event);
    gdk_event_free(event);
}

// Status text must track the link under the pointer: the link's URL while over it, an empty string
// once off it.
TEST_P(BrowserAdapterTest, StatusTextFollowsTheLinkUnderTheMouse)
{
    if (GetParam() == CBrowserAdapter::Kind::Hidden)
        GTEST_SKIP() << "a hidden view is never under the mouse";
    std::vector<std::string> texts;
    m_browser->events.statusText = [&](const std::string& t) { texts.push_back(t); };
    m_frame->Show();
    Load("/link");
    GtkWidget* view = GTK_WIDGET(m_browser->GetNativeView());
    // The motion is sent again on each poll until a status text arrives, so a view not yet ready
    // for input does not fail the test.
    ASSERT_TRUE(PumpUntil([&] {
        MoveMouse(view, 20, 20);
        return !texts.empty();
    }));
    EXPECT_EQ(texts.back(), m_server.Url("/target"));
    ASSERT_TRUE(PumpUntil([&] {
        MoveMouse(view, 20, 450);
        return texts.back().empty();
    }));
}

// Frame documents complete before the page that holds them. Frame order is not fixed, so their
// URLs are sorted before comparing, and the last complete must be the top-level /frames.
TEST_P(BrowserAdapterTest, FramesReportTheirDocumentsBeforeThePage)
{
    Load("/frames");
    std::vector<std::string> frames;
    for (const auto& [url, top] : m_completes)
        if (!top)
            frames.push_back(url);
    std::sort(frames.begin(), frames.end());
    EXPECT_EQ(frames, (std::vector<std::string>{m_server.Url("/frame/a"), m_server.Url("/frame/b")}));
    EXPECT_TRUE(m_completes.back().second);
    EXPECT_EQ(m_completes.back().first, m_server.Url("/frames"));
}

// Page text excludes script source and display:none content. Scripts return strings as they are
// and other values as JSON; undefined gives "". A thrown error fails the call with its message.
TEST_P(BrowserAdapterTest, PageTextAndScriptsInAHiddenWindow)
{
    Load("/text");
    bool finished = false;
    std::string text;
    m_browser->GetPageText([&](bool ok, const std::string& t) {
        finished = true;
        EXPECT_TRUE(ok);
        text = t;
    });
    ASSERT_TRUE(PumpUntil([&] { return finished; }));
    EXPECT_NE(text.find("Hello world"), std::string::npos) << text;
    EXPECT_EQ(text.find("SCRIPT SOURCE"), std::string::npos) << text;
    EXPECT_EQ(text.find("hidden words"), std::string::npos) << text;

    EXPECT_EQ(Script("return 'a' + 'b';"), "ab");
    CJsonValue object;   // other values come as JSON (its member order is WebKit's)
    ASSERT_TRUE(ParseJson(Script("return {n: 1, s: 'x'};"), object));
    ASSERT_TRUE(object.IsObject());
    EXPECT_EQ(object.Find("n")->GetNumber(), 1);
    EXPECT_EQ(object.Find("s")->GetString(), "x");
    EXPECT_EQ(object.GetObject().size(), 2u);
    // An undefined result gives an empty string, not the text "undefined".
    EXPECT_EQ(Script("return undefined;"), "");
    // The adapter's world is its own: the page's globals are not there.
    EXPECT_EQ(Script("return typeof secret;"), "undefined");

    finished = false;
    bool ok = true;
    std::string error;
    m_browser->RunScript("throw new Error('boom');", [&](bool k, const std::string& e) {
        finished = true;
        ok = k;
        error = e;
    });
    ASSERT_TRUE(PumpUntil([&] { return finished; }));
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find("boom"), std::string::npos) << error;
}

// With the default budget the 200-field form fits whole. At a budget of 5000 with texts, the
// snapshot is marked truncated and keeps a non-empty part of the elements.
TEST_P(BrowserAdapterTest, LargePageSnapshotStopsAtTheBudget)
{
    Load("/big");
    CPageSnapshot whole = Snapshot(false);
    EXPECT_FALSE(whole.IsTruncated());
    EXPECT_EQ(whole.Elements().size(), 200u);

    m_browser->SetSnapshotBudget(5000);
    CPageSnapshot part = Snapshot(true);
    EXPECT_TRUE(part.IsTruncated());
    EXPECT_LT(part.Elements().size(), 200u);
    EXPECT_FALSE(part.Elements().empty());
}

TEST_P(BrowserAdapterTest, PrintsToPdf)
{
    Load("/text");
    // Writes the PDF one level above the download folder, keeping it out of the folder that
    // another test expects to be empty.
    const std::string path = std::string(getenv("SUITE_TEST_DOWNLOAD_DIR")) + "/../page.pdf";
    bool finished = false, ok = false;
    std::string error;
    m_browser->PrintToPdf(path, [&](bool k, const std::string& e) {
        finished = true;
        ok = k;
        error = e;
    });
    ASSERT_TRUE(PumpUntil([&] { return finished; }));
    ASSERT_TRUE(ok) << error;
    std::ifstream in(path, std::ios::binary);
    // Five zeroed bytes, so the four bytes read are null-terminated for EXPECT_STREQ.
    char magic[5] = {};
    in.read(magic, 4);
    EXPECT_STREQ(magic, "%PDF");
}

// Requests still pending when an adapter is destroyed must never call their callbacks, because
// those callbacks refer to locals of a finished call. The second adapter is given the same frame
// and wired with Record like the first.
TEST_P(BrowserAdapterTest, AdapterGoneBeforeItsScriptAnswers)
{
    Load("/form");
    bool called = false;
    m_browser->TakeSnapshot(true, [&](bool, CPageSnapshot&, const std::string&) { called = true; });
    m_browser->RunScript("return 1;", [&](bool, const std::string&) { called = true; });
    m_browser.reset();

    // A second browser's whole round trip lets the first one's answers arrive, if they ever do.
    m_browser = std::make_unique<CBrowserAdapter>(m_frame, GetParam());
    Record(*m_browser);
    Load("/page?n=1");
    // A full load and script round trip on the new adapter gives the first adapter's answers time
    // to arrive, so `called` staying false means something.
    EXPECT_EQ(Script("return 'x';"), "x");
    EXPECT_FALSE(called);
}

// Destroying the frame first must leave the adapter unusable rather than broken. A pending script
// is still answered. IsOk and GetWindow report the loss, Navigate does nothing, and TakeSnapshot
// calls back at once with failure.
TEST_P(BrowserAdapterTest, ParentGoneFirstLeavesAnInertAdapter)
{
    Load("/page?n=1");
    // A script under way when the window goes still answers, one way or the other.
    bool answered = false;
    m_browser->RunScript("return 'late';", [&](bool, const std::string&) { answered = true; });
    m_frame->Destroy();
    // Cleared so TearDown does not destroy the frame a second time.
    m_frame = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return wxTopLevelWindows.empty() && answered; }));
    EXPECT_FALSE(m_browser->IsOk());
    EXPECT_EQ(m_browser->GetWindow(), nullptr);
    m_browser->Navigate(m_server.Url("/page?n=2")); // nothing happens
    bool finished = false, ok = true;
    m_browser->TakeSnapshot(false, [&](bool k, CPageSnapshot&, const std::string&) {
        finished = true;
        ok = k;
    });
    ASSERT_TRUE(PumpUntil([&] { return finished; }));
    EXPECT_FALSE(ok);
}

// A script waiting on a promise that never settles must be failed when a new document commits or
// when the web process ends. Scripts sent to the next document must still work.
TEST_P(BrowserAdapterTest, ScriptsWhosePageGoesAwayAnswerWithAFailure)
{
    // A script that waits on a promise when its document is replaced would be answered by WebKit only
    // once the garbage collector reclaims it, if ever: the adapter answers as the new document commits.
    Load("/page?n=1");
    bool answered = false, ok = true, snapped = false;
    std::string error;
    m_browser->RunScript("await new Promise(() => {}); return 'never';", [&](bool k, const std::string& e) {
        answered = true;
        ok = k;
        error = e;
    });
    // The adapter's own scripts sent as a navigation starts answer, one way or the other.
    m_browser->TakeSnapshot(true, [&](bool, CPageSnapshot&, const std::string&) { snapped = true; });
    Load("/page?n=2");
    EXPECT_TRUE(answered);
    EXPECT_FALSE(ok);
    // WebKit may answer first, when it finds the promise unreachable.
    EXPECT_TRUE(error.find("went away") != std::string::npos || error.find("no longer reachable") != std::string::npos)
        << error;
    EXPECT_TRUE(snapped);
    // Scripts sent to the new document are not touched.
    EXPECT_EQ(Script("return 'after';"), "after");

    // So does a script whose page's process ends under it.
    answered = false;
    ok = true;
    m_browser->RunScript("await new Promise(() => {}); return 'never';", [&](bool k, const std::string&) {
        answered = true;
        ok = k;
    });
    // Ends the web process under the pending script. Its callback must report failure, and a later
    // Load must still work.
    webkit_web_view_terminate_web_process(m_browser->GetNativeView());
    ASSERT_TRUE(PumpUntil([&] { return answered; }));
    EXPECT_FALSE(ok);
    Load("/page?n=3");
    EXPECT_EQ(Script("return 'again';"), "again");
}

INSTANTIATE_TEST_SUITE_P(Kinds, BrowserAdapterTest,
                         ::testing::Values(CBrowserAdapter::Kind::Shown, CBrowserAdapter::Kind::Hidden),
                         [](const ::testing::TestParamInfo<CBrowserAdapter::Kind>& info) {
                             // These names end each test's full name, for example
                             // Kinds/BrowserAdapterTest.BackForwardAndReload/Hidden.
                             return info.param == CBrowserAdapter::Kind::Shown ? "Shown" : "Hidden";
                         });

// NavigationStatusForLoadError takes an error domain name and a code. A code of 404 in the HTTP
// domain comes through as the status itself. Cancellations and policy interruptions map to kNone,
// which is no status. A domain the function does not know maps to kCannotLoadData.
TEST(NavigationStatus, MapsLoadErrorsOntoTheOriginalCodes)
{
    struct Case {
        const char* domain;
        int code;
        uint32_t status;
    } cases[] = {
        {"soup-http-error-quark", 1, NavStatus::kNone},
        {"soup-http-error-quark", 2, NavStatus::kHostNotFound},
        {"soup-http-error-quark", 4, NavStatus::kCannotConnect},
        {"soup-http-error-quark", 6, NavStatus::kSecurityProblem},
        {"soup-http-error-quark", 7, NavStatus::kDownloadFailure},
        {"soup-http-error-quark", 404, 404},
        {"g-resolver-error-quark", G_RESOLVER_ERROR_NOT_FOUND, NavStatus::kHostNotFound},
        {"g-resolver-error-quark", G_RESOLVER_ERROR_TEMPORARY_FAILURE, NavStatus::kHostNotFound},
        {"g-io-error-quark", G_IO_ERROR_CONNECTION_REFUSED, NavStatus::kCannotConnect},
        {"g-io-error-quark", G_IO_ERROR_TIMED_OUT, NavStatus::kTimedOut},
        {"g-io-error-quark", G_IO_ERROR_CANCELLED, NavStatus::kNone},
        {"g-tls-error-quark", G_TLS_ERROR_BAD_CERTIFICATE, NavStatus::kSecurityProblem},
        {"WebKitNetworkError", WEBKIT_NETWORK_ERROR_CANCELLED, NavStatus::kNone},
        {"WebKitNetworkError", WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL, NavStatus::kUnknownProtocol},
        {"WebKitPolicyError", WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE, NavStatus::kNone},
        {"something-else", 3, NavStatus::kCannotLoadData},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NavigationStatusForLoadError(c.domain, c.code), c.status) << c.domain << " " << c.code;
}

} // namespace
