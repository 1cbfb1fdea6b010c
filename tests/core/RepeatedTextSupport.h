#pragma once

// Sites that show the texts of their form again with their answer, for both programs' engine tests: the
// same pages, each program's field arming its rules, run through the auto-submit dispatcher.

#include "core/AutoSubmitDlg.h"
#include "core/FormElement.h"
#include "core/IEView.h"
#include "core/SubmitWnd.h"
#include "core/TextUtil.h"
#include "tests/support/GuiTest.h"
#include "tests/support/LoopbackServer.h"

#include <wx/toplevel.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace repeated_text {

inline std::string Page(const std::string& title, const std::string& body)
{
    return "<!DOCTYPE html><html><head><meta charset='utf-8'><title>" + title + "</title></head><body>" + body +
           "</body></html>";
}

// A notice above the forms and the tips of a form's fields: words of both programs' classifiers, shown
// on the form and again with whatever the site sends back. One tip is half in bold (a text of its own
// inside a line), one only shows on demand (a hidden element's text).
inline const char kNotice[] = "<p>All added files are checked before publication. Files submitted twice are removed.</p>";
inline std::string Tips()
{
    return "<ul><li>Your entry is added successfully once the code below is checked.</li>"
           "<li>Links are listed <b>successfully</b> within a day.</li></ul>"
           "<span class='tip' hidden>Thank you for filling in every field.</span>";
}
inline const char kLogin[] =
    "<form action='/login' method='post'><p>Already a member? Log in</p><input type='text' name='user'>"
    "<input type='password' name='pass'><input type='submit' value='Log in'></form>";

// The submission form: `field` arms the program's rules; `code` is the text captcha, left empty.
inline std::string SubmitForm(const std::string& shape, const std::string& field, const std::string& values)
{
    return "<form action='/answer/" + shape + "' method='post'>" + field +
           "<p>Name <input type='text' name='name' value='" + values + "'></p>"
           "<p>Code <input type='text' name='code'></p>" + Tips() + "<input type='submit' value='Send'></form>";
}

// The form page of each shape:
// - shortform: a short form above the full one; its button is the first one the rules reach;
// - login: a login form above the submission form, whose button comes before the field that arms;
// - every other: the submission form with its tips.
inline std::string FormPage(const std::string& shape, const std::string& field)
{
    if (shape == "shortform")
        return Page("Add your software", std::string(kNotice) + "<form action='/answer/" + shape + "' method='post'>" +
                                             field + "<input type='submit' value='Submit'></form>" +
                                             SubmitForm("full", "", ""));
    if (shape == "login")
        return Page("Add your software", std::string(kLogin) + SubmitForm(shape, field, ""));
    return Page("Add your software", SubmitForm(shape, field, ""));
}

// What the site sends back after the press:
// - shortform: the same short form again, above the full form filled in (no answer);
// - captcha: the same form with the error of the empty code (no answer);
// - thanks: the thanks above a fresh copy of the form (an answer);
// - login: the login form again, the thanks, and a search form (an answer);
// - title: the form again, unchanged, under a title with the thanks (an answer);
// - titletip: the same under a title that says what one of the tips says (no answer).
inline std::string AnswerPage(const std::string& shape, const std::string& field)
{
    if (shape == "shortform")
        return Page("Add your software", std::string(kNotice) + "<form action='/answer/" + shape + "' method='post'>" +
                                             field + "<input type='submit' value='Submit'></form>"
                                             "<p>Check what we read from your file, then send the form.</p>" +
                                             SubmitForm("full", "", "My Program"));
    if (shape == "captcha")
        return Page("Add your software", "<p>The code you typed is wrong.</p>" + SubmitForm(shape, field, "My Program"));
    if (shape == "thanks")
        return Page("Add your software", "<h2>Thanks, your link was added</h2>" + SubmitForm(shape, field, ""));
    if (shape == "login")
        return Page("Add your software", std::string(kLogin) + "<p>Thank you for your submission.</p>"
                                             "<form action='/search'><input type='text' name='q'>"
                                             "<input type='submit' value='Search'></form>");
    if (shape == "title")
        return Page("Thank you, your link was added", SubmitForm(shape, field, ""));
    if (shape == "titletip")
        return Page("Links are listed successfully within a day.", SubmitForm(shape, field, ""));
    return Page("Add your software", "<p>Unknown shape.</p>");
}

// Serves /form/<shape> and the answers to its posts, /answer/<shape>.
class Server {
public:
    explicit Server(const std::string& field) : m_field(field)
    {
        auto& s = m_server.Server();
        s.Get(R"(/form/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
            res.set_content(FormPage(req.matches[1], m_field), "text/html; charset=utf-8");
        });
        s.Post(R"(/answer/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                ++m_posts[req.matches[1]];
            }
            res.set_content(AnswerPage(req.matches[1], m_field), "text/html; charset=utf-8");
        });
        s.set_keep_alive_max_count(1);
        s.new_task_queue = [] { return new httplib::ThreadPool(16); };
        m_server.Start();
    }
    ~Server() { m_server.Stop(); }

    std::string Url(const std::string& path) const { return m_server.Url(path); }
    int Posts(const std::string& shape)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_posts[shape];
    }

private:
    std::string m_field;
    LoopbackServer m_server;
    std::mutex m_mutex;
    std::map<std::string, int> m_posts;
};

// Runs the sites through the dispatcher, ticking it by hand, to the end of the run. A site still going
// once the page after its press was walked has nothing more to decide: its time-out is shortened then.
// Returns the dialog, shown and finished, for the caller to read and destroy.
inline CAutoSubmitDlg* RunDispatcher(std::vector<std::shared_ptr<ISubmitSite>> sites)
{
    const int count = static_cast<int>(sites.size());
    std::map<void*, int> walks;
    CIEView::SetWalkObserver([&walks](const CIEView& view, const CIEView::WalkReport&) {
        if (++walks[view.GetSiteRecord()] < 2 || view.m_nStep != STEP_CLICKED)
            return;
        for (wxWindow* window : wxTopLevelWindows) {
            auto* frame = dynamic_cast<CSubmitWnd*>(window);
            if (frame && frame->m_pView == &view)
                frame->m_pView->SetTimerPeriods(std::chrono::milliseconds(50), std::chrono::milliseconds(100));
        }
    });
    auto* dlg = new CAutoSubmitDlg(std::move(sites), nullptr);
    dlg->SetTickPeriod(3600 * 1000);
    dlg->Show();
    dlg->OnBnClickedStart();
    PumpUntil([&] {
        if (dlg->m_nProcessed < count) {
            dlg->Tick();
            PumpUntil([] { return false; }, std::chrono::milliseconds(20));   // pacing only
        }
        return dlg->m_nProcessed == count;
    }, std::chrono::seconds(120));
    CIEView::SetWalkObserver(nullptr);
    return dlg;
}

// A shape and the end the program's classifier gives the site.
struct Case {
    const char* shape;
    const char* message;
};

// The run's outcome, for either program's records: each site's end, the dialog's counts (a time-out is
// the only failure here), and one post per site: the page sent back is never pressed again, and the
// full form below the short one never.
template <class Record>
void ExpectEnds(const CAutoSubmitDlg& dlg, Server& server, const std::vector<Case>& cases,
                const std::vector<Record*>& sites)
{
    ASSERT_EQ(dlg.m_nProcessed, static_cast<int>(cases.size()));
    int timeOuts = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].shape);
        const bool timedOut = std::string(cases[i].message) == "Time out!";
        timeOuts += timedOut ? 1 : 0;
        EXPECT_EQ(FieldText(sites[i]->szerrormsg), cases[i].message);
        EXPECT_EQ(FieldText(sites[i]->szstate), timedOut ? "Submit-Error" : "Submit-OK");
        EXPECT_EQ(server.Posts(cases[i].shape), 1);
    }
    EXPECT_EQ(dlg.m_nFailed, timeOuts);
    EXPECT_EQ(dlg.m_nSucceeded, static_cast<int>(cases.size()) - timeOuts);
    EXPECT_EQ(server.Posts("full"), 0);
}

} // namespace repeated_text
