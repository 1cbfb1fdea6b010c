// "Get From Web" in the website-details dialog: the page read from loopback servers through the
// progress dialog, and what reaches the dialog's fields.

#include "tests/quillmark/AppHarness.h"

#include "quillmark/core/AppData.h"
#include "core/TextUtil.h"
#include "tests/support/ClosedLoopbackPort.h"
#include "tests/support/LoopbackServer.h"
#include "quillmark/ui/DomainDlg.h"
#include "quillmark/ui/HTMLGetDlg.h"
#include "core/MessageBox.h"
#include "ui/MessageDialog.h"

#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

// Serves fixed pages from a loopback HTTP server and seeds the four text fields of the project
// with known values, so each test can tell what came from the page and what stayed as stored.
class GetFromWebTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BeginNewRun(false);
        InitStateTexts();
        // These four values are the ones the stored member expects.
        CopyField(g_appData.m_title, "Stored Title");
        CopyField(g_appData.m_keyword, "stored words");
        CopyField(g_appData.m_longdescript, "Stored long.");
        CopyField(g_appData.m_shortdescript, "Stored short.");
        auto& s = server.Server();
        // Mixes unquoted, single-quoted and double-quoted attributes, all of which must be read.
        s.Get("/shop", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><head><title>Example Shop</title><meta name=keywords content='shop, bread'>"
                            "<meta name=description content=\"Fresh bread daily.\"></head><body></body></html>",
                            "text/html");
        });
        s.Get("/latin", [](const httplib::Request&, httplib::Response& res) {
            // The title is sent as windows-1252 bytes; the expected fields hold the same text in
            // UTF-8.
            res.set_content("<html><head><meta charset=windows-1252><title>Caf\xE9 M\xFCller</title></head></html>",
                            "text/html");
        });
        s.Get("/mentions", [](const httplib::Request&, httplib::Response& res) {
            // Only a description is present; that it contains the word "keywords" must not put
            // anything into the keyword field.
            res.set_content("<meta name=\"description\" content=\"Our keywords are bread\">", "text/html");
        });
        s.Get("/long-title", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<title>" + std::string(100, 'T') + "</title>", "text/html");
        });
        s.Get("/gone", [](const httplib::Request&, httplib::Response& res) {
            // A 404 counts as a failure even though the body carries a title.
            res.status = 404;
            res.set_content("<title>Not Found</title>", "text/html");
        });
        s.Get("/deep", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(DeepPage(), "text/html");
        });
        // Two bytes every 50 ms until the test ends.
        s.Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
            // The write's result is returned, so the stream ends early once the client has gone.
            res.set_chunked_content_provider("text/html", [this](size_t, httplib::DataSink& sink) {
                if (released) {
                    sink.done();
                    return true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return sink.write("<b", 2);
            });
        });
        s.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/html", [this](size_t offset, httplib::DataSink& sink) {
                // The first call sends the whole deep page including a title, then the handler
                // holds the connection open until the test releases it or the sink stops being
                // writable.
                if (offset == 0) {
                    const std::string start = DeepPage() + "<title>Never Finished</title>";
                    return sink.write(start.data(), start.size());
                }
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
        // Releasing first lets the handler loops above end, so Stop does not wait on a response
        // that never finishes.
        released = true;
        server.Stop();
    }

    // Title and keywords after 40,000 nested elements.
    static std::string DeepPage()
    {
        // 40,000 unclosed nested elements come before the title and keywords, which must still be
        // found.
        std::string page = "<html><body>";
        for (int i = 0; i < 40000; ++i)
            page += "<div>";
        return page + "<title>Deep Shop</title><meta name=keywords content=\"deep, bread\">";
    }

    struct Fields {
        std::string title, keyword, longdescript, shortdescript;
        // The defaulted comparison covers all four strings, which lets EXPECT_EQ compare whole
        // Fields.
        bool operator==(const Fields&) const = default;
    };

    // The cast relies on each looked-up id belonging to a wxTextCtrl.
    static wxTextCtrl* Edit(CDomainDlg& d, int id) { return static_cast<wxTextCtrl*>(d.FindWindow(id)); }
    static Fields Shown(CDomainDlg& d)
    {
        return {Edit(d, CDomainDlg::IDC_TITLE)->GetValue().utf8_string(),
                Edit(d, CDomainDlg::IDC_KEYWORD)->GetValue().utf8_string(),
                Edit(d, CDomainDlg::IDC_LONGDESCRIPT)->GetValue().utf8_string(),
                Edit(d, CDomainDlg::IDC_SHORTDESCRIPT)->GetValue().utf8_string()};
    }

    // Types the address, presses "Get From Web" inside the details dialog's modal loop and returns the
    // fields shown afterwards. onProgress drives the progress dialog; without it, it runs to its end.
    // A time limit (ms) other than 0 replaces the progress dialog's own. onMessage answers the real
    // message boxes that come meanwhile (when the test shows real ones).
    Fields GetFromWeb(const std::string& url, std::function<void(CHTMLGetDLG*)> onProgress = {}, long timeLimitMs = 0,
                      std::function<int(wxDialog*)> onMessage = {})
    {
        CDomainDlg dialog(false, nullptr);
        details = &dialog;
        Fields shown;
        // The answerer is called for each dialog as it is shown; returning wxID_NONE leaves that
        // dialog running. Message dialogs go to onMessage first, when one is given.
        DialogAnswerer answers([&](wxDialog* d) {
            if (onMessage && dynamic_cast<wxMessageDialog*>(d))
                return onMessage(d);
            if (d == &dialog) {
                // CallAfter runs these steps inside the details dialog's modal loop; the button
                // press runs the whole fetch, including the nested progress dialog, before the
                // fields are read, and ending with Cancel keeps everything out of g_appData.
                d->CallAfter([&] {
                    Edit(dialog, CDomainDlg::IDC_URL)->ChangeValue(wxString::FromUTF8(url));
                    PressButton(&dialog, CDomainDlg::IDC_GET_FROM_WEB);
                    shown = Shown(dialog);
                    dialog.EndModal(wxID_CANCEL);
                });
                return int(wxID_NONE);
            }
            auto* progress = dynamic_cast<CHTMLGetDLG*>(d);
            // Any other dialog opened meanwhile is expected to be the progress dialog.
            EXPECT_NE(progress, nullptr) << d->GetTitle();
            progressShown = progress;
            // The limit is set before onProgress is queued, so it is in force for the whole read.
            if (progress && timeLimitMs)
                progress->SetTimeLimit(timeLimitMs);
            if (progress && onProgress)
                progress->CallAfter([progress, onProgress] { onProgress(progress); });
            return int(wxID_NONE);
        });
        dialog.ShowModal();
        // Both pointers refer to dialogs that end with this call, so they are cleared before
        // returning.
        details = nullptr;
        progressShown = nullptr;
        return shown;
    }

    LoopbackServer server;
    std::atomic<bool> released{false};
    // While GetFromWeb runs: its details dialog, and the progress dialog it opened last.
    CDomainDlg* details = nullptr;
    CHTMLGetDLG* progressShown = nullptr;
    const Fields stored{"Stored Title", "stored words", "Stored long.", "Stored short."};
};

TEST_F(GetFromWebTest, PagesFillOnlyWhatTheySupply)
{
    // Starting and then stopping a server gives a URL whose port no longer listens.
    LoopbackServer closed;
    closed.Start();
    const std::string closedUrl = closed.Url("/");
    closed.Stop();
    const std::string fail = "Can not connect to the website!";
    // A page title fills the title and the short description; fields the page does not supply keep
    // their stored text. Each failure, including a 404 and a non-HTTP scheme, leaves all four
    // stored values and shows one message.
    const struct {
        std::string url;
        Fields expected;
        std::vector<std::string> messages;
    } cases[] = {
        {server.Url("/shop"), {"Example Shop", "shop, bread", "Fresh bread daily.", "Example Shop"}, {}},
        {server.Url("/latin"), {"Caf\xC3\xA9 M\xC3\xBCller", "stored words", "Stored long.", "Caf\xC3\xA9 M\xC3\xBCller"}, {}},
        {server.Url("/mentions"), {"Stored Title", "stored words", "Our keywords are bread", "Stored short."}, {}},
        {server.Url("/deep"), {"Deep Shop", "deep, bread", "Stored long.", "Deep Shop"}, {}},
        {server.Url("/gone"), stored, {fail}},
        {closedUrl, stored, {fail}},
        {"ftp://127.0.0.1/", stored, {fail}},
        {"", stored, {"Please input the website url!"}},
    };
    for (const auto& c : cases) {
        // Cleared per case so each URL's messages are compared on their own.
        RecordedMessages().clear();
        EXPECT_EQ(GetFromWeb(c.url), c.expected) << c.url;
        EXPECT_EQ(RecordedMessages(), c.messages) << c.url;
    }
    // Nothing reaches the project before OK.
    EXPECT_STREQ(g_appData.m_title, "Stored Title");
}

TEST_F(GetFromWebTest, ALongTitleIsShownWholeAndOkThenWarns)
{
    // Built here rather than through GetFromWeb because OK must be pressed inside the same
    // callback.
    CDomainDlg dialog(false, nullptr);
    std::string shortShown;
    bool stillOpen = false;
    DialogAnswerer answers([&](wxDialog* d) {
        if (d == &dialog) {
            d->CallAfter([&] {
                Edit(dialog, CDomainDlg::IDC_URL)->ChangeValue(wxString::FromUTF8(server.Url("/long-title")));
                PressButton(&dialog, CDomainDlg::IDC_GET_FROM_WEB);
                shortShown = Edit(dialog, CDomainDlg::IDC_SHORTDESCRIPT)->GetValue().utf8_string();
                // A 100-character short description is over the 80-character limit, so OK shows
                // the warning and the dialog stays modal.
                PressButton(&dialog, wxID_OK);
                stillOpen = dialog.IsModal();
                dialog.EndModal(wxID_CANCEL);
            });
        }
        return int(wxID_NONE);
    });
    dialog.ShowModal();
    EXPECT_EQ(shortShown, std::string(100, 'T'));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(RecordedMessages(), std::vector<std::string>{"Please enter no more than 80 characters."});
}

TEST_F(GetFromWebTest, ATricklingPageEndsAtTheTimeLimit)
{
    RecordedMessages().clear();
    // The trickle never ends, so the 500 ms limit stops the read, counted as a failed connection,
    // and the stored values stay.
    EXPECT_EQ(GetFromWeb(server.Url("/trickle"), {}, 500), stored);
    EXPECT_EQ(RecordedMessages(), std::vector<std::string>{"Can not connect to the website!"});
}

// With the program's real message boxes: when the website refuses the connection, the progress window
// is off the screen before "Can not connect to the website!" shows, and the message is transient for
// the details dialog, so that it is seen over it.
TEST_F(GetFromWebTest, TheFailureShowsOverTheDetailsDialogWithTheProgressWindowGone)
{
    ClosedLoopbackPort refusing;
    ASSERT_NE(refusing.Port(), 0);
    // The previous sink is kept so it can be restored at the end of the test.
    const MessageSink recorder = SetMessageSink(ShowMessageDialog);
    std::vector<std::string> seen;
    const Fields shown = GetFromWeb("http://127.0.0.1:" + std::to_string(refusing.Port()) + "/", {}, 0, [&](wxDialog* d) {
        return LookAtMessageBox(d, [&](const std::string& text, GtkWindow* box) {
            seen.push_back(text);
            ASSERT_NE(details, nullptr);
            // The message box must be transient for the details dialog's native window.
            EXPECT_EQ(gtk_window_get_transient_for(box), GTK_WINDOW(details->GetHandle()));
            ASSERT_NE(progressShown, nullptr);
            EXPECT_FALSE(progressShown->IsShown());
            EXPECT_FALSE(gtk_widget_get_mapped(static_cast<GtkWidget*>(progressShown->GetHandle())));
        });
    });
    SetMessageSink(recorder);
    EXPECT_EQ(seen, std::vector<std::string>{"Can not connect to the website!"});
    EXPECT_EQ(shown, stored);
    // The real dialog showed the message, so the recording sink saw nothing.
    EXPECT_TRUE(RecordedMessages().empty());
}

TEST_F(GetFromWebTest, ClosingOrEscEndsAStalledRead)
{
    const struct {
        const char* how;
        std::function<void(CHTMLGetDLG*)> close;
    } ways[] = {
        {"close box", [](CHTMLGetDLG* progress) { progress->Close(); }},
        {"Esc",
         [](CHTMLGetDLG* progress) {
             // Esc is sent as a char-hook event straight to the progress dialog.
             wxKeyEvent esc(wxEVT_CHAR_HOOK);
             esc.m_keyCode = WXK_ESCAPE;
             esc.SetEventObject(progress);
             progress->ProcessWindowEvent(esc);
         }},
    };
    for (const auto& way : ways) {
        RecordedMessages().clear();
        bool sawProgress = false;
        wxString caption;
        // The progress dialog gets up to 20 seconds to report that it is reading the page before
        // it is closed.
        const Fields shown = GetFromWeb(server.Url("/stall"), [&](CHTMLGetDLG* progress) {
            // Once the start of the deep page has arrived and the server has gone silent, the user
            // ends the dialog.
            sawProgress = PumpUntil([&] { return progress->GetStatus()->GetLabel().StartsWith("Reading page"); },
                                    std::chrono::seconds(20));
            caption = progress->GetTitle();
            way.close(progress);
        });
        EXPECT_TRUE(sawProgress) << way.how;
        // The progress dialog's caption is the URL being read.
        EXPECT_EQ(caption, server.Url("/stall")) << way.how;
        // Although the title had already arrived, ending the dialog keeps all stored values and
        // shows no message.
        EXPECT_EQ(shown, stored) << way.how;
        EXPECT_TRUE(RecordedMessages().empty()) << way.how;
    }
}

}  // namespace
