/*
 * Specialises the shared site list for the project's search engines. The setup supplies five
 * columns, their widths, the submit-state texts and two menus. SiteRecords supplies g_appData's
 * engines, Fields adds each engine's country, OpenSite passes a record to the main frame's
 * browser, and DescribeReport fills the submit report with the website's details.
 */
#include "quillmark/ui/QuillmarkView.h"

#include "core/MessageBox.h"
#include "core/SubmitReport.h"
#include "quillmark/core/AppData.h"
#include "quillmark/ui/CommandIds.h"
#include "quillmark/ui/MainFrame.h"
#include "quillmark/ui/QuillmarkDoc.h"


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
    // The pay-per-click list shares these stored widths, so both lists resize from the same
    // entries.
    setup.columnWidths = g_appData.m_column_width;
    // The three texts shown in the submit-state column come from the project data.
    setup.unSubmit = g_appData.m_strUnSubmit;
    setup.submitOK = g_appData.m_strSubmitOK;
    setup.submitError = g_appData.m_strSubmitError;
    // The auto menu adds Auto Submit before the new-window entry, and the semi menu holds only the
    // new-window entry.
    setup.autoMenu = {{ID_AUTO_SUBMIT_SELECTED, "Auto Submit"}, {ID_OPEN_IN_NEW_WINDOW, "Open in new window"}};
    setup.semiMenu = {{ID_OPEN_IN_NEW_WINDOW, "Open in New Window"}};
    return setup;
}

}  // namespace

CQuillmarkView::CQuillmarkView(wxWindow* parent, wxWindowID id) : CSiteListOf(parent, id, QuillmarkSetup())
{
}

std::vector<void*> CQuillmarkView::SiteRecords() const
{
    return {g_appData.m_arrEngines.begin(), g_appData.m_arrEngines.end()};
}

SiteFields CQuillmarkView::Fields(void* record) const
{
    // The base list fills the common fields, and only the country is read here from the
    // SEARCHENGINE record.
    SiteFields fields = CSiteListOf::Fields(record);
    fields.country = static_cast<SEARCHENGINE*>(record)->szcountry;
    return fields;
}

void CQuillmarkView::OpenSite(void* record, bool newTab, bool withFieldMap)
{
    // Without a main frame the site is not opened.
    if (CMainFrame* frame = MainFrame())
        frame->OpenSiteInBrowser(static_cast<SEARCHENGINE*>(record), newTab, withFieldMap);
}

void CQuillmarkView::DescribeReport(SubmitReportData& data) const
{
    // The report's heading is the project website's address, followed by ten label and value pairs
    // in this order.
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
