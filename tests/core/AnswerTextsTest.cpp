// Element texts are read only where they can matter: the walks that leave texts out must decide exactly
// as walks that read every element's text. Checked on the classifier's words, on real pages in the
// browser (every element whose full text decides is still read, with the same text), and on whole
// hidden submissions compared with submissions that read every text.

#include "EngineTestSupport.h"

#include "core/quillmark/AnswerClassifier.h"
#include "core/ChildThread.h"
#include "core/IEView.h"
#include "core/quillmark/QuillmarkSite.h"
#include "platform/BrowserAdapter.h"
#include "platform/PageSnapshot.h"

#include <wx/frame.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

using namespace engine_test;
using namespace std::chrono_literals;

namespace {

bool Decides(const std::string& text, const SEARCHENGINE* site)
{
    if (Utf8CharCount(text) <= 1)
        return false;
    const int answer = ClassifyAnswer(text.c_str(), site);
    return answer == ANSWER_SUCCESS || answer == ANSWER_ALREADY || answer == ANSWER_ERRORPAGE;
}

bool HoldsPhrase(const std::string& text, const std::vector<std::vector<std::string>>& phrases)
{
    const std::string upper = UpperAscii(text);
    for (const auto& alternative : phrases) {
        bool all = true;
        for (const auto& phrase : alternative)
            all = all && upper.find(phrase) != std::string::npos;
        if (all)
            return true;
    }
    return false;
}

SiteRecord SiteWithWords(const char* success, const char* already)
{
    SiteRecord site = MakeSite("Words", "", SUBMIT_ANYBUTTON);
    CopyField(site->szsuccess, success);
    CopyField(site->szalready, already);
    return site;
}

TEST(AnswerPhrases, HoldExactlyTheTextsTheClassifierDecidesOn)
{
    const std::vector<std::string> pieces = {
        "", " ", "x", "thank", "Thanks", "THANK YOU FOR", "than", "k", "already", "Already submited", "alread",
        "successful", "succes", "submitted", "submited", "404", "4O4", "not found", "Not Found", "notfound",
        " runtime error ", "runtime error", "merci", "MERCI", "d\xC3\xA9j\xC3\xA0 vu", "D\xC3\xA9J\xC3\xA0 VU",
        "D\xC3\x89J\xC3\x80 VU",
    };
    const SiteRecord sites[] = {
        SiteWithWords("", ""),
        SiteWithWords("Merci", "d\xC3\xA9j\xC3\xA0 vu"),
        SiteWithWords(" ", ""),
    };
    for (const SiteRecord& site : sites) {
        std::vector<std::vector<std::string>> phrases;
        ASSERT_TRUE(QuillmarkAnswerPhrases(site.get(), phrases));
        for (const auto& a : pieces)
            for (const auto& b : pieces)
                for (const auto& c : pieces) {
                    const std::string text = a + b + c;
                    if (Utf8CharCount(text) > 1) {
                        ASSERT_EQ(HoldsPhrase(text, phrases), Decides(text, site.get()))
                            << "[" << text << "] site word [" << site->szsuccess << "]";
                    }
                }
    }

    // Words the page cannot match byte for byte as the classifier does: every text is read then.
    std::vector<std::vector<std::string>> phrases;
    EXPECT_FALSE(QuillmarkAnswerPhrases(SiteWithWords("caf\xE9", "").get(), phrases));
    EXPECT_FALSE(QuillmarkAnswerPhrases(SiteWithWords("", "a\xEF\xBF\xBD").get(), phrases));
}

// Pages whose texts the filter must not lose. The button "go" marks where a trigger would fire.
const std::map<std::string, std::string>& TrickyPages()
{
    static const std::map<std::string, std::string> pages = {
        {"hidden", "<p>Received.</p><div style='display:none'>Thank you for your submission</div>"},
        {"hiddenattr", "<p>Received.</p><div hidden>Your site is already listed</div>"},
        {"split", "<p>Th<b>an</b>k you</p><p>Al<span style='display:none'>xx</span>ready</p>"},
        {"uppercase", "<p style='text-transform:uppercase'>\xC5\xBFubmitted</p>"
                      "<p style='text-transform:lowercase'>THAN\xE2\x84\xAA</p>"},
        {"script", "<p>Received.</p><script>var note = 'already listed';</script>"},
        {"style", "<style>.successful { color: red }</style><p>Received.</p>"},
        {"errorpage", "<h1>Error 404</h1><p>Page <i>Not</i> Found</p>"},
        {"errorhidden", "<p>404</p><div style='display:none'>Not Found</div>"},
        {"nbsp", "<p>Not&nbsp;Found 404</p><p>sub&nbsp;mitted</p>"},
        {"breaks", "<p>run<br>time error</p><table><tr><td>ALREADY</td><td>x</td></tr></table>"},
        {"visibility", "<p>Tha<span style='visibility:hidden'>xyz</span>nk you</p>"},
        {"details", "<details><summary>More</summary>Thank you</details>"},
        {"controls", "<textarea>thank you</textarea><input value='already'><select><option>Successful</option></select>"
                     "<button>Submitted</button>"},
        {"svg", "<svg width=100 height=40><text x=0 y=20>Thanks</text><foreignObject width=100 height=20>"
                "<p>already</p></foreignObject></svg>"},
        {"shadow", "<div id=host>light</div><script>document.getElementById('host').attachShadow({mode:'open'})"
                   ".innerHTML = '<p>Thank you</p>';</script>"},
        {"contentvisibility", "<div style='content-visibility:hidden'><p>already</p></div>"},
        {"generated", "<style>#g::before { content: 'Thank you' }</style><p id=g>x</p>"},
        {"sitewords", "<p>Re\xC3\xA7u</p><div style='display:none'>MERCI beaucoup</div><p>d\xC3\xA9j\xC3\xA0 vu</p>"},
        {"nothing", "<h1>Received</h1><p>We will look at your site.</p><ul><li>One</li><li>Two</li></ul>"},
        {"afterbutton", "<p>Thanks for coming</p><form><input name=url><input type=submit id=go value=Go></form>"
                        "<p style='text-transform:uppercase'>\xC5\xBFuccessful</p><div hidden>already</div>"},
    };
    return pages;
}

class AnswerTextsBrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const auto& [name, body] : TrickyPages()) {
            // Links at the start, in the middle and at the end: places where a trigger could fire.
            const std::string page = Page("Page " + name, "<a href='#1'>one</a>" + body + "<a href='#2'>two</a>");
            m_server.Server().Get("/" + name, [page](const httplib::Request&, httplib::Response& res) {
                res.set_content(page, "text/html; charset=utf-8");
            });
        }
        m_server.Server().set_keep_alive_max_count(1);
        m_server.Start();
        m_frame = new wxFrame(nullptr, wxID_ANY, "texts");
        m_browser = std::make_unique<CBrowserAdapter>(m_frame);
        m_browser->events.documentComplete = [this](const std::string&, bool top) { m_loads += top ? 1 : 0; };
    }
    void TearDown() override
    {
        m_browser.reset();
        m_frame->Destroy();
        PumpUntil([] { return wxTopLevelWindows.empty(); }, 10s);
        m_server.Stop();
    }

    CPageSnapshot Snapshot(const SnapshotTexts& texts)
    {
        bool done = false;
        CPageSnapshot out;
        m_browser->TakeSnapshot(texts, [&](bool ok, CPageSnapshot& s, const std::string& error) {
            EXPECT_TRUE(ok) << error;
            out = std::move(s);
            done = true;
        });
        EXPECT_TRUE(PumpUntil([&] { return done; }));
        return out;
    }

    CPageTexts Texts(const CPageSnapshot& snapshot, int after, const SnapshotTexts& texts)
    {
        bool done = false;
        CPageTexts out;
        m_browser->ReadTexts(snapshot, after, texts, [&](bool ok, CPageTexts& t, const std::string& error) {
            EXPECT_TRUE(ok) << error;
            out = std::move(t);
            done = true;
        });
        EXPECT_TRUE(PumpUntil([&] { return done; }));
        return out;
    }

    LoopbackServer m_server;
    wxFrame* m_frame = nullptr;
    std::unique_ptr<CBrowserAdapter> m_browser;
    int m_loads = 0;
};

// Every element of the full snapshot after `after` whose text decides is read in `filtered`, with the
// same text.
void ExpectDecidingTextsKept(const CPageSnapshot& full, const CPageSnapshot& filtered, int after,
                             const SEARCHENGINE* site, int& deciding)
{
    for (const CSnapshotElement& e : full.Elements()) {
        if (e.GetPosition() <= after || !Decides(e.GetText(), site))
            continue;
        ++deciding;
        SCOPED_TRACE(e.GetTag() + " at " + std::to_string(e.GetPosition()) + ": " + e.GetText());
        ASSERT_TRUE(filtered.TextKnownAt(e.GetPosition()));
        const CSnapshotElement* same = nullptr;
        for (const CSnapshotElement& f : filtered.Elements())
            if (f.GetPosition() == e.GetPosition())
                same = &f;
        ASSERT_NE(same, nullptr);
        ASSERT_TRUE(same->HasText());
        EXPECT_EQ(same->GetText(), e.GetText());
    }
}

TEST_F(AnswerTextsBrowserTest, EveryTextThatDecidesIsRead)
{
    SiteRecord site = SiteWithWords("merci", "D\xC3\xA9J\xC3\xA0 VU");
    SnapshotTexts answers;
    ASSERT_TRUE(QuillmarkAnswerPhrases(site.get(), answers.phrases));
    answers.scope = SnapshotTexts::Scope::Answers;
    int deciding = 0;
    for (const auto& [name, body] : TrickyPages()) {
        SCOPED_TRACE(name);
        const int before = m_loads;
        m_browser->Navigate(m_server.Url("/" + name));
        ASSERT_TRUE(PumpUntil([&] { return m_loads > before; }));
        const CPageSnapshot full = Snapshot(SnapshotTexts{SnapshotTexts::Scope::All, {}});
        ASSERT_FALSE(full.Elements().empty());
        const bool rootDecides = Decides(full.Elements()[0].GetText(), site.get());
        deciding += rootDecides ? 1 : 0;

        // The answer page: the root first; when it decides, the walk ends there and nothing else is read.
        const CPageSnapshot filtered = Snapshot(answers);
        ASSERT_TRUE(filtered.TextKnownAt(0));
        ASSERT_TRUE(filtered.Elements()[0].HasText());
        EXPECT_EQ(filtered.Elements()[0].GetText(), full.Elements()[0].GetText());
        if (filtered.GetShape() == CPageSnapshot::Shape::Document) {
            ExpectDecidingTextsKept(full, filtered, 0, site.get(), deciding);
        } else if (!rootDecides) {
            // The root alone, or with the form elements: no other text may decide.
            EXPECT_EQ(filtered.GetShape(), CPageSnapshot::Shape::Forms);
            for (const CSnapshotElement& e : full.Elements())
                EXPECT_TRUE(e.GetPosition() == 0 || !Decides(e.GetText(), site.get())) << e.GetTag() << ": " << e.GetText();
        }

        // A trigger fired at one of the form elements: the texts after it, read by the text script.
        const CPageSnapshot forms = Snapshot(SnapshotTexts{});
        ASSERT_EQ(forms.GetShape(), CPageSnapshot::Shape::Forms);
        ASSERT_FALSE(forms.Elements().empty());
        for (size_t k = 0; k < forms.Elements().size(); ++k) {
            CPageSnapshot later = forms;
            ASSERT_TRUE(later.MergeTexts(Texts(forms, forms.Elements()[k].GetPosition(), answers)));
            const int after = later.Elements()[k].GetPosition();
            EXPECT_EQ(full.Elements()[static_cast<size_t>(after)].GetTag(), forms.Elements()[k].GetTag());
            ExpectDecidingTextsKept(full, later, after, site.get(), deciding);
        }
    }
    // The table holds pages whose texts decide, not only ones that say nothing.
    EXPECT_GT(deciding, 30);
}

TEST_F(AnswerTextsBrowserTest, PagesThatSayNothingNeedOnlyTheRootsText)
{
    std::vector<std::vector<std::string>> phrases;
    ASSERT_TRUE(QuillmarkAnswerPhrases(nullptr, phrases));
    SnapshotTexts answers{SnapshotTexts::Scope::Answers, phrases};
    const int before = m_loads;
    m_browser->Navigate(m_server.Url("/nothing"));
    ASSERT_TRUE(PumpUntil([&] { return m_loads > before; }));
    const CPageSnapshot s = Snapshot(answers);
    // The root's text, and the form elements (the two links) without any text.
    EXPECT_EQ(s.GetShape(), CPageSnapshot::Shape::Forms);
    ASSERT_EQ(s.Elements().size(), 3u);
    EXPECT_EQ(s.Elements()[0].GetTag(), "HTML");
    EXPECT_EQ(s.Elements()[1].GetTag(), "A");
    EXPECT_FALSE(s.Elements()[1].HasText());
    EXPECT_TRUE(s.TextKnownAt(s.GetDocumentElementCount() - 1));   // the others were left out as unable to decide
}

// Whole submissions: each page as a hidden job, once reading every text and once as the engine does.
class AnswerTextsEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetUpWebsite();
        g_eventStop.Reset();
        CIEView::SetDefaultTimerPeriods(600000ms, 100ms);
        auto& s = m_server.Server();
        auto page = [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(Pages().at(req.matches[1]), "text/html; charset=utf-8");
        };
        s.Get(R"(/page/(\w+))", page);
        s.Post(R"(/page/(\w+))", page);
        // A form whose button leads to the named answer page.
        s.Get(R"(/form/(\w+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(Page("Add", "<form action='/page/" + std::string(req.matches[1]) +
                                            "' method=post><input type=text name=url><input type=submit value=Go></form>"),
                            "text/html; charset=utf-8");
        });
        s.set_keep_alive_max_count(1);
        s.new_task_queue = [] { return new httplib::ThreadPool(16); };
        m_server.Start();
    }
    void TearDown() override
    {
        g_eventStop.Set();
        EXPECT_TRUE(PumpUntil(AllJobsGone, 30s));
        g_eventStop.Reset();
        CIEView::SetFullTextWalksForTesting(false);
        CIEView::SetWalkObserver(nullptr);
    }

    // Answer pages (reached through /form/<name>) and forms of their own (named form_*).
    static const std::map<std::string, std::string>& Pages()
    {
        static const std::map<std::string, std::string> pages = [] {
            std::map<std::string, std::string> p;
            auto form = [](const std::string& before, const std::string& inside, const std::string& after,
                           const std::string& answer) {
                return Page("Add", before + "<form action='/page/" + answer + "' method=post><input type=text name=url>" +
                                       inside + "</form>" + after);
            };
            const std::string go = "<input type=submit name=go value=Go>";
            p["quiet"] = Page("Result", "<p>Received.</p>");
            p["hidden"] = Page("Result", "<p>Received.</p><div style='display:none'>Thank you for your submission</div>");
            p["script"] = Page("Result", "<p>Received.</p><script>var note = 'already listed';</script>");
            p["split"] = Page("Result", "<p>Al<span style='display:none'>x</span>ready listed</p>");
            p["uppercase"] = Page("Result", "<p style='text-transform:uppercase'>\xC5\xBFubmitted</p>");
            p["error"] = Page("Result", "<h1>Error 404</h1><p>Page Not Found</p>");
            p["errorhidden"] = Page("Result", "<p>404</p><div style='display:none'>Not Found</div>");
            p["sitewords"] = Page("Result", "<p>Re\xC3\xA7u</p><div style='display:none'>MERCI beaucoup</div>");
            // The trigger fires in the middle of the walk: the texts after it belong to the document
            // pressed in and answer nothing; the answer page decides.
            p["form_hidden"] = form("", go, "<div hidden>Your site is already listed</div>", "quiet");
            p["form_script"] = form("", go, "<script>var s = 'Thanks';</script>", "quiet");
            p["form_split"] = form("", go, "<p>Th<span style='display:none'>x</span>ank you</p>", "quiet");
            p["form_uppercase"] = form("", go, "<p style='text-transform:uppercase'>\xC5\xBFuccessful</p>", "quiet");
            // Before the button nothing is judged: the answer page decides.
            p["form_before"] = form("<p>Thank you for visiting</p><div hidden>already</div>", go, "<p>Fill in</p>", "hidden");
            // After the click a text area's URL rule arms the site again; the second button is not
            // pressed in the same walk, and the text after it is still the pressed document's.
            p["form_rearm"] = form("", go + "<textarea name=siteurl></textarea>" + go, "<div hidden>thank you</div>", "quiet");
            p["form_nothing"] = form("", go, "<p>Terms</p>", "quiet");
            // The page sent back shows the pressed page's texts again, words in every form the page
            // can hold them (rendered, hidden, transformed, generated, in bold inside a line, in a
            // cell, in a script, between wide spaces): none of them answers; a new line does.
            const std::string shown =
                "<p>Th<b>an</b>k you for <i>visiting</i></p><div hidden>Your site is already listed</div>"
                "<p style='text-transform:uppercase'>\xC5\xBFuccessful entries are shown first</p>"
                "<style>#g::before { content: 'Thank you' }</style><p id=g>x</p>"
                "<table><tr><td>Status</td><td>ALREADY</td></tr></table><script>var s = 'Thanks';</script>"
                "<p>&#x3000;Thanks for coming&#x3000;</p>";
            const std::string hiddenOnly = "<div hidden>Thank you, your site is already listed</div>";
            p["form_repeat_quiet"] = form(shown, go, "", "repeat_quiet");
            p["form_repeat_ok"] = form(shown, go, "", "repeat_ok");
            p["form_repeat_hidden"] = form(hiddenOnly, go, "", "repeat_hidden");
            p["repeat_quiet"] = form(shown, go, "<p>Received.</p>", "quiet");
            p["repeat_ok"] = form(shown, go, "<p>Merci.</p>", "quiet");
            p["repeat_hidden"] = form(hiddenOnly, go, "<p>Received.</p>", "quiet");
            return p;
        }();
        return pages;
    }

    struct Outcome {
        std::string state;
        std::string message;
        std::vector<std::string> progress;
        int ends = 0;
    };

    // Runs every page as a site of its own. A site still going once its two documents (the form and
    // the answer) have been walked has nothing more to decide: its time-out is shortened to end it.
    std::map<std::string, Outcome> RunAll(const std::vector<std::string>& names, bool fullTexts)
    {
        CIEView::SetFullTextWalksForTesting(fullTexts);
        StatusRecorder recorder;
        std::vector<SiteRecord> records;
        std::map<const CIEView*, size_t> viewIndex;
        std::vector<CIEView*> views;
        std::vector<int> walks(names.size(), 0);
        CIEView::SetWalkObserver([&](const CIEView& view, const CIEView::WalkReport&) {
            const auto it = viewIndex.find(&view);
            if (it != viewIndex.end())
                ++walks[it->second];
        });
        for (const std::string& name : names) {
            const std::string path = name.rfind("form_", 0) == 0 ? "/page/" + name : "/form/" + name;
            records.push_back(MakeSite(name, m_server.Url(path), SUBMIT_ANYBUTTON));
            CopyField(records.back()->szsuccess, "Merci");
            recorder.Attach(records.back().get());
            auto* job = new CChildThread(MakeQuillmarkSite(records.back().get()), true);
            EXPECT_TRUE(job->CreateThread()) << name;
            views.push_back(job->GetWindow()->m_pView);
            viewIndex[views.back()] = views.size() - 1;
        }
        std::vector<bool> shortened(names.size(), false);
        EXPECT_TRUE(PumpUntil([&] {
            bool all = true;
            for (size_t i = 0; i < names.size(); ++i) {
                if (recorder.Ends(records[i].get()) > 0)
                    continue;
                all = false;
                if (walks[i] >= 2 && !shortened[i]) {
                    shortened[i] = true;
                    views[i]->SetTimerPeriods(50ms, 100ms);
                }
            }
            return all;
        }, 120s));
        CIEView::SetWalkObserver(nullptr);
        EXPECT_TRUE(PumpUntil(AllJobsGone, 30s));
        std::map<std::string, Outcome> out;
        for (size_t i = 0; i < names.size(); ++i) {
            SEARCHENGINE* site = records[i].get();
            out[names[i]] = {State(site), Message(site), recorder.Progress(site), recorder.Ends(site)};
        }
        return out;
    }

    LoopbackServer m_server;
};

TEST_F(AnswerTextsEngineTest, FilteredWalksDecideAsWalksOfEveryText)
{
    struct Case {
        const char* page;
        const char* message;   // the site's end
    } cases[] = {
        {"quiet", "Time out!"},
        {"hidden", "Submit-OK"},
        {"script", "Already Submited!"},
        {"split", "Already Submited!"},
        {"uppercase", "Submit-OK"},
        {"error", "Error 404:Object not found!"},
        {"errorhidden", "Time out!"},
        {"sitewords", "Submit-OK"},
        {"form_hidden", "Time out!"},
        {"form_script", "Time out!"},
        {"form_split", "Time out!"},
        {"form_uppercase", "Time out!"},
        {"form_before", "Submit-OK"},
        {"form_rearm", "Time out!"},
        {"form_nothing", "Time out!"},
        {"form_repeat_quiet", "Time out!"},
        {"form_repeat_ok", "Submit-OK"},
        {"form_repeat_hidden", "Time out!"},
    };
    std::vector<std::string> names;
    for (const Case& c : cases)
        names.push_back(c.page);
    const auto reference = RunAll(names, true);
    const auto filtered = RunAll(names, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        const Outcome& r = reference.at(c.page);
        const Outcome& f = filtered.at(c.page);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(f.message, r.message);
        EXPECT_EQ(f.state, r.state);
        EXPECT_EQ(f.progress, r.progress);
        EXPECT_EQ(f.ends, 1);
    }
    // One press per walk: the re-armed form's second button is not pressed after the first.
    EXPECT_EQ(filtered.at("form_rearm").progress,
              (std::vector<std::string>{"Post data.", "Send submit request."}));
}

TEST_F(AnswerTextsEngineTest, TextsAreReadOnlyWhereTheyCanMatter)
{
    std::vector<CIEView::WalkReport> walks;
    CIEView::SetWalkObserver([&](const CIEView&, const CIEView::WalkReport& r) { walks.push_back(r); });
    SiteRecord site = MakeSite("Quiet", m_server.Url("/page/form_nothing"), SUBMIT_ANYBUTTON);
    StatusRecorder recorder;
    recorder.Attach(site.get());
    auto* job = new CChildThread(MakeQuillmarkSite(site.get()), true);
    ASSERT_TRUE(job->CreateThread());
    ASSERT_TRUE(PumpUntil([&] { return walks.size() >= 2; }));
    // The form: no text is read, before the button or after it (the pressed document answers nothing).
    EXPECT_EQ(walks[0].scripts, 2);
    EXPECT_EQ(walks[0].texts, 0);
    EXPECT_TRUE(walks[0].applied);
    // The answer page, which says nothing: only the root's text.
    EXPECT_EQ(walks[1].scripts, 1);
    EXPECT_EQ(walks[1].texts, 1);
    EXPECT_EQ(recorder.Ends(site.get()), 0);
    g_eventStop.Set();
    ASSERT_TRUE(PumpUntil(AllJobsGone, 30s));
}

} // namespace
