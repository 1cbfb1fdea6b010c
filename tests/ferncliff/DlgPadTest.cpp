// The software-description dialog, run modally and driven as a user would, with "Get" fetching PAD
// files from a loopback server.

#include "ferncliff/ui/DlgPad.h"
#include "ferncliff/core/PadData.h"
#include "ferncliff/core/PadProjectFile.h"

#include "core/MessageBox.h"
#include "core/PropList.h"
#include "core/TextUtil.h"
#include "tests/support/ClosedLoopbackPort.h"
#include "tests/support/Deflate.h"
#include "tests/support/GuiTest.h"
#include "tests/support/LoopbackServer.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Reads a fixture file from the PAD_FIXTURES folder as raw bytes; a file that cannot be opened
// gives an empty string, because the stream iterators then read nothing.
std::string ReadFixture(const std::string& name)
{
    std::ifstream in(std::string(PAD_FIXTURES) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Copies every field that PadTextFields lists into a key-to-text map, so two snapshots compare
// equal only when none of those fields changed; tests use it to show that Cancel, or an OK that
// failed a check, left the global description alone.
std::map<std::string, std::string> Snapshot(CPadData& data)
{
    std::map<std::string, std::string> texts;
    for (const PadTextField& f : PadTextFields(data))
        texts[f.key] = f.text;
    return texts;
}

// Each test gets a loopback server with one route per answer the dialog must handle, a message
// sink that records what the dialog would show, and a global description reset to known texts.
class DlgPadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& s = m_server.Server();
        // The captured part of the path names the fixture file, so a request for /pad/x.xml serves
        // fixture x.xml.
        s.Get("/pad/(.+)", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(ReadFixture(req.matches[1]), "text/xml");
        });
        // The body is PAD-shaped XML, yet the test expects the status message and no filled title,
        // so only the status can decide the outcome.
        s.Get("/missing.xml", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("<r><Program_Name>Not Found</Program_Name></r>", "text/xml");
        });
        // Compressed though the request may not have asked for it; a content type the test server does
        // not compress again.
        s.Get("/gzipped/(.+)", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(Deflate(ReadFixture(req.matches[1]), 31), "application/octet-stream");
            res.set_header("Content-Encoding", "gzip");
        });
        // Like the 404 route: a PAD-shaped body behind a failing status.
        s.Get("/broken.xml", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("<r><Program_Name>Internal Server Error</Program_Name></r>", "text/xml");
        });
        s.Get("/five-megabytes.xml", [](const httplib::Request&, httplib::Response& res) {
            // 5u << 20 spaces is 5,242,880 bytes of padding; the test expects the dialog to refuse
            // this answer as too large rather than read its name.
            res.set_content("<r><Program_Name>Big</Program_Name>" + std::string(5u << 20, ' ') + "</r>", "text/xml");
        });
        s.Get("/page.html", [](const httplib::Request&, httplib::Response& res) {
            // An HTML page served as text/html, which the test expects to be reported as not a PAD
            // file.
            res.set_content("<html><body><p>Files<br></body></html>", "text/html");
        });
        // Blocks the server thread until TearDown sets m_released. m_stalled counts the requests
        // that reached the wait, so a test can tell that a fetch is in flight. The wait's
        // predicate also covers a release that came before the wait began.
        s.Get("/stall.xml", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock<std::mutex> lock(m_mutex);
            ++m_stalled;
            m_cv.notify_all();
            m_cv.wait(lock, [this] { return m_released; });
            res.set_content("<r/>", "text/xml");
        });
        m_server.Start();

        // The previous sink is kept so TearDown can restore it; meanwhile every message text the
        // code under test raises is appended to m_messages.
        m_previousSink = SetMessageSink([this](const std::string&, const std::string& text) { m_messages.push_back(text); });

        // Every listed field becomes "stored " plus its key, written with the field's width, so
        // expectations can tell a stored value from a read or typed one; for example, the URL edit
        // starts as "stored m_szurl".
        ClearProjectData(g_padData);
        for (const PadTextField& f : PadTextFields(g_padData))
            CopyField(f.text, f.width, std::string("stored ") + f.key);
        // The password and the add-on category are set outside the loop; the category is one exact
        // entry of the dialog's list, so the first test can see it selected.
        CopyField(g_padData.m_password, "secret");
        CopyField(g_padData.m_category_addon1, "Multimedia / DVD Utilities");
        g_padData.m_arrKeywords.clear();
    }

    // The release comes first, so a handler still waiting in the stall route can return before the
    // server is stopped; the sink is restored last.
    void TearDown() override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_released = true;
            m_cv.notify_all();
        }
        m_server.Stop();
        SetMessageSink(m_previousSink);
    }

    // Runs the dialog modally; the script runs inside its modal loop and must end it.
    int Run(CDLGPAD& dialog, std::function<void(CDLGPAD&)> script)
    {
        // CallAfter queues the script so it runs once ShowModal's loop dispatches events. The
        // lambda holds the dialog by reference, which stays valid because ShowModal does not
        // return until the script or a key has ended the dialog.
        dialog.CallAfter([&dialog, script] { script(dialog); });
        return dialog.ShowModal();
    }

    // Locks because m_stalled is written on the server's thread.
    bool Stalled()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_stalled > 0;
    }

    // Raises the dialog until it is the active window, so that real keys reach it.
    static bool Activate(CDLGPAD& d)
    {
        d.Raise();
        // Ten seconds bounds the wait for the window manager; PumpPending then dispatches whatever
        // the activation queued.
        const bool active = PumpUntil([&d] { return d.IsActive(); }, std::chrono::seconds(10));
        PumpPending();
        // EXPECT rather than ASSERT, so the caller gets false back and can still end the modal
        // dialog itself.
        EXPECT_TRUE(active);
        return active;
    }
    // Waits until the keys given have ended the dialog; a dialog they leave open is ended here, with
    // wxID_ABORT, so that no test waits for a user.
    static void ExpectEndedByKeys(CDLGPAD& d)
    {
        // Polls IsModal for up to ten seconds; the EndModal fallback lets ShowModal return even
        // when the keys did nothing.
        const bool ended = PumpUntil([&d] { return !d.IsModal(); }, std::chrono::seconds(10));
        EXPECT_TRUE(ended) << "the keys left the dialog open";
        if (!ended)
            d.EndModal(wxID_ABORT);
    }
    static wxTextCtrl* Edit(CDLGPAD& d, int id) { return static_cast<wxTextCtrl*>(d.FindWindow(id)); }
    static wxString Text(CDLGPAD& d, int id) { return Edit(d, id)->GetValue(); }
    // ChangeValue sets the text without sending a text-changed event.
    static void Type(CDLGPAD& d, int id, const std::string& text) { Edit(d, id)->ChangeValue(wxString::FromUTF8(text)); }
    // Sends the button's command event straight to the dialog, with the button as its source, as a
    // click would; neither focus nor activation is needed.
    static void Press(CDLGPAD& d, int id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(d.FindWindow(id));
        d.ProcessWindowEvent(click);
    }
    // Presses "Get" and waits until the fetch has ended.
    static void Get(CDLGPAD& d)
    {
        Press(d, CDLGPAD::IDC_GET);
        // Pumps events until IsFetching turns false; the EXPECT fails if that does not happen
        // within PumpUntil's limit.
        EXPECT_TRUE(PumpUntil([&] { return !d.IsFetching(); }));
    }

    LoopbackServer m_server;
    // Filled by the sink; tests clear it before each step whose messages they check.
    std::vector<std::string> m_messages;
    MessageSink m_previousSink;
    // m_mutex guards m_stalled and m_released, which are shared between the stall route on the
    // server thread and the test thread, and m_cv wakes either side.
    std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_stalled = 0;
    bool m_released = false;
};

TEST_F(DlgPadTest, StartsFromTheDescriptionWithTheCategoryList)
{
    CDLGPAD dialog;
    EXPECT_EQ(dialog.GetTitle(), "New Submit :Notice:* - required fields");
    EXPECT_EQ(Text(dialog, CDLGPAD::IDC_PADURL), "stored m_szurl");
    EXPECT_EQ(Text(dialog, CDLGPAD::IDC_CATEGORY), "stored m_Program_Category_Class");
    EXPECT_EQ(Text(dialog, CDLGPAD::IDC_DESCRIPTION), "stored m_description");
    EXPECT_EQ(Text(dialog, CDLGPAD::IDC_PASSWORD), "secret");
    EXPECT_EQ(Text(dialog, CDLGPAD::IDC_PASSWORD2), "secret");
    EXPECT_TRUE(Edit(dialog, CDLGPAD::IDC_PASSWORD)->HasFlag(wxTE_PASSWORD));
    auto* list = static_cast<wxChoice*>(dialog.FindWindow(CDLGPAD::IDC_CATEGORY_ADDON));
    // ASSERT stops the test before indexes 0 and 168 are read if the size differs; 169 entries
    // span indexes 0 to 168.
    ASSERT_EQ(list->GetCount(), 169u);
    EXPECT_EQ(list->GetString(0), "Browser Tools / Bookmark Managers");
    EXPECT_EQ(list->GetString(168), "Misc Categories / Web Site Monitoring");
    EXPECT_EQ(list->GetStringSelection(), "Multimedia / DVD Utilities");

    // Only an exact match is selected.
    CopyField(g_padData.m_category_addon1, "multimedia / dvd utilities");
    // The dialog reads the global description when it is built, so only a new dialog sees the
    // lower-cased category; it matches no entry exactly, so nothing is selected.
    CDLGPAD other;
    EXPECT_EQ(static_cast<wxChoice*>(other.FindWindow(CDLGPAD::IDC_CATEGORY_ADDON))->GetSelection(), wxNOT_FOUND);
}

TEST_F(DlgPadTest, OkChecksThePasswordsThenTheRequiredFieldsInOrder)
{
    const auto before = Snapshot(g_padData);
    CDLGPAD dialog;
    const int result = Run(dialog, [this](CDLGPAD& d) {
        // All four required edits and both passwords are emptied, so each press of OK below fails
        // at exactly one check.
        for (int id : {CDLGPAD::IDC_PADURL, CDLGPAD::IDC_TITLE, CDLGPAD::IDC_EMAIL, CDLGPAD::IDC_WEBSITE,
                       CDLGPAD::IDC_PASSWORD, CDLGPAD::IDC_PASSWORD2})
            Type(d, id, "");
        struct Step {
            int id;
            const char* text;
            const char* message;  // what OK then says
        };
        // Each step fixes what the previous OK reported and expects the next message. Differing
        // passwords come first; emptying the second password makes both empty and equal, so the
        // missing PAD URL is reported; then the name, the email and the website follow in turn.
        const Step steps[] = {
            {CDLGPAD::IDC_PASSWORD2, "other", "The password  is different,Please input the password again!"},
            {CDLGPAD::IDC_PASSWORD2, "", "Please input the PAD file!"},
            {CDLGPAD::IDC_PADURL, "http://127.0.0.1/pad.xml", "Please input the software name!"},
            {CDLGPAD::IDC_TITLE, "Tool", "Please input the email address!"},
            {CDLGPAD::IDC_EMAIL, "me@example.test", "Please input the website address!"},
        };
        for (const Step& step : steps) {
            Type(d, step.id, step.text);
            m_messages.clear();
            Press(d, wxID_OK);
            EXPECT_EQ(m_messages, std::vector<std::string>{step.message});
            // A failed check keeps the dialog open.
            EXPECT_TRUE(d.IsModal());
        }
        Press(d, wxID_CANCEL);
    });
    EXPECT_EQ(result, wxID_CANCEL);
    // Cancel after the failed OKs leaves every stored field as it was.
    EXPECT_EQ(Snapshot(g_padData), before);
}

TEST_F(DlgPadTest, OkStoresTheFieldsCutToTheirWidths)
{
    CDLGPAD dialog;
    const std::string longName(300, 'n');
    const int result = Run(dialog, [&](CDLGPAD& d) {
        for (int id : {CDLGPAD::IDC_COMPANY, CDLGPAD::IDC_KEYWORD, CDLGPAD::IDC_CATEGORY, CDLGPAD::IDC_DOWNLOAD,
                       CDLGPAD::IDC_DESCRIPTION})
            Type(d, id, "");  // starred, but not required
        Type(d, CDLGPAD::IDC_TITLE, longName);
        Type(d, CDLGPAD::IDC_REGNOWID, "rn-1");
        Type(d, CDLGPAD::IDC_KEYWORD, "tether, remote");
        // wxNOT_FOUND clears the choice; OK then stores an empty add-on category, as checked
        // below.
        static_cast<wxChoice*>(d.FindWindow(CDLGPAD::IDC_CATEGORY_ADDON))->SetSelection(wxNOT_FOUND);
        Press(d, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_TRUE(m_messages.empty());
    // The 300 letters are stored as the first 259.
    EXPECT_EQ(std::string(g_padData.m_title), longName.substr(0, 259));
    EXPECT_STREQ(g_padData.m_company, "");
    EXPECT_STREQ(g_padData.m_description, "");
    EXPECT_STREQ(g_padData.m_regnowid, "rn-1");
    EXPECT_STREQ(g_padData.m_category_addon1, "");
    // The URL edit still shows its initial stored text, so OK writes that text back unchanged.
    EXPECT_STREQ(g_padData.m_szurl, "stored m_szurl");
    EXPECT_STREQ(g_padData.m_version, "stored m_version");  // not a field of the dialog
    // The keyword text "tether, remote" is split at the comma, without the space, into
    // m_arrKeywords.
    EXPECT_EQ(g_padData.m_arrKeywords, (std::vector<std::string>{"tether", "remote"}));
}

TEST_F(DlgPadTest, GetFillsTheDialogAndCancelLeavesTheDescription)
{
    const auto before = Snapshot(g_padData);
    CDLGPAD dialog;
    const int result = Run(dialog, [&](CDLGPAD& d) {
        Type(d, CDLGPAD::IDC_PADURL, m_server.Url("/pad/jogoverein-german-first-utf8.xml"));
        Type(d, CDLGPAD::IDC_REGNOWID, "typed id");
        Get(d);
        EXPECT_TRUE(m_messages.empty());
        // utf8_string compares UTF-8 bytes, so a wrongly decoded character in the fixture's
        // company name would show up as different bytes.
        EXPECT_EQ(Text(d, CDLGPAD::IDC_COMPANY).utf8_string(), "G\xC3\xB6ldenitz");
        EXPECT_EQ(Text(d, CDLGPAD::IDC_TITLE), "JoGoVEREIN");
        EXPECT_EQ(Text(d, CDLGPAD::IDC_EMAIL), "verein@goeldenitz.org");
        EXPECT_EQ(Text(d, CDLGPAD::IDC_WEBSITE), "http://jogoverein.goeldenitz.org/");
        EXPECT_EQ(Text(d, CDLGPAD::IDC_CATEGORY), "Business::Accounting & Finance");
        EXPECT_EQ(Text(d, CDLGPAD::IDC_DOWNLOAD), "http://jogoverein.goeldenitz.org/JoGoVEREIN.msi");
        EXPECT_TRUE(Text(d, CDLGPAD::IDC_KEYWORD).StartsWith("Vereinsprogramm, Vereinssoftware"));
        EXPECT_TRUE(Text(d, CDLGPAD::IDC_DESCRIPTION).StartsWith("Flexible Vereinsverwaltung"));
        // Fields that no element fills keep what was typed.
        EXPECT_EQ(Text(d, CDLGPAD::IDC_REGNOWID), "typed id");
        EXPECT_EQ(Text(d, CDLGPAD::IDC_PASSWORD), "secret");
        Press(d, wxID_CANCEL);
    });
    EXPECT_EQ(result, wxID_CANCEL);
    // Get changed only the edits; Cancel drops them, so the global description still equals its
    // snapshot.
    EXPECT_EQ(Snapshot(g_padData), before);
}

TEST_F(DlgPadTest, GetReadsAPadFileSentCompressed)
{
    CDLGPAD dialog;
    // The same fixture as the previous test, sent through the gzipped route with a
    // Content-Encoding header; the same title and email must come out.
    Run(dialog, [&](CDLGPAD& d) {
        Type(d, CDLGPAD::IDC_PADURL, m_server.Url("/gzipped/jogoverein-german-first-utf8.xml"));
        Get(d);
        EXPECT_TRUE(m_messages.empty());
        EXPECT_EQ(Text(d, CDLGPAD::IDC_TITLE), "JoGoVEREIN");
        EXPECT_EQ(Text(d, CDLGPAD::IDC_EMAIL), "verein@goeldenitz.org");
        Press(d, wxID_CANCEL);
    });
}

TEST_F(DlgPadTest, OkAfterGetStoresWhatWasReadAndWhatIsShown)
{
    CDLGPAD dialog;
    const int result = Run(dialog, [&](CDLGPAD& d) {
        // Has no Program_Category_Class: the typed category stays.
        Type(d, CDLGPAD::IDC_PADURL, m_server.Url("/pad/ssw-datapro97-pad115-cp1252-declared.xml"));
        Type(d, CDLGPAD::IDC_CATEGORY, "typed category");
        Get(d);
        EXPECT_EQ(Text(d, CDLGPAD::IDC_CATEGORY), "typed category");
        EXPECT_EQ(Text(d, CDLGPAD::IDC_COMPANY), "SSW Pty Ltd");
        // A second file's elements win over the first's.
        Type(d, CDLGPAD::IDC_PADURL, m_server.Url("/pad/wiki2xhtml-pad2-empty-company.xml"));
        Get(d);
        // Empty elements in the second file clear what the first file filled.
        EXPECT_EQ(Text(d, CDLGPAD::IDC_COMPANY), "");
        EXPECT_EQ(Text(d, CDLGPAD::IDC_WEBSITE), "");
        Type(d, CDLGPAD::IDC_WEBSITE, "http://typed.example.test/");
        Press(d, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_TRUE(m_messages.empty());
    EXPECT_STREQ(g_padData.m_title, "wiki2xhtml");
    EXPECT_STREQ(g_padData.m_company, "");
    EXPECT_STREQ(g_padData.m_website, "http://typed.example.test/");
    // The category comes from the second file, replacing the typed text that the first Get had
    // kept.
    EXPECT_STREQ(g_padData.m_Program_Category_Class, "Web Development::Site Administration");
    // Elements that have no edit, such as the version and the size, are still stored from the last
    // file read when OK is pressed.
    EXPECT_STREQ(g_padData.m_version, "3.3.2");
    EXPECT_STREQ(g_padData.m_size_k, "2441.41");
    EXPECT_STREQ(g_padData.m_country, "");
    EXPECT_STREQ(g_padData.m_salephone, "");  // the second file's empty element
    // The stored PAD URL is the last one fetched.
    EXPECT_STREQ(g_padData.m_szurl, m_server.Url("/pad/wiki2xhtml-pad2-empty-company.xml").c_str());
    // The RegNow id edit showed the setup value, and no file replaced it.
    EXPECT_STREQ(g_padData.m_regnowid, "stored m_regnowid");
}

TEST_F(DlgPadTest, FailedGetsSayWhatHappenedAndChangeNothing)
{
    // A port of 0 stops the test, since the refused URL needs a real port number.
    ClosedLoopbackPort closed;
    ASSERT_NE(closed.Port(), 0);
    const std::string refused = "http://127.0.0.1:" + std::to_string(closed.Port()) + "/pad.xml";
    // Each case pairs a URL with the one message expected: a failing status names its number, a
    // failed connection uses the "Connect to" wording, and an HTML page is not a PAD file. A
    // .invalid host name does not resolve.
    const struct {
        std::string url;
        std::string message;
    } cases[] = {
        {m_server.Url("/missing.xml"), "Get " + m_server.Url("/missing.xml") + " error: the server answered with HTTP status 404!"},
        {m_server.Url("/broken.xml"), "Get " + m_server.Url("/broken.xml") + " error: the server answered with HTTP status 500!"},
        {m_server.Url("/five-megabytes.xml"),
         "Get " + m_server.Url("/five-megabytes.xml") + " error: the answer is too large to be a PAD file!"},
        // Where no connection was made, the message says so.
        {"http://pad.example.invalid/pad.xml", "Connect to http://pad.example.invalid/pad.xml error!"},
        {refused, "Connect to " + refused + " error!"},
        {m_server.Url("/page.html"), m_server.Url("/page.html") + " is not a PAD file!"},
    };
    CDLGPAD dialog;
    const int result = Run(dialog, [&](CDLGPAD& d) {
        for (const auto& c : cases) {
            // Labels any failure with the URL of its case.
            SCOPED_TRACE(c.url);
            Type(d, CDLGPAD::IDC_PADURL, c.url);
            m_messages.clear();
            Get(d);
            EXPECT_EQ(m_messages, std::vector<std::string>{c.message});
            // After every failure the edits still show the setup values.
            EXPECT_EQ(Text(d, CDLGPAD::IDC_TITLE), "stored m_title");
            EXPECT_EQ(Text(d, CDLGPAD::IDC_COMPANY), "stored m_company");
        }
        // OK after all the failures stores fields that none of the fetches changed.
        Press(d, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_STREQ(g_padData.m_title, "stored m_title");
    EXPECT_STREQ(g_padData.m_version, "stored m_version");
}

TEST_F(DlgPadTest, AStalledGetIsStoppedByItsButtonOrEndsAtItsTimeOut)
{
    CDLGPAD dialog;
    // A 300 ms total time-out, applied only to the second fetch.
    PadFetchLimits limits;
    limits.totalTimeoutMs = 300;
    const int result = Run(dialog, [&](CDLGPAD& d) {
        const std::string url = m_server.Url("/stall.xml");
        Type(d, CDLGPAD::IDC_PADURL, url);
        // Press rather than Get, since Get would wait for a fetch that the stall route holds until
        // TearDown.
        Press(d, CDLGPAD::IDC_GET);
        EXPECT_TRUE(d.IsFetching());
        EXPECT_EQ(d.FindWindow(CDLGPAD::IDC_GET)->GetLabel(), "Stop");
        // Waits until the server thread is parked, so Stop acts on a request that is still open.
        EXPECT_TRUE(PumpUntil([&] { return Stalled(); }));
        Press(d, CDLGPAD::IDC_GET);  // "Stop"
        // Stop ends the fetch at once, without any pumping, and gives the button back its "Get"
        // label.
        EXPECT_FALSE(d.IsFetching());
        EXPECT_EQ(d.FindWindow(CDLGPAD::IDC_GET)->GetLabel(), "Get");
        // Pumping after Stop shows that a stopped fetch reports no message.
        PumpPending();
        EXPECT_TRUE(m_messages.empty());

        // The second request also stalls, since the route waits until TearDown; the 300 ms limit
        // ends it with the timed-out message.
        d.SetFetchLimits(limits);
        Get(d);
        EXPECT_EQ(m_messages, std::vector<std::string>{"Get " + url + " error: the transfer timed out!"});

        // Cancel while a fetch is running ends the dialog at once.
        Press(d, CDLGPAD::IDC_GET);
        Press(d, wxID_CANCEL);
    });
    EXPECT_EQ(result, wxID_CANCEL);
    // The fetch started just before Cancel is no longer running once ShowModal has returned.
    EXPECT_FALSE(dialog.IsFetching());
}

// Real keys: Enter in a one-line edit is OK, Esc is Cancel.
TEST_F(DlgPadTest, EnterInAOneLineEditIsOkAndEscIsCancel)
{
    const auto before = Snapshot(g_padData);
    // Sends real input events through the windowing system, which reach only the active window.
    wxUIActionSimulator keys;
    {
        CDLGPAD dialog;
        const int result = Run(dialog, [&](CDLGPAD& d) {
            // Without activation the keys would go elsewhere, so Cancel ends the dialog and the
            // test fails rather than hangs.
            if (!Activate(d))
                return Press(d, wxID_CANCEL);
            Type(d, CDLGPAD::IDC_TITLE, "Not Kept");
            // Focus goes to the description edit, so the key arrives in an edit rather than on a
            // button.
            Edit(d, CDLGPAD::IDC_DESCRIPTION)->SetFocus();
            keys.Char(WXK_ESCAPE);
            ExpectEndedByKeys(d);
        });
        EXPECT_EQ(result, wxID_CANCEL);
        // Esc cancels, so the typed title is dropped.
        EXPECT_EQ(Snapshot(g_padData), before);
    }
    {
        CDLGPAD dialog;
        const int result = Run(dialog, [&](CDLGPAD& d) {
            if (!Activate(d))
                return Press(d, wxID_CANCEL);
            Type(d, CDLGPAD::IDC_TITLE, "Kept by Enter");
            Edit(d, CDLGPAD::IDC_DESCRIPTION)->SetFocus();
            keys.Char(WXK_RETURN);
            ExpectEndedByKeys(d);
        });
        EXPECT_EQ(result, wxID_OK);
        // Enter ends the dialog with OK, so the typed title is stored.
        EXPECT_STREQ(g_padData.m_title, "Kept by Enter");
    }
}

// Each edit takes no more than its field stores, in bytes of UTF-8 and never part of a character:
// what OK stores, and the project then saves and reads back, is what the edit shows.
TEST_F(DlgPadTest, ALongTextStopsAtItsFieldsWidth)
{
    // A single two-byte UTF-8 character; 200 of them make 400 bytes.
    const std::string e = "\xC3\xA9";
    std::string accented;
    for (int i = 0; i < 200; ++i)
        accented += e;
    CDLGPAD dialog;
    wxUIActionSimulator keys;
    std::map<int, std::string> shown;
    const int result = Run(dialog, [&](CDLGPAD& d) {
        if (!Activate(d))
            return Press(d, wxID_CANCEL);
        // Typed into a description of 257 letters: two more fit (259 bytes), the rest is refused.
        wxTextCtrl* description = Edit(d, CDLGPAD::IDC_DESCRIPTION);
        Type(d, CDLGPAD::IDC_DESCRIPTION, std::string(257, 'd'));
        description->SetFocus();
        description->SetInsertionPointEnd();
        keys.Text("xyz");
        // Waits until at least 259 characters are shown, then pumps once more, so a third accepted
        // key would also appear before the check.
        PumpUntil([&] { return description->GetValue().length() >= 259; }, std::chrono::seconds(10));
        PumpPending();
        EXPECT_EQ(Text(d, CDLGPAD::IDC_DESCRIPTION).utf8_string(), std::string(257, 'd') + "xy");
        // A set text of two-byte characters stops before the character that would not fit whole.
        Type(d, CDLGPAD::IDC_TITLE, accented);
        // The 400 bytes are cut to 258: byte 259 would split the 130th character, so 129 whole
        // characters remain.
        EXPECT_EQ(Text(d, CDLGPAD::IDC_TITLE).utf8_string(), accented.substr(0, 258));
        Type(d, CDLGPAD::IDC_KEYWORD, std::string(1500, 'k'));
        // 1500 letters stop at 1023, the keyword edit's limit.
        EXPECT_EQ(Text(d, CDLGPAD::IDC_KEYWORD).utf8_string(), std::string(1023, 'k'));
        for (int id : {int(CDLGPAD::IDC_DESCRIPTION), int(CDLGPAD::IDC_TITLE), int(CDLGPAD::IDC_KEYWORD)})
            shown[id] = Text(d, id).utf8_string();
        Press(d, wxID_OK);
    });
    ASSERT_EQ(result, wxID_OK);
    // What OK stored equals, byte for byte, what each edit showed.
    EXPECT_EQ(std::string(g_padData.m_description), shown[CDLGPAD::IDC_DESCRIPTION]);
    EXPECT_EQ(std::string(g_padData.m_title), shown[CDLGPAD::IDC_TITLE]);
    EXPECT_EQ(std::string(g_padData.m_keyword), shown[CDLGPAD::IDC_KEYWORD]);

    // The saved project reads back the same texts.
    unsigned char* saved = nullptr;
    int length = 0;
    ASSERT_EQ(SaveProjectData(g_padData, &saved, &length), 0);
    // A separate CPadData, so the comparison reads only what the saved buffer holds.
    auto reopened = std::make_unique<CPadData>();
    ASSERT_EQ(LoadProjectData(*reopened, saved, length), 0);
    PropBufferFree(saved);
    EXPECT_EQ(std::string(reopened->m_description), shown[CDLGPAD::IDC_DESCRIPTION]);
    EXPECT_EQ(std::string(reopened->m_title), shown[CDLGPAD::IDC_TITLE]);
    EXPECT_EQ(std::string(reopened->m_keyword), shown[CDLGPAD::IDC_KEYWORD]);
}

}  // namespace
