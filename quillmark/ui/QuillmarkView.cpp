#include "quillmark/ui/QuillmarkView.h"

#include "core/MessageBox.h"
#include "core/SubmitReport.h"
#include "quillmark/core/AppData.h"
#include "quillmark/ui/CommandIds.h"
#include "quillmark/ui/MainFrame.h"
#include "quillmark/ui/QuillmarkDoc.h"

#include <wx/toplevel.h>

namespace {

SiteListSetup QuillmarkSetup()
{
    SiteListSetup setup;
    setup.listCommands = {ID_EDIT_FINDNEXT, ID_EDIT_SELECTALL, ID_EDIT_INVERTSELECTION, ID_UP, ID_DOWN};
    setup.autoSubmitSelected = ID_AUTO_SUBMIT_SELECTED;
    setup.openInNewWindow = ID_OPEN_IN_NEW_WINDOW;
    setup.columns = {
        {"Search Engine", wxLIST_FORMAT_LEFT, SiteCell::Name},  {"Country", wxLIST_FORMAT_LEFT, SiteCell::Country},
        {"Type", wxLIST_FORMAT_CENTRE, SiteCell::Type},         {"Rank", wxLIST_FORMAT_CENTRE, SiteCell::Rank},
        {"Submit State", wxLIST_FORMAT_LEFT, SiteCell::State},
    };
    setup.columnWidths = g_appData.m_column_width;
    setup.unSubmit = g_appData.m_strUnSubmit;
    setup.submitOK = g_appData.m_strSubmitOK;
    setup.submitError = g_appData.m_strSubmitError;
    setup.autoMenu = {{ID_AUTO_SUBMIT_SELECTED, "Auto Submit"}, {ID_OPEN_IN_NEW_WINDOW, "Open in new window"}};
    setup.semiMenu = {{ID_OPEN_IN_NEW_WINDOW, "Open in New Window"}};
    return setup;
}

}  // namespace

CQuillmarkView::CQuillmarkView(wxWindow* parent, wxWindowID id) : CSiteListView(parent, id, QuillmarkSetup())
{
}

CMainFrame* CQuillmarkView::Frame() const
{
    return dynamic_cast<CMainFrame*>(wxGetTopLevelParent(const_cast<CQuillmarkView*>(this)));
}

std::vector<void*> CQuillmarkView::SiteRecords() const
{
    return {g_appData.m_arrEngines.begin(), g_appData.m_arrEngines.end()};
}

SiteFields CQuillmarkView::Fields(void* record) const
{
    auto* site = static_cast<SEARCHENGINE*>(record);
    SiteFields fields;
    fields.name = site->szname;
    fields.country = site->szcountry;
    fields.url = site->szurl;
    fields.rank = site->rank;
    fields.automatic = site->nmethod != SUBMIT_MANUAL;
    fields.state = site->szstate;
    fields.stateSize = sizeof site->szstate;
    fields.message = site->szerrormsg;
    return fields;
}

void CQuillmarkView::OpenSite(void* record, bool newTab, bool withFieldMap)
{
    if (CMainFrame* frame = Frame())
        frame->OpenSiteInBrowser(static_cast<SEARCHENGINE*>(record), newTab, withFieldMap);
}

void CQuillmarkView::RunAutoSubmit(const std::vector<void*>& records)
{
    std::vector<SEARCHENGINE*> sites;
    for (void* record : records)
        sites.push_back(static_cast<SEARCHENGINE*>(record));
    if (CMainFrame* frame = Frame())
        frame->RunAutoSubmitDialog(sites);
}

void CQuillmarkView::MarkProjectModified()
{
    if (CMainFrame* frame = Frame())
        frame->MarkProjectModified();
}

std::string CQuillmarkView::ProjectTitle() const
{
    CMainFrame* frame = Frame();
    CQuillmarkDoc* doc = frame ? frame->GetProjectDoc() : nullptr;
    return doc ? doc->GetTitle().utf8_string() : std::string();
}

void CQuillmarkView::DescribeReport(SubmitReportData& data) const
{
    data.headingLabel = "Website";
    data.headingValue = g_appData.m_szurl;
    data.details = {
        {"Title", g_appData.m_title},
        {"Contact Email", g_appData.m_email},
        {"First Name", g_appData.m_firstname},
        {"Last Name", g_appData.m_lastname},
        {"Country", g_appData.m_country},
        {"Category", g_appData.m_category},
        {"Telephone", g_appData.m_telephone},
        {"Keyword", g_appData.m_keyword},
        {"Descript (Short)", g_appData.m_shortdescript},
        {"Descript (Long)", g_appData.m_longdescript},
    };
}

void CQuillmarkView::OnRankUpdateDone()
{
    ShowMessage("Page Rank update finished!");
}
