// Informal timings of the browser adapter's script round trips, for planning the engine's element
// walk. Not a test: run it by hand under a display, e.g. xvfb-run -a scripts/bench.sh bench_browser [rounds].

#include "platform/BrowserAdapter.h"
#include "tests/support/LoopbackServer.h"
#include "tests/bench/BenchLoop.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/webview.h>

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Prints one summary line of millisecond samples. The vector is taken by value, so sorting leaves
// the caller's vector alone. With an even count the median is the upper middle: for 50 samples,
// index 25.
void Report(const char* what, std::vector<double> ms)
{
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms)
        sum += v;
    std::printf("%-44s n=%3zu  median %7.2f ms  mean %7.2f ms  min %7.2f ms  max %7.2f ms\n", what, ms.size(),
                ms[ms.size() / 2], sum / static_cast<double>(ms.size()), ms.front(), ms.back());
}

// Milliseconds elapsed since t0, as a fraction, on the steady clock.
double Since(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The 50 elements are 30 labelled text inputs, 5 textareas, 5 selects with 20 options each, 8
// links, one image and one submit input.
std::string FormPage()
{
    // 50 elements of the kinds the engine looks at.
    std::string body = "<html><head><title>Bench</title></head><body><form action='/done' method='post'>";
    for (int i = 0; i < 30; ++i)
        body += "<label>Field " + std::to_string(i) + " <input type='text' name='field" + std::to_string(i) + "'></label>";
    for (int i = 0; i < 5; ++i)
        body += "<textarea name='area" + std::to_string(i) + "'>text</textarea>";
    for (int i = 0; i < 5; ++i) {
        body += "<select name='list" + std::to_string(i) + "'>";
        for (int k = 0; k < 20; ++k)
            body += "<option>Option " + std::to_string(k) + "</option>";
        body += "</select>";
    }
    for (int i = 0; i < 8; ++i)
        body += "<a href='/link" + std::to_string(i) + "'>Link " + std::to_string(i) + "</a>";
    // The image points at a path that the server does not serve.
    body += "<img src='/missing.png'><input type='submit' name='go' value='Submit'></form></body></html>";
    return body;
}

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }

    int OnRun() override
    {
        // The number of rounds comes from the first argument, at least 1, and is 50 without one. A
        // non-numeric argument gives atoi 0, which is raised to 1.
        const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1].utf8_str())) : 50;
        LoopbackServer server;
        const std::string page = FormPage();
        // The handler captures the page by reference, and the page lives until the function
        // returns, after server.Stop.
        server.Server().Get("/form", [&](const httplib::Request&, httplib::Response& res) { res.set_content(page, "text/html"); });
        // httplib serves at most one request on each keep-alive connection.
        server.Server().set_keep_alive_max_count(1);
        server.Start();

        auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(800, 600));
        {
            CBrowserAdapter browser(frame);
            int loads = 0;
            // Only top-level completions are counted, so the page's frames cannot end the first
            // wait early.
            browser.events.documentComplete = [&](const std::string&, bool top) { loads += top ? 1 : 0; };

            auto t0 = Clock::now();
            browser.Navigate(server.Url("/form"));
            // The wait ends when the page completes or after Pump's 300-second default limit, and
            // the time is printed in either case.
            Pump([&] { return loads == 1; });
            std::printf("first load of the form page (web process start included): %.1f ms\n", Since(t0));

            std::vector<double> bare, wxBare, snap, snapText, apply, pair;
            for (int i = 0; i < rounds; ++i) {
                bool done = false;
                t0 = Clock::now();
                // Each round is timed from the call to its callback, so it measures the whole
                // round trip through the event loop.
                browser.RunScript("return 1;", [&](bool, const std::string&) { done = true; });
                Pump([&] { return done; });
                bare.push_back(Since(t0));
            }

            // wxWidgets' own asynchronous script, for comparison (the adapter does not use it).
            auto* web = dynamic_cast<wxWebView*>(browser.GetWindow());
            bool wxDone = false;
            // The handler is bound once and only sets the flag, so each round clears the flag
            // before its call.
            web->Bind(wxEVT_WEBVIEW_SCRIPT_RESULT, [&](wxWebViewEvent&) { wxDone = true; });
            for (int i = 0; i < rounds; ++i) {
                wxDone = false;
                t0 = Clock::now();
                web->RunScriptAsync("1");
                Pump([&] { return wxDone; });
                wxBare.push_back(Since(t0));
            }

            size_t elements = 0;
            for (int i = 0; i < rounds; ++i) {
                bool done = false;
                CPageSnapshot snapshot;
                t0 = Clock::now();
                browser.TakeSnapshot(false, [&](bool, CPageSnapshot& s, const std::string&) {
                    snapshot = std::move(s);
                    done = true;
                });
                Pump([&] { return done; });
                snap.push_back(Since(t0));
                // Only the last round's element count is kept for the report line.
                elements = snapshot.Elements().size();

                // The decisions are 30 text values, 5 textarea texts and option 3 in each select,
                // which the report calls 35 values and 5 options.
                for (auto& e : snapshot.Elements()) {
                    if (e.GetTag() == "INPUT" && e.GetType() == "text")
                        e.SetValue("value " + e.GetName());
                    else if (e.GetTag() == "TEXTAREA")
                        e.SetValue("a longer text for " + e.GetName());
                    else if (e.GetTag() == "SELECT")
                        e.SelectOption(3);
                }
                done = false;
                const auto t1 = Clock::now();
                browser.ApplyDecisions(snapshot, [&](bool, const ApplyResult&, const std::string&) { done = true; });
                Pump([&] { return done; });
                apply.push_back(Since(t1));
                // The pair sample spans both steps: t0 was taken before the snapshot and t1 only
                // before the apply.
                pair.push_back(Since(t0));

                done = false;
                t0 = Clock::now();
                // A snapshot with texts, whose result is discarded, is timed on its own.
                browser.TakeSnapshot(true, [&](bool, CPageSnapshot&, const std::string&) { done = true; });
                Pump([&] { return done; });
                snapText.push_back(Since(t0));
            }
            SnapshotTexts answers;
            answers.scope = SnapshotTexts::Scope::Answers;
            answers.phrases = {{"ALREADY"}, {"THANK"}, {"SUCCESSFUL"}, {"SUBMITTED"}, {"404", "NOT FOUND"}, {" RUNTIME ERROR "}};
            std::vector<double> snapAnswers, texts;
            for (int i = 0; i < rounds; ++i) {
                bool done = false;
                CPageSnapshot snapshot;
                t0 = Clock::now();
                browser.TakeSnapshot(answers, [&](bool, CPageSnapshot& s, const std::string&) {
                    snapshot = std::move(s);
                    done = true;
                });
                Pump([&] { return done; });
                snapAnswers.push_back(Since(t0));
                done = false;
                t0 = Clock::now();
                // Texts are read from the snapshot just taken, from position 10 on, with the same
                // answer phrases.
                browser.ReadTexts(snapshot, 10, answers, [&](bool, CPageTexts&, const std::string&) { done = true; });
                Pump([&] { return done; });
                texts.push_back(Since(t0));
            }
            // A press reads the page's lines before its click (here a click on a text field, which goes
            // nowhere); the same apply without them, in turn, for comparison; and with a word that the
            // page's labels hold, so that every element's text is read.
            std::vector<double> clickBare, clickLines, clickAll;
            SnapshotTexts labels = answers;
            labels.phrases.push_back({"FIELD"});
            for (int i = 0; i < rounds; ++i) {
                // Each round runs the three variants in turn, so their samples interleave: 0 reads
                // no texts, 1 reads the answer phrases, and 2 reads those plus FIELD.
                for (const int lines : {0, 1, 2}) {
                    bool done = false;
                    CPageSnapshot snapshot;
                    // Each apply gets a new, untimed snapshot, because the click decision is set
                    // on one of its elements.
                    browser.TakeSnapshot(false, [&](bool, CPageSnapshot& s, const std::string&) {
                        snapshot = std::move(s);
                        done = true;
                    });
                    Pump([&] { return done; });
                    // The click decision goes on field0 alone.
                    for (auto& e : snapshot.Elements())
                        if (e.GetName() == "field0")
                            e.Click();
                    done = false;
                    t0 = Clock::now();
                    // An empty SnapshotTexts reads no lines before the click.
                    browser.ApplyDecisions(snapshot, lines == 0 ? SnapshotTexts{} : lines == 1 ? answers : labels,
                                           [&](bool, const ApplyResult&, const std::string&) { done = true; });
                    Pump([&] { return done; });
                    (lines == 0 ? clickBare : lines == 1 ? clickLines : clickAll).push_back(Since(t0));
                }
            }
            std::printf("form page: %zu elements in the snapshot\n", elements);
            Report("adapter RunScript(\"return 1;\")", bare);
            Report("wxWebView::RunScriptAsync(\"1\")", wxBare);
            Report("snapshot without texts", snap);
            Report("apply (35 values, 5 options)", apply);
            Report("snapshot + apply", pair);
            Report("snapshot with every element's text", snapText);
            Report("snapshot with the texts answers need", snapAnswers);
            Report("texts answers need after position 10", texts);
            Report("apply of a click", clickBare);
            Report("apply of a click, the lines read before it", clickLines);
            Report("the same, every text holding a word", clickAll);
        }
        frame->Destroy();
        Pump([] { return true; });
        // The server stops last, after the browser and frame are gone.
        server.Stop();
        return 0;
    }
};

} // namespace

// RunBenchApp installs BenchApp and clears the proxy variables before wxEntry runs it.
int main(int argc, char** argv)
{
    return RunBenchApp(new BenchApp, argc, argv);
}
