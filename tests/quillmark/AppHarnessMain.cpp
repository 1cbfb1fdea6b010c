/*
 * Puts the Quillmark harness over the shared one. BeginNewRun brings the process-wide data back to
 * what a fresh process holds. The accessors reach the application, frame, document and site list,
 * and each gives null when that part is absent. FillDetailsAndPressOk fills the details dialog's
 * controls by id and presses OK. main hands the shared test runner a factory for the application
 * under test.
 */
#include "tests/quillmark/AppHarness.h"

#include "quillmark/core/AppData.h"
#include "quillmark/ui/ItemView.h"
#include "quillmark/ui/MainFrame.h"
#include "quillmark/ui/QuillmarkDoc.h"

#include <wx/choice.h>
#include <wx/textctrl.h>

#include <cstdlib>

void BeginNewRun(bool newConfigFolder)
{
    // The shared part resets what any program needs; the lines below reset Quillmark's own
    // globals.
    BeginNewRunOfAnyProgram(newConfigFolder);
    // What a new process starts with.
    FreeDocumentData();
    for (PPCENGINE* record : g_appData.m_arrPPCEngines)
        std::free(record);
    g_appData.m_arrPPCEngines.clear();
    CAppData& d = g_appData;
    // Emptying the first character is enough for these C strings to read as empty.
    for (char* text : {d.m_szUserFile, d.m_szurl, d.m_email, d.m_firstname, d.m_lastname, d.m_shortdescript,
                       d.m_longdescript, d.m_title, d.m_password, d.m_user, d.m_keyword, d.m_country, d.m_category,
                       d.m_telephone, d.m_category_addon1, d.m_address, d.m_zip, d.m_city, d.m_szHost})
        text[0] = '\0';
    d.m_arrKeywords.clear();
    d.m_arrCategoryWords.clear();
    d.m_nRunningJobs = 0;
    d.m_bRankUpdating = 0;
    // The frame's animation counter is static, so it would otherwise carry over from one run to
    // the next.
    CMainFrame::s_animationCounter = 0;
}

CQuillmarkApp& App()
{
    return *GetQuillmarkApp();
}

CMainFrame* Frame()
{
    return App().GetMainFrame();
}

CQuillmarkDoc* Doc()
{
    // The dynamic_cast gives null if the project document is not a CQuillmarkDoc. A missing
    // document manager, as after a cancelled start, also gives null.
    return App().GetDocManager() ? dynamic_cast<CQuillmarkDoc*>(App().GetDocManager()->GetProjectDoc()) : nullptr;
}

CQuillmarkView* SiteList()
{
    CMainFrame* frame = Frame();
    // Null when there is no frame or no item view yet, so callers can ask before start-up is done.
    return frame && frame->GetItemView() ? frame->GetItemView()->m_pSiteList : nullptr;
}

void FillDetailsAndPressOk(wxDialog* dialog, const WebsiteDetails& details)
{
    auto set = [dialog](int id, const std::string& text) {
        // The cast takes each id to name a text control. ChangeValue sets the text without sending
        // a change event.
        static_cast<wxTextCtrl*>(dialog->FindWindow(id))->ChangeValue(wxString::FromUTF8(text));
    };
    set(1000, details.url);
    set(1006, details.title);
    set(1001, details.email);
    set(1003, details.firstname);
    set(1004, details.lastname);
    // The country choice is set only if the dialog has that control.
    if (auto* country = static_cast<wxChoice*>(dialog->FindWindow(1019)))
        country->SetStringSelection(wxString::FromUTF8(details.country));
    PressButton(dialog, wxID_OK);
}

bool StartWithDefaultDetails()
{
    DialogAnswerer answers([](wxDialog* dialog) {
        // The fill runs on a later turn of the event loop, once the modal loop is running. The
        // handler itself returns wxID_NONE and leaves the dialog open for it.
        dialog->CallAfter([dialog] { FillDetailsAndPressOk(dialog); });
        return int(wxID_NONE);
    });
    return StartProgram();
}

int main(int argc, char** argv)
{
    // The lambda makes the application object each time the runner starts the program.
    return RunProgramTests(argc, argv, "quillmark-app-test", [] { return new TestApp<CQuillmarkApp>; });
}
