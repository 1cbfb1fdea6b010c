// Takes the README's picture of Ferncliff's main window: starts the real program with a sample project
// in a configuration folder of its own, under the X server it is given (Xvfb), and saves the screen as
// a PNG file. Usage: ferncliff_screenshot <file.png>

#include "core/TextUtil.h"
#include "ferncliff/ui/DlgPad.h"
#include "ferncliff/ui/FernMainFrame.h"
#include "ferncliff/ui/FerncliffApp.h"
#include "ferncliff/ui/HalvynDoc.h"
#include "ferncliff/ui/HalvynView.h"
#include "ferncliff/core/PadData.h"
#include "tests/support/LoopbackServer.h"

#include <wx/display.h>
#include <wx/modalhook.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <gdk/gdk.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Absolute path of the PNG to write. main sets it before the program starts, and TakeShot reads
// it.
std::string g_output;

// The submission page shown in the browser tab: a download site's form, served on loopback.
const char kSubmitPage[] = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>Submit your software</title>
<style>body{font-family:sans-serif;margin:24px;color:#222} h1{font-size:20px;color:#2f7d3a}
label{display:block;margin-top:10px;font-size:13px} input,textarea{width:360px;padding:3px}
button{margin-top:14px;padding:5px 14px}</style></head><body>
<h1>Example Downloads &mdash; submit your software</h1>
<form action="/thanks" method="post">
<label>PAD file URL<input type="text" name="pad_url"></label>
<label>Program name<input type="text" name="program"></label>
<label>Your e-mail<input type="text" name="email"></label>
<label>Comments<textarea name="comments" rows="3"></textarea></label>
<button type="submit">Submit software</button></form></body></html>)";

// Types the sample program's description into the description dialog and confirms it.
class SampleDescription : public wxModalDialogHook {
protected:
    // While registered, the hook answers every modal dialog. Any dialog other than the description
    // dialog is cancelled. The description dialog returns wxID_NONE so it shows normally, and its
    // fields are filled once it runs.
    int Enter(wxDialog* dialog) override
    {
        if (!dynamic_cast<CDLGPAD*>(dialog))
            return wxID_CANCEL;
        // CallAfter defers the typing until the dialog's own modal loop is running, so OK ends
        // that loop rather than acting before ShowModal.
        dialog->CallAfter([dialog] {
            auto set = [dialog](int id, const char* text) {
                // Each id is taken to be a wxTextCtrl. ChangeValue sets the text without sending a
                // text-change event.
                static_cast<wxTextCtrl*>(dialog->FindWindow(id))->ChangeValue(text);
            };
            set(CDLGPAD::IDC_PADURL, "http://www.harbourtools.example/pad/notepad.xml");
            set(CDLGPAD::IDC_TITLE, "Harbour Notepad");
            set(CDLGPAD::IDC_EMAIL, "author@harbourtools.example");
            set(CDLGPAD::IDC_WEBSITE, "http://www.harbourtools.example/");
            set(CDLGPAD::IDC_COMPANY, "Harbour Tools");
            // A button event from the dialog's own OK button runs the dialog's OK handling, checks
            // included, as a click would.
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            ok.SetEventObject(dialog->FindWindow(wxID_OK));
            dialog->ProcessWindowEvent(ok);
        });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

class ScreenshotApp : public CFerncliffApp {
public:
    bool OnInit() override
    {
        // The hook is registered only around StartUp, so it answers only the first-start
        // description dialog.
        m_hook.Register();
        // An empty argument list opens no project, so StartUp asks for a new one. A false result
        // ends the program with no window.
        if (!StartUp({}))
            return false;
        m_hook.Unregister();
        CMainFrame* frame = GetMainFrame();
        // No window manager maximises the window under Xvfb: it takes the screen itself.
        frame->SetSize(wxDisplay(0u).GetGeometry());
        frame->GetSplitter()->SetSashPosition(420);

        // A project part-way through its submissions.
        CHalvynView* sites = frame->GetSiteList();
        // Only the first 12 rows change, and manual rows are skipped. Rows 3 and 8 (row % 5 == 3)
        // get the error state and the others get the OK state. Ranks run 0 to 6, then 0 to 4.
        for (long row = 0; row < 12 && row < sites->GetItemCount(); ++row) {
            PADSITE* site = sites->RowSite(row);
            if (site->nmethod == PADSITE_MANUAL)
                continue;
            CopyField(site->szstate, row % 5 == 3 ? g_padData.m_strSubmitError : g_padData.m_strSubmitOK);
            site->rank = static_cast<int>(row % 7);
        }
        // The records were changed behind the list, so its rows and columns are removed and
        // OnInitialUpdate builds it again from them.
        sites->DeleteAllItems();
        while (sites->GetColumnCount() > 0)
            sites->DeleteColumn(0);
        sites->OnInitialUpdate();
        sites->SetColumnWidth(CHalvynView::COL_NAME, 150);
        sites->SetColumnWidth(CHalvynView::COL_STATE, 110);
        // Row 2 is selected, the same row whose page the browser pane opens below.
        sites->SelectAndFocus(2);

        // The selected site's page in the browser pane: the loopback fixture above, never its real address.
        m_server.Server().Get("/submit", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(kSubmitPage, "text/html");
        });
        // The server is started before its URL is read into the site record.
        m_server.Start();
        PADSITE* site = sites->RowSite(2);
        // The site's address becomes the loopback URL, so the pane loads kSubmitPage.
        CopyField(site->szurl, m_server.Url("/submit"));
        frame->OpenSiteInBrowser(site, false);
        frame->SetStatusText("Ready", 0);

        m_shot.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { TakeShot(); });
        // A single shot after 8000 ms gives the window and the browser page time to draw.
        m_shot.StartOnce(8000);
        return true;
    }

private:
    void TakeShot()
    {
        // The root window covers the whole X screen, not just the frame.
        GdkWindow* root = gdk_get_default_root_window();
        GdkPixbuf* pixels = gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root), gdk_window_get_height(root));
        GError* error = nullptr;
        // A missing pixbuf or a failed save is reported, using the GError text when there is one.
        // m_result becomes the exit code.
        if (!pixels || !gdk_pixbuf_save(pixels, g_output.c_str(), "png", &error, nullptr)) {
            std::fprintf(stderr, "cannot save %s: %s\n", g_output.c_str(), error ? error->message : "no picture");
            m_result = 1;
        }
        if (pixels)
            g_object_unref(pixels);
        if (error)
            g_error_free(error);
        // Clearing the modified flag keeps Close from asking the save question, which nothing here
        // would answer.
        GetMainFrame()->GetProjectDoc()->Modify(false);
        GetMainFrame()->Close(true);
    }

    int OnExit() override
    {
        CFerncliffApp::OnExit();
        // The base OnExit runs first, then 1 is returned if the shot failed.
        return m_result;
    }

    SampleDescription m_hook;
    LoopbackServer m_server;
    wxTimer m_shot;
    int m_result = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <file.png>\n", argv[0]);
        return 2;
    }
    g_output = std::filesystem::absolute(argv[1]).string();
    // mkdtemp replaces the XXXXXX in place. A failure exits with 2, as a usage error does.
    std::string home = (std::filesystem::temp_directory_path() / "ferncliff-shot-XXXXXX").string();
    if (!mkdtemp(home.data()))
        return 2;
    // Configuration, cache and data all point under the temporary folder, so the run uses settings
    // of its own, and the folder is removed afterwards.
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);

    // The program sees only argv[0], so the PNG path is not taken as a project to open.
    int fakeArgc = 1;
    wxApp::SetInstance(new ScreenshotApp);
    const int result = wxEntry(fakeArgc, argv);
    std::error_code ignored;
    // Removal errors are ignored, and the program's own exit code is returned.
    std::filesystem::remove_all(home, ignored);
    return result;
}
