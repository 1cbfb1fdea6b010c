#include "tests/ferncliff/FernAppHarness.h"

#include "ferncliff/core/PadData.h"
#include "ferncliff/ui/DlgPad.h"
#include "ferncliff/ui/FernMainFrame.h"
#include "ferncliff/ui/HalvynDoc.h"

#include <wx/textctrl.h>

#include <algorithm>

void BeginNewRun(bool newConfigFolder)
{
    BeginNewRunOfAnyProgram(newConfigFolder);
    // What a new process starts with.
    ClearProjectData(g_padData);
    g_padData.m_szUserFile[0] = '\0';
    std::fill(std::begin(g_padData.m_column_width), std::end(g_padData.m_column_width), 0);
    g_padData.m_arrKeywords.clear();
    g_padData.m_arrCategoryWords.clear();
    g_padData.m_nRunningJobs = 0;
    g_bRankUpdating = 0;
}

CFerncliffApp& App()
{
    return *GetFerncliffApp();
}

CMainFrame* Frame()
{
    return App().GetMainFrame();
}

CHalvynDoc* Doc()
{
    return App().GetDocManager() ? dynamic_cast<CHalvynDoc*>(App().GetDocManager()->GetProjectDoc()) : nullptr;
}

CHalvynView* SiteList()
{
    return Frame() ? Frame()->GetSiteList() : nullptr;
}

void FillDescriptionAndPressOk(wxDialog* dialog, const Description& d)
{
    auto set = [dialog](int id, const std::string& text) {
        static_cast<wxTextCtrl*>(dialog->FindWindow(id))->ChangeValue(wxString::FromUTF8(text));
    };
    set(CDLGPAD::IDC_PADURL, d.padUrl);
    set(CDLGPAD::IDC_TITLE, d.title);
    set(CDLGPAD::IDC_EMAIL, d.email);
    set(CDLGPAD::IDC_WEBSITE, d.website);
    PressButton(dialog, wxID_OK);
}

int AnswerNewProject(wxDialog* dialog, const Description& description)
{
    if (!dynamic_cast<CDLGPAD*>(dialog))
        return wxID_NO;  // the save question
    dialog->CallAfter([dialog, description] { FillDescriptionAndPressOk(dialog, description); });
    return wxID_NONE;
}

int main(int argc, char** argv)
{
    return RunProgramTests(argc, argv, "ferncliff-app-test", [] { return new TestApp<CFerncliffApp>; });
}
