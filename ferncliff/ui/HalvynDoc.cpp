#include "ferncliff/ui/HalvynDoc.h"

#include "core/TextUtil.h"
#include "ferncliff/core/PadData.h"
#include "ferncliff/core/PadProjectFile.h"
#include "ferncliff/ui/DlgPad.h"
#include "ferncliff/ui/FernMainFrame.h"
#include "ferncliff/ui/HalvynView.h"

#include <wx/app.h>

#include <cstring>
#include <vector>

wxIMPLEMENT_DYNAMIC_CLASS(CHalvynDoc, CProjectDocument);

const ProjectFileType CHalvynDoc::kFileType = {
    "Halvyn File (*.PAD)",
    "*.PAD;*.pad",
    "PAD",
    "Halvyn File (*.PAD)|*.PAD;*.pad|All files (*)|*",
    "Halvyn.Document",
    "HalvynT",
};

namespace {

// The description texts of a project, kept aside while the description dialog of New runs.
class CDescriptionDraft {
public:
    explicit CDescriptionDraft(CPadData& data)
        : m_data(data)
    {
        for (const PadTextField& field : PadTextFields(data))
            m_texts.emplace_back(field.text, field.text + strnlen(field.text, field.width));
    }
    void Restore()
    {
        size_t i = 0;
        for (const PadTextField& field : PadTextFields(m_data))
            CopyField(field.text, field.width, m_texts[i++]);
    }

private:
    CPadData& m_data;
    std::vector<std::string> m_texts;
};

}  // namespace

CHalvynDoc::CHalvynDoc()
    : CProjectDocument(kFileType)
{
}

std::span<char> CHalvynDoc::RememberedFileField()
{
    return g_padData.m_szUserFile;
}

CMainFrame* CHalvynDoc::GetMainFrame() const
{
    return dynamic_cast<CMainFrame*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
}

CHalvynView* CHalvynDoc::GetSiteList() const
{
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetSiteList() : nullptr;
}

void CHalvynDoc::ReleaseRecordHolders()
{
    if (CMainFrame* frame = GetMainFrame())
        frame->BringBackgroundWorkToRest();
    if (CHalvynView* list = GetSiteList())
        list->ResetList();
}

bool CHalvynDoc::MakeNewProject()
{
    // The dialog starts from an empty description, as a new project does, but the open project's texts
    // are kept aside: Cancel puts them back, and its site records were never touched.
    CDescriptionDraft draft(g_padData);
    for (const PadTextField& field : PadTextFields(g_padData))
        field.text[0] = '\0';
    CDLGPAD dlg(nullptr);
    if (dlg.ShowModal() != wxID_OK) {
        draft.Restore();
        return false;
    }

    // OK stored the dialog's fields into g_padData; the new project's records take the old ones' place.
    ReleaseRecordHolders();
    CDescriptionDraft confirmed(g_padData);
    ClearProjectData(g_padData);
    InitDocumentData(g_padData);
    confirmed.Restore();
    return true;
}

int CHalvynDoc::ReadProjectFile(const std::string& path, const std::function<void()>& releaseHolders)
{
    return LoadPadProjectFile(g_padData, path, releaseHolders);
}

int CHalvynDoc::WriteProjectFile(const std::string& path)
{
    return SavePadProjectFile(g_padData, path);
}

void CHalvynDoc::ShowProject()
{
    if (CHalvynView* list = GetSiteList()) {
        list->ResetList();
        list->OnInitialUpdate();
    }
    SetProjectTitle(g_padData.m_title);
    BuildPadKeywordLists(g_padData);
}
