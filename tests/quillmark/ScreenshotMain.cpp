// Takes the README's picture of Quillmark's main window: starts the real program with a sample project
// in a configuration folder of its own, under the X server it is given (Xvfb), and saves the screen
// as a PNG file. Usage: quillmark_screenshot <file.png> [--print-preview]; with --print-preview the
// picture is the site list's print preview window instead.

#include "quillmark/core/AppData.h"
#include "core/IEView.h"
#include "core/TextUtil.h"
#include "tests/support/LoopbackServer.h"
#include "ui/BrowseView.h"
#include "quillmark/ui/DomainDlg.h"
#include "quillmark/ui/ItemView.h"
#include "ui/ListPrinter.h"
#include "quillmark/ui/MainFrame.h"
#include "quillmark/ui/QuillmarkApp.h"
#include "quillmark/ui/QuillmarkDoc.h"
#include "quillmark/ui/QuillmarkView.h"

#include <wx/choice.h>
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

// Absolute path of the PNG to write, set in main before the app starts.
std::string g_output;
std::string g_home;
bool g_printPreview = false;

// The submission page shown in the browser tab: a directory's form, served on loopback.
const char kAddUrlPage[] = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>Add your site</title>
<style>body{font-family:sans-serif;margin:24px;color:#222} h1{font-size:20px;color:#2f6db5}
label{display:block;margin-top:10px;font-size:13px} input,textarea{width:360px;padding:3px}
button{margin-top:14px;padding:5px 14px}</style></head><body>
<h1>Example Directory &mdash; add your site</h1>
<form action="/thanks" method="post">
<label>Site URL<input type="text" name="url"></label>
<label>Site title<input type="text" name="title"></label>
<label>Your e-mail<input type="text" name="email"></label>
<label>Keywords<input type="text" name="keywords"></label>
<label>Description<textarea name="description" rows="3"></textarea></label>
<button type="submit">Submit site</button></form></body></html>)";

// Types the sample website's details into the details dialog and confirms them.
class SampleDetails : public wxModalDialogHook {
protected:
    // Answers only the details dialog; any other dialog shown while the hook is registered is
    // cancelled without being shown.
    int Enter(wxDialog* dialog) override
    {
        if (!dynamic_cast<CDomainDlg*>(dialog))
            return wxID_CANCEL;
        // Fills the fields after the dialog is already showing, then sends it an OK button event,
        // which closes it as a click on OK would.
        dialog->CallAfter([dialog] {
            auto set = [dialog](int id, const char* text) {
                // ChangeValue sets the text without sending change events.
                static_cast<wxTextCtrl*>(dialog->FindWindow(id))->ChangeValue(text);
            };
            set(CDomainDlg::IDC_URL, "http://www.harbourbakery.example/");
            set(CDomainDlg::IDC_TITLE, "Harbour Bakery");
            set(CDomainDlg::IDC_EMAIL, "hello@harbourbakery.example");
            set(CDomainDlg::IDC_KEYWORD, "bakery, bread, cakes");
            set(CDomainDlg::IDC_LONGDESCRIPT, "Fresh bread and cakes, baked every morning by the harbour.");
            static_cast<wxChoice*>(dialog->FindWindow(CDomainDlg::IDC_COUNTRY))->SetStringSelection("United Kingdom");
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            ok.SetEventObject(dialog->FindWindow(wxID_OK));
            dialog->ProcessWindowEvent(ok);
        });
        // wxID_NONE lets the dialog show and run normally.
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

class ScreenshotApp : public CQuillmarkApp {
public:
    bool OnInit() override
    {
        // The hook is registered only while StartUp runs, so it answers only the dialogs opened
        // during start-up.
        m_hook.Register();
        if (!StartUp({}))
            return false;
        m_hook.Unregister();
        CMainFrame* frame = GetMainFrame();
        // No window manager maximises the window under Xvfb: it takes the screen itself.
        const wxRect screen = wxDisplay(0u).GetGeometry();
        frame->SetSize(screen);
        frame->GetSplitter()->SetSashPosition(560);

        // A project part-way through its submissions.
        const char* const ok[] = {"Aardvark", "Abacho CH", "Accon DE", "Addurl", "Allestra", "Amfibi"};
        const char* const failed[] = {"Abrahamsearch", "Aecinfo"};
        // Compares every site with both name lists; matching sites take the program's own
        // Submit-OK or Submit-Error text, so the list shows both kinds of state.
        for (SEARCHENGINE* site : g_appData.m_arrEngines) {
            for (const char* name : ok)
                if (std::string(site->szname) == name)
                    CopyField(site->szstate, g_appData.m_strSubmitOK);
            for (const char* name : failed)
                if (std::string(site->szname) == name)
                    CopyField(site->szstate, g_appData.m_strSubmitError);
        }
        CQuillmarkView* sites = frame->GetItemView()->m_pSiteList;
        // The list shows the new states only after it is refreshed.
        sites->RefreshStates();
        sites->SetColumnWidth(CQuillmarkView::COL_NAME, 130);
        sites->SetColumnWidth(CQuillmarkView::COL_COUNTRY, 110);
        sites->SetColumnWidth(CQuillmarkView::COL_STATE, 110);
        sites->SelectAndFocus(0);

        // The selected manual site shown in the browser pane, filled from the website's details. Its
        // page is the loopback fixture above, never the site's real address.
        m_server.Server().Get("/add-url", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(kAddUrlPage, "text/html");
        });
        m_server.Start();
        SEARCHENGINE* site = sites->RowSite(0);
        // Points row 0's site at the loopback page before it is opened in the browser pane.
        CopyField(site->szurl, m_server.Url("/add-url"));
        frame->OpenSiteInBrowser(site, false, true);
        frame->SetStatusText("Ready", 0);

        if (g_printPreview) {
            sites->SetColumnWidth(CQuillmarkView::COL_COUNTRY, 100);
            // Sends the list the same menu command as choosing print preview; the preview frame it
            // opens is then looked up among the top-level windows.
            wxCommandEvent preview(wxEVT_MENU, wxID_PREVIEW);
            sites->GetEventHandler()->ProcessEvent(preview);
            for (wxWindow* top : wxTopLevelWindows)
                if (auto* shown = dynamic_cast<CListPreviewFrame*>(top))
                    m_preview = shown;
            if (m_preview) {
                // Places the preview 200 px to the right of the screen's left edge and makes it
                // 560 px wide and full height.
                m_preview->SetSize(wxRect(screen.x + 200, screen.y, 560, screen.height));
                if (wxPrintPreviewBase* preview = m_preview->GetPreview())
                    preview->SetZoom(50);
            }
        }
        m_shot.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { TakeShot(); });
        // Waits 4 seconds, so the windows and the browser page have time to draw before the shot.
        m_shot.StartOnce(4000);
        return true;
    }

private:
    void TakeShot()
    {
        GdkWindow* root = gdk_get_default_root_window();
        const int width = gdk_window_get_width(root);
        const int height = gdk_window_get_height(root);
        wxRect area(0, 0, width, height);
        if (m_preview)
            area = m_preview->GetScreenRect().Intersect(area);
        GdkPixbuf* pixels = gdk_pixbuf_get_from_window(root, area.x, area.y, area.width, area.height);
        GError* error = nullptr;
        if (!pixels || !gdk_pixbuf_save(pixels, g_output.c_str(), "png", &error, nullptr)) {
            std::fprintf(stderr, "cannot save %s: %s\n", g_output.c_str(), error ? error->message : "no picture");
            m_result = 1;
        }
        if (pixels)
            g_object_unref(pixels);
        if (error)
            g_error_free(error);
        if (m_preview)
            m_preview->Destroy();
        // Closing the main frame ends the app, and OnExit then returns m_result as the exit code.
        GetMainFrame()->Close(true);
    }

    int OnExit() override
    {
        CQuillmarkApp::OnExit();
        return m_result;
    }

    SampleDetails m_hook;
    CListPreviewFrame* m_preview = nullptr;
    LoopbackServer m_server;
    wxTimer m_shot;
    int m_result = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    // Takes exactly one path, optionally followed by --print-preview; anything else prints the
    // usage and exits with 2.
    if (argc != 2 && !(argc == 3 && std::string(argv[2]) == "--print-preview")) {
        std::fprintf(stderr, "usage: %s <file.png> [--print-preview]\n", argv[0]);
        return 2;
    }
    g_printPreview = argc == 3;
    g_output = std::filesystem::absolute(argv[1]).string();
    // mkdtemp replaces the trailing XXXXXX in place, which is why the string's own buffer is
    // passed.
    std::string home = (std::filesystem::temp_directory_path() / "quillmark-shot-XXXXXX").string();
    if (!mkdtemp(home.data()))
        return 2;
    g_home = home;
    // The program's configuration, cache and data go into the temporary folder, so the user's own
    // settings are neither read nor changed.
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);

    // wx sees only the program name, not the PNG path or the flag.
    int fakeArgc = 1;
    wxApp::SetInstance(new ScreenshotApp);
    const int result = wxEntry(fakeArgc, argv);
    std::error_code ignored;
    // Removes the temporary folder whatever the result; a failure to remove it is ignored.
    std::filesystem::remove_all(home, ignored);
    return result;
}
