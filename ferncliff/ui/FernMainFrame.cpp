/*
 * Builds Ferncliff's main frame on the shared submitter frame, from a single static Setup that
 * holds its program names, menu texts and the commands routed to the site list. The constructor
 * puts a CHalvynView site list and a CFernBrowseView browser into the splitter, then builds the
 * menus, the toolbar and the shortcut keys. The overrides connect the shared frame to g_padData:
 * they pick sites, wrap them as PAD submit sites for the dispatcher or a browser tab, feed
 * page-rank results back into the list, and name reports after the program title. The description
 * dialog is opened from the Edit command.
 */
#include "ferncliff/ui/FernMainFrame.h"

#include "core/StopEvent.h"
#include "core/SubmitSelection.h"
#include "core/TextUtil.h"
#include "ferncliff/core/PadData.h"
#include "ferncliff/core/PadSettings.h"
#include "ferncliff/core/PadSubmitSite.h"
#include "ferncliff/ui/DlgPad.h"
#include "ferncliff/ui/FernBrowseView.h"
#include "ferncliff/ui/FernCommandIds.h"
#include "ferncliff/ui/HalvynDoc.h"
#include "ferncliff/ui/HalvynView.h"

#include <wx/dcmemory.h>
#include <wx/splitter.h>

#include <algorithm>
#include <map>
#include <numeric>

namespace {

// Ferncliff's own menu items; the items both programs have take the shared texts.
const std::map<int, const char*>& OwnMenuTexts()
{
    // A function-local static is built once, so the reference Setup holds stays valid for the
    // program's life.
    static const std::map<int, const char*> texts = {
        {ID_FERN_EDIT_DESCRIPTION, "&Edit\tCtrl+E"},
        {ID_FERN_REPORT, "Report"},
        {wxID_ABOUT, "&About Halvyn..."},
    };
    return texts;
}

// The commands of the site list, which takes them whichever view is active.
const int kListCommands[] = {
    wxID_FIND, ID_FERN_EDIT_FINDNEXT, ID_FERN_EDIT_SELECTALL, ID_FERN_EDIT_INVERTSELECTION, ID_FERN_UP, ID_FERN_DOWN,
    wxID_PRINT, wxID_PREVIEW,
};

const CSubmitterFrame::Setup& FerncliffSetup()
{
    // Every call returns this same object, and MenuText and the frame's constructor both read from
    // it.
    static const CSubmitterFrame::Setup setup{
        "Halvyn",
        "Ferncliff",
        {ID_FERN_EDIT_FINDNEXT, ID_FERN_EDIT_SELECTALL, ID_FERN_EDIT_INVERTSELECTION, ID_FERN_UP, ID_FERN_DOWN,
         ID_FERN_REPORT, ID_FERN_AUTO_SUBMIT_ALL, ID_FERN_AUTO_SUBMIT_UNSUCCESSFUL, ID_FERN_PAGERANK_START,
         ID_FERN_PAGERANK_STOP, ID_FERN_INTERNET_OPTION, ID_FERN_VIEW_TOOLBAR, ID_FERN_VIEW_STATUS_BAR,
         ID_FERN_RECENT_FILE_NONE, ID_FERN_BROWSER_BACK, ID_FERN_BROWSER_FORWARD, ID_FERN_BROWSER_STOP,
         ID_FERN_BROWSER_REFRESH, ID_FERN_PAGE_PROGRESS},
        OwnMenuTexts(),
        std::vector<int>(std::begin(kListCommands), std::end(kListCommands)),
        76,
        true,
    };
    return setup;
}

// The program's icon: a fern frond on a round green field.
wxIcon FerncliffIcon()
{
    // Magenta is painted as the background and then turned into the mask, so it shows as
    // transparent.
    wxBitmap bitmap(32, 32, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(wxColour(255, 0, 255)));
        dc.Clear();
        dc.SetPen(wxPen(wxColour(30, 90, 40)));
        dc.SetBrush(wxBrush(wxColour(120, 190, 110)));
        dc.DrawEllipse(1, 1, 30, 30);
        dc.SetPen(wxPen(wxColour(20, 70, 30), 2));
        dc.DrawLine(16, 27, 16, 6);
        for (int y = 8; y <= 24; y += 4) {
            // Each frond's reach shrinks going down. Example: y = 8 gives 3 + 16/3 = 8 pixels, and
            // y = 24 gives 3.
            const int reach = 3 + (24 - y) / 3;
            dc.DrawLine(16, y + 2, 16 - reach, y);
            dc.DrawLine(16, y + 2, 16 + reach, y);
        }
        // The bitmap is released from the memory DC before it is given a mask and copied into the
        // icon.
        dc.SelectObject(wxNullBitmap);
    }
    bitmap.SetMask(new wxMask(bitmap, wxColour(255, 0, 255)));
    wxIcon icon;
    icon.CopyFromBitmap(bitmap);
    return icon;
}

}  // namespace

std::string CMainFrame::MenuText(int id)
{
    return MenuTextOf(FerncliffSetup(), id);
}

int CMainFrame::InitialListWidth()
{
    // The list pane opens as wide as the sum of its default column widths, plus 20 pixels.
    return std::accumulate(std::begin(kDefaultPadColumnWidths), std::end(kDefaultPadColumnWidths), 0) + 20;
}

CMainFrame::CMainFrame(wxDocManager* manager)
    : CSubmitterFrame(manager, FerncliffSetup()),
      m_rankUpdate(std::make_unique<CPageRankUpdate>(kPadSettingsKey, g_bRankUpdating, g_eventStop))
{
    SetIcon(FerncliffIcon());
    m_list = new CHalvynView(GetSplitter(), wxID_ANY);
    SetPanes(m_list, new CFernBrowseView(GetSplitter()), InitialListWidth());
    // The list starts as the active view, so commands aimed at a view reach it first.
    SetActiveView(m_list);

    BuildMenuBar({
        {"&File",
         {wxID_NEW, ID_FERN_EDIT_DESCRIPTION, wxID_OPEN, wxID_SAVE, wxID_SAVEAS, ID_FERN_REPORT, Separator(), wxID_PRINT,
          wxID_PREVIEW, wxID_PRINT_SETUP, Separator(), ID_FERN_RECENT_FILE_NONE, Separator(), wxID_EXIT}},
        {"Submit",
         {ID_FERN_AUTO_SUBMIT_ALL, ID_FERN_AUTO_SUBMIT_UNSUCCESSFUL,
          Submenu("Page Rank", {ID_FERN_PAGERANK_START, ID_FERN_PAGERANK_STOP}), Separator(), ID_FERN_INTERNET_OPTION}},
        {"&Edit",
         {wxID_FIND, ID_FERN_EDIT_FINDNEXT, Separator(), ID_FERN_EDIT_SELECTALL, ID_FERN_EDIT_INVERTSELECTION,
          Separator(), ID_FERN_UP, ID_FERN_DOWN}},
        {"&View", {CheckItem(ID_FERN_VIEW_TOOLBAR), CheckItem(ID_FERN_VIEW_STATUS_BAR)}},
        {"&Help", {wxID_ABOUT}},
    });
    BuildToolBar();
    BuildLockKeyStatusBar();
    // The framework's standard set; the other shortcut texts of the menus are shown, not bound.
    SetKeys({
        {wxACCEL_CTRL, 'N', wxID_NEW},
        {wxACCEL_CTRL, 'O', wxID_OPEN},
        {wxACCEL_CTRL, 'S', wxID_SAVE},
        {wxACCEL_CTRL, 'P', wxID_PRINT},
        {wxACCEL_CTRL, 'Z', wxID_UNDO},
        {wxACCEL_ALT, WXK_BACK, wxID_UNDO},
        {wxACCEL_CTRL, 'X', wxID_CUT},
        {wxACCEL_SHIFT, WXK_DELETE, wxID_CUT},
        {wxACCEL_CTRL, 'C', wxID_COPY},
        {wxACCEL_CTRL, WXK_INSERT, wxID_COPY},
        {wxACCEL_CTRL, 'V', wxID_PASTE},
        {wxACCEL_SHIFT, WXK_INSERT, wxID_PASTE},
        {wxACCEL_NORMAL, WXK_F6, wxID_FORWARD},
        {wxACCEL_SHIFT, WXK_F6, wxID_BACKWARD},
    });

    Bind(wxEVT_MENU, &CMainFrame::OnEditDescription, this, ID_FERN_EDIT_DESCRIPTION);
}

CMainFrame::~CMainFrame()
{
    // No rank is taken into a site list that is going.
    m_rankUpdate->Stop();
}

CHalvynDoc* CMainFrame::GetProjectDoc() const
{
    // This is null when there is no project document, or when it is not a CHalvynDoc.
    return dynamic_cast<CHalvynDoc*>(GetProjectDocument());
}

bool CMainFrame::RouteToViews(wxEvent& event)
{
    // Commands not in kListCommands, and all commands before the list exists, are left for normal
    // routing.
    if (!m_list || std::find(std::begin(kListCommands), std::end(kListCommands), event.GetId()) == std::end(kListCommands))
        return false;
    return m_list->GetEventHandler()->ProcessEventLocally(event);
}

std::string CMainFrame::ReportFileName(const std::string& title)
{
    std::string name;
    for (char c : title)
        name += (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '_' : c;
    // A file name holds at most 255 bytes; the cut never splits a character.
    name.resize(Utf8CutLength(name, 255 - 4));
    // A name that starts with a dot would be a hidden file, and no title proposes no name.
    if (!name.empty() && name.front() == '.')
        name.front() = '_';
    return name.empty() ? std::string() : name + ".HTM";
}

std::string CMainFrame::ProposedReportName() const
{
    // The proposed name follows whatever title g_padData holds at the time of the call.
    return ReportFileName(g_padData.m_title);
}

bool CMainFrame::WriteSubmitReport(const std::string& path)
{
    return m_list && m_list->WriteSubmitReport(path);
}

bool CMainFrame::CanOpenSitesInTabs() const
{
    return GetBrowseView() != nullptr;
}

void CMainFrame::OpenSiteInBrowser(PADSITE* site, bool newTab)
{
    // The tab fills the site's pages from the software description.
    if (site)
        OpenSubmitSiteInBrowser(MakePadSubmitSite(site), newTab, true);
}

bool CMainFrame::CanSubmit() const
{
    return true;
}

void CMainFrame::RunAutoSubmitDialog(std::vector<PADSITE*>& sites)
{
    RunDispatcher(PadSubmitSites(sites));
}

std::vector<PADSITE*> CMainFrame::SitesToSubmit(bool unsuccessfulOnly)
{
    // The selection is drawn from g_padData's site array. The manual method and the submit-OK text
    // are passed on to the shared selector.
    return SelectSitesToSubmit(g_padData.m_arrSites, PADSITE_MANUAL, g_padData.m_strSubmitOK, unsuccessfulOnly);
}

void CMainFrame::AutoSubmit(bool unsuccessfulOnly)
{
    std::vector<PADSITE*> sites = SitesToSubmit(unsuccessfulOnly);
    // "To Unsuccessful Sites" opens the dispatcher also with no site; "To All Sites" only with some.
    if (unsuccessfulOnly || !sites.empty())
        RunAutoSubmitDialog(sites);
}

void CMainFrame::RefreshSiteStates()
{
    if (m_list)
        m_list->RefreshStates();
}

std::vector<CPageRankUpdate::Site> CMainFrame::RankSites() const
{
    return CPageRankUpdate::SitesOf(g_padData.m_arrSites);
}

void CMainFrame::OnRankTaken(void* record, long index)
{
    // The record is cast to PADSITE because RankSites takes its sites from g_padData.m_arrSites.
    if (m_list)
        m_list->OnRowUpdated(static_cast<PADSITE*>(record), index);
}

CJobCounter& CMainFrame::Jobs()
{
    return PadJobs();
}

void CMainFrame::OnEditDescription(wxCommandEvent&)
{
    CDLGPAD dlg(this);
    const bool confirmed = dlg.ShowModal() == wxID_OK;
    // The project is marked modified after the dialog, whichever button ended it.
    MarkProjectModified();
    if (confirmed) {
        // Only a confirmed dialog renames the project. The document takes the program title that
        // OK has just stored.
        BuildPadKeywordLists(g_padData);
        if (CHalvynDoc* doc = GetProjectDoc())
            doc->SetProjectTitle(g_padData.m_title);
    }
}
