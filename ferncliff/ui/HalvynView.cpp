/*
 * Builds Ferncliff's site list on the shared CSiteListOf base. HalvynSetup gathers the command
 * ids, the four columns, the column widths and state texts from g_padData, and the two context
 * menus. The overrides hand the base g_padData's site records, open a site through the main frame,
 * and fill the report's heading and details. ResetList empties rows and columns so that
 * ShowProject can fill the list again. CHalvynDocView finds the list through its frame.
 */
#include "ferncliff/ui/HalvynView.h"

#include "core/SubmitReport.h"
#include "ferncliff/core/PadData.h"
#include "ferncliff/ui/FernCommandIds.h"
#include "ferncliff/ui/FernMainFrame.h"
#include "ferncliff/ui/HalvynDoc.h"

#include <wx/app.h>
#include <wx/toplevel.h>

const wxColour CHalvynView::kBackground(245, 253, 254);

namespace {

SiteListSetup HalvynSetup()
{
    SiteListSetup setup;
    setup.listCommands = {ID_FERN_EDIT_FINDNEXT, ID_FERN_EDIT_SELECTALL, ID_FERN_EDIT_INVERTSELECTION, ID_FERN_UP,
                          ID_FERN_DOWN};
    setup.autoSubmitSelected = ID_FERN_AUTO_SUBMIT_SELECTED;
    setup.openInNewWindow = ID_FERN_OPEN_IN_NEW_WINDOW;
    setup.openInBrowser = ID_FERN_OPEN_IN_BROWSER;
    setup.columns = {
        {"Website", wxLIST_FORMAT_LEFT, SiteCell::Name},
        {"Type", wxLIST_FORMAT_CENTRE, SiteCell::Type},
        {"Rank", wxLIST_FORMAT_CENTRE, SiteCell::Rank},
        {"Submit State", wxLIST_FORMAT_LEFT, SiteCell::State},
    };
    setup.columnWidths = g_padData.m_column_width;
    setup.unSubmit = g_padData.m_strUnSubmit;
    setup.submitOK = g_padData.m_strSubmitOK;
    setup.submitError = g_padData.m_strSubmitError;
    const SiteMenuEntry newTab{ID_FERN_OPEN_IN_NEW_WINDOW, "Open In New Window"};
    const SiteMenuEntry browser{ID_FERN_OPEN_IN_BROWSER, "Open In Browser"};
    // autoMenu puts Auto Submit ahead of the two shared open entries; semiMenu offers only those
    // two.
    setup.autoMenu = {{ID_FERN_AUTO_SUBMIT_SELECTED, "Auto Submit"}, newTab, browser};
    setup.semiMenu = {newTab, browser};
    return setup;
}

}  // namespace

CHalvynView::CHalvynView(wxWindow* parent, wxWindowID id) : CSiteListOf(parent, id, HalvynSetup())
{
    SetBackgroundColour(kBackground);
    SetForegroundColour(*wxBLACK);
}

void CHalvynView::ResetList()
{
    ClearRows();
    // Column 0 is deleted each time, because every deletion shifts the remaining columns down.
    while (GetColumnCount() > 0)
        DeleteColumn(0);
    RemoveSortIndicator();
}

std::vector<void*> CHalvynView::SiteRecords() const
{
    // One untyped pointer per site, in g_padData's order; each row's item data is one of these
    // records.
    return {g_padData.m_arrSites.begin(), g_padData.m_arrSites.end()};
}

// Ferncliff's tabs always fill a site's pages from the software description with its field map.
void CHalvynView::OpenSite(void* record, bool newTab, bool)
{
    // Without a main frame nothing opens; the third flag is ignored.
    if (CMainFrame* frame = MainFrame())
        frame->OpenSiteInBrowser(static_cast<PADSITE*>(record), newTab);
}

std::string CHalvynView::PrintTitle() const
{
    return "Halvyn";
}

void CHalvynView::DescribeReport(SubmitReportData& data) const
{
    data.headingLabel = "PAD";
    data.headingValue = g_padData.m_szurl;
    data.details = {
        {"Title", g_padData.m_title},
        {"Contact Email", g_padData.m_email},
        {"REGNOW ID", g_padData.m_regnowid},
        {"ShareIT ID", g_padData.m_shareitid},
    };
    data.closeTable = true;
}

// ---------------------------------------------------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(CHalvynDocView, wxView);

CHalvynView* CHalvynDocView::GetList() const
{
    // Null while the view has no frame.
    return m_frame ? m_frame->GetSiteList() : nullptr;
}
