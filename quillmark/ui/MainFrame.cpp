#include "quillmark/ui/MainFrame.h"

#include "core/HtmlWriter.h"
#include "core/IEView.h"
#include "core/MessageBox.h"
#include "core/Messages.h"
#include "core/StopEvent.h"
#include "core/SubmitReport.h"
#include "core/SubmitSelection.h"
#include "core/TextUtil.h"
#include "core/UrlParts.h"
#include "quillmark/core/AppData.h"
#include "quillmark/core/LinkWorkers.h"
#include "quillmark/core/QuillmarkSite.h"
#include "quillmark/ui/CalculatorDlg.h"
#include "quillmark/ui/CommandIds.h"
#include "quillmark/ui/DomainDlg.h"
#include "quillmark/ui/ItemView.h"
#include "quillmark/ui/LinkListView.h"
#include "quillmark/ui/QuillmarkDoc.h"
#include "quillmark/ui/QuillmarkView.h"
#include "quillmark/ui/SearchWnd.h"
#include "platform/NotifyTarget.h"
#include "res/QuillmarkImages.h"

#include <wx/gauge.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>

#include <ctime>
#include <map>

int CMainFrame::s_animationCounter = 0;

namespace {

// Quillmark's own menu items; the items both programs have take the shared texts.
const std::map<int, const char*>& OwnMenuTexts()
{
    static const std::map<int, const char*> texts = {
        {ID_EDIT_WEBSITE_INFO, "&Edit website info\tCtrl+E"},
        {ID_CREATE_SUBMIT_REPORT, "Create Submit Report"},
        {ID_SEARCH_LINKS, "Search Links To My Website"},
        {ID_LINKS_REPORT, "Create Links Report"},
        {ID_LINKS_GET_ALL, "Get All"},
        {ID_LINKS_GET_RANK, "Get Page Rank"},
        {ID_LINKS_GET_IP, "Get IP Address"},
        {ID_LINKS_GET_EMAIL, "Get Email Address"},
        {ID_LINKS_STOP, "Stop"},
        {ID_IMPORT_LINKS, "Import Links From File"},
        {ID_OUTPUT_LINKS, "Output Links  To File"},
        {ID_VIEW_ITEM_SITES, "Search Engine Submit"},
        {ID_VIEW_ITEM_PPC, "PPC Manage"},
        {ID_VIEW_ITEM_LINKS, "Link To My Website"},
        {ID_ROI_CALCULATOR, "ROI Calculator"},
        {wxID_ABOUT, "&About Kestry..."},
    };
    return texts;
}

const CSubmitterFrame::Setup& QuillmarkSetup()
{
    static const CSubmitterFrame::Setup setup{
        "Kestry",
        "Quillmark",
        {ID_EDIT_FINDNEXT, ID_EDIT_SELECTALL, ID_EDIT_INVERTSELECTION, ID_UP, ID_DOWN, ID_CREATE_SUBMIT_REPORT,
         ID_AUTO_SUBMIT_ALL, ID_AUTO_SUBMIT_UNSUCCESSFUL, ID_PAGERANK_START, ID_PAGERANK_STOP, ID_INTERNET_OPTION,
         ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, ID_RECENT_FILE_NONE, ID_BROWSER_BACK, ID_BROWSER_FORWARD,
         ID_BROWSER_STOP, ID_BROWSER_REFRESH, ID_PAGE_PROGRESS},
        OwnMenuTexts(),
        // Commands of the active list; disabled when the active view does not take them.
        {wxID_CUT, wxID_COPY, wxID_PASTE, wxID_FIND, ID_EDIT_FINDNEXT, ID_EDIT_SELECTALL, ID_EDIT_INVERTSELECTION,
         ID_UP, ID_DOWN, wxID_PRINT, wxID_PREVIEW},
        77,
        false,
    };
    return setup;
}

struct JobTimerTexts {
    const char* base;
    const char* complete;
    const char* canceled;
};

const JobTimerTexts kJobTimerTexts[3] = {
    {"Searching ", "Search complete!", "Search canceled!"},
    {"Checking ", "Check complete!", "Check canceled!"},
    {"Updating ", "Update complete!", "Update canceled!"},
};

const std::chrono::milliseconds kJobTimerPeriods[3] = {std::chrono::milliseconds(500), std::chrono::milliseconds(300),
                                                       std::chrono::milliseconds(300)};

}  // namespace

std::string CMainFrame::MenuText(int id)
{
    return MenuTextOf(QuillmarkSetup(), id);
}

CMainFrame::CMainFrame(wxDocManager* manager)
    : CSubmitterFrame(manager, QuillmarkSetup())
{
    for (int i = 0; i < 3; ++i) {
        m_jobTimers[i].SetOwner(this, TIMER_SEARCH_LINKS + i);
        m_jobPeriods[i] = kJobTimerPeriods[i];
    }
    SetIcon(wxIcon(quillmark_xpm));

    // The left pane holds the item view's tab strip of the three lists, made with the document.
    wxPanel* left = new wxPanel(GetSplitter(), wxID_ANY);
    left->SetSizer(new wxBoxSizer(wxVERTICAL));
    m_leftHost = left;
    SetPanes(left, new CBrowseView(GetSplitter()), 400);

    BuildMenuBar({
        {"&Project",
         {wxID_NEW, ID_EDIT_WEBSITE_INFO, wxID_OPEN, wxID_SAVE, wxID_SAVEAS, Separator(), wxID_PRINT, wxID_PREVIEW,
          wxID_PRINT_SETUP, Separator(), ID_RECENT_FILE_NONE, Separator(), wxID_EXIT}},
        {"&Edit",
         {wxID_CUT, wxID_COPY, wxID_PASTE, Separator(), wxID_FIND, ID_EDIT_FINDNEXT, Separator(), ID_EDIT_SELECTALL,
          ID_EDIT_INVERTSELECTION, Separator(), ID_UP, ID_DOWN}},
        {"Search Engine Submit",
         {ID_AUTO_SUBMIT_ALL, ID_AUTO_SUBMIT_UNSUCCESSFUL, Separator(), ID_CREATE_SUBMIT_REPORT,
          Submenu("Page Rank", {ID_PAGERANK_START, ID_PAGERANK_STOP}), Separator(), ID_INTERNET_OPTION}},
        {"Link Popularity",
         {ID_SEARCH_LINKS, ID_LINKS_REPORT,
          Submenu("Update My Link Info", {ID_LINKS_GET_ALL, ID_LINKS_GET_RANK, ID_LINKS_GET_IP, ID_LINKS_GET_EMAIL}),
          ID_LINKS_STOP, Separator(), ID_IMPORT_LINKS, ID_OUTPUT_LINKS}},
        {"&View",
         {CheckItem(ID_VIEW_TOOLBAR), CheckItem(ID_VIEW_STATUS_BAR),
          Submenu("Item", {ID_VIEW_ITEM_SITES, ID_VIEW_ITEM_PPC, ID_VIEW_ITEM_LINKS})}},
        {"Tool", {ID_ROI_CALCULATOR}},
        {"&Help", {wxID_ABOUT}},
    });
    BuildToolBar();
    BuildStatusBar();
    // Only these commands act on a key; the other shortcut texts of the menus are shown, not bound.
    const std::pair<int, int> keys[] = {
        {'N', wxID_NEW},  {'O', wxID_OPEN}, {'S', wxID_SAVE},  {'P', wxID_PRINT},         {'F', wxID_FIND},
        {'X', wxID_CUT},  {'C', wxID_COPY}, {'V', wxID_PASTE}, {'A', ID_EDIT_SELECTALL}, {'E', ID_EDIT_WEBSITE_INFO},
    };
    std::vector<wxAcceleratorEntry> entries;
    for (const auto& [key, command] : keys)
        entries.emplace_back(wxACCEL_CTRL, key, command);
    SetKeys(entries);

    Bind(wxEVT_TIMER, &CMainFrame::OnTimer, this);
    Bind(wxEVT_MENU, &CMainFrame::OnEditWebsiteInfo, this, ID_EDIT_WEBSITE_INFO);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { CancelBackgroundWork(); }, ID_LINKS_STOP);
    for (int id : {ID_SEARCH_LINKS, ID_LINKS_REPORT, ID_LINKS_GET_ALL, ID_LINKS_GET_RANK, ID_LINKS_GET_IP,
                   ID_LINKS_GET_EMAIL})
        Bind(wxEVT_MENU, &CMainFrame::OnLinkJobCommand, this, id);
    // Link jobs post from their threads; the messages reach the link list from the event loop.
    m_linkNotifyId = RegisterNotices(
        [this](uint32_t message, void* record, intptr_t index) { OnLinkJobMessage(message, record, index); });
    Bind(wxEVT_MENU, &CMainFrame::OnRoiCalculator, this, ID_ROI_CALCULATOR);
    Bind(wxEVT_MENU, &CMainFrame::OnViewItem, this, ID_VIEW_ITEM_SITES, ID_VIEW_ITEM_LINKS);
    // Import and export act on the link list whichever view is active.
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        if (m_itemView && m_itemView->m_pLinkList)
            m_itemView->m_pLinkList->OnImportLinks();
    }, ID_IMPORT_LINKS);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        if (m_itemView && m_itemView->m_pLinkList)
            m_itemView->m_pLinkList->OnOutputLinksToFile();
    }, ID_OUTPUT_LINKS);
}

CMainFrame::~CMainFrame()
{
    UnregisterNotifyTarget(m_linkNotifyId);
    for (wxTimer& timer : m_jobTimers)
        timer.Stop();
}

CQuillmarkDoc* CMainFrame::GetProjectDoc() const
{
    return dynamic_cast<CQuillmarkDoc*>(GetProjectDocument());
}

void CMainFrame::BuildStatusBar()
{
    wxStatusBar* bar = CreateStatusBar(3);
    const int widths[3] = {-1, 250, 150};
    const int styles[3] = {wxSB_NORMAL, wxSB_NORMAL, wxSB_FLAT};
    bar->SetStatusWidths(3, widths);
    bar->SetStatusStyles(3, styles);
    m_statusText = new wxStaticText(bar, ID_STATUS_TEXT_PANE, wxEmptyString);
    m_jobProgress = new wxGauge(bar, ID_JOB_PROGRESS_PANE, 100, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL);
    bar->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        PlaceStatusControls();
        event.Skip();
    });
    PlaceStatusControls();
    SetStatusText("Ready", 0);
}

void CMainFrame::PlaceStatusControls()
{
    wxStatusBar* bar = GetStatusBar();
    if (!bar || !m_statusText || !m_jobProgress)
        return;
    wxRect rect;
    if (bar->GetFieldRect(1, rect))
        m_statusText->SetSize(rect.Deflate(2));
    if (bar->GetFieldRect(2, rect))
        m_jobProgress->SetSize(rect.Deflate(2));
}

void CMainFrame::OpenSiteInBrowser(SEARCHENGINE* site, bool newTab, bool loadFieldMap)
{
    if (site)
        OpenSubmitSiteInBrowser(MakeQuillmarkSite(site), newTab, loadFieldMap);
}

void CMainFrame::RunAutoSubmitDialog(std::vector<SEARCHENGINE*>& sites)
{
    RunDispatcher(QuillmarkSites(sites));
}

std::vector<SEARCHENGINE*> CMainFrame::SitesToSubmit(bool unsuccessfulOnly)
{
    return SelectSitesToSubmit(g_appData.m_arrEngines, SUBMIT_MANUAL, g_appData.m_strSubmitOK, unsuccessfulOnly);
}

void CMainFrame::AutoSubmit(bool unsuccessfulOnly)
{
    // The dispatcher opens also with no site.
    std::vector<SEARCHENGINE*> sites = SitesToSubmit(unsuccessfulOnly);
    RunAutoSubmitDialog(sites);
}

void CMainFrame::RefreshSiteStates()
{
    if (m_itemView && m_itemView->m_pSiteList)
        m_itemView->m_pSiteList->RefreshStates();
}

std::string CMainFrame::ProposedReportName() const
{
    // "*.HTM", for an address without a host, is proposed as no name (ShowFileDialog).
    return SubmitReportDefaultName(g_appData.m_szurl);
}

bool CMainFrame::WriteSubmitReport(const std::string& path)
{
    return m_itemView && m_itemView->m_pSiteList && m_itemView->m_pSiteList->WriteSubmitReport(path);
}

CPageRankUpdate& CMainFrame::RankUpdate()
{
    return CLinkWorkers::SiteRankUpdate();
}

std::vector<CPageRankUpdate::Site> CMainFrame::RankSites() const
{
    return CPageRankUpdate::SitesOf(g_appData.m_arrEngines);
}

void CMainFrame::OnRankTaken(void* record, long index)
{
    if (m_itemView && m_itemView->m_pSiteList)
        m_itemView->m_pSiteList->OnRowUpdated(static_cast<SEARCHENGINE*>(record), index);
}

void CMainFrame::OnRankUpdateDone()
{
    if (m_itemView && m_itemView->m_pSiteList)
        m_itemView->m_pSiteList->OnRankUpdateDone();
}

void CMainFrame::CancelBackgroundWork()
{
    // "Stop Update" and "Stop" stop every job alike: no worker waits out a download once stopped.
    g_eventStop.Set();
    CLinkWorkers::CancelDownloads();
}

void CMainFrame::StopProgramWork()
{
    // Searches close at once; link workers abandon their downloads and are joined.
    CSearchWnd::DestroyAll();
    CLinkWorkers::StopAll();
}

CJobCounter& CMainFrame::Jobs()
{
    return QuillmarkJobs();
}

void CMainFrame::StopTimers()
{
    for (wxTimer& timer : m_jobTimers)
        timer.Stop();
    CSubmitterFrame::StopTimers();
}

void CMainFrame::OnEditWebsiteInfo(wxCommandEvent&)
{
    CDomainDlg dlg(false, this);
    // Confirmed details are project data like any other: saving them must not be forgotten at exit.
    if (dlg.ShowModal() == wxID_OK)
        MarkProjectModified();
}

CCalculatorDlg* CMainFrame::GetCalculator() const
{
    CCalculatorDlg* dialog = m_calculator.get();
    return dialog && !dialog->IsClosing() && !dialog->IsBeingDeleted() ? dialog : nullptr;
}

void CMainFrame::OnRoiCalculator(wxCommandEvent&)
{
    // One calculator at a time: while it is open the command brings it back. It belongs to this
    // window, so it closes with it.
    if (CCalculatorDlg* dialog = GetCalculator()) {
        dialog->Iconize(false);
        dialog->Show();
        dialog->Raise();
        return;
    }
    m_calculator = new CCalculatorDlg(this);
    m_calculator->Show();
}

void CMainFrame::OnViewItem(wxCommandEvent& event)
{
    if (!m_itemView)
        return;
    const int id = event.GetId();
    m_itemView->SelectTab(MenuText(id));
}

void CMainFrame::StartJobTimer(int timer)
{
    const int i = timer - TIMER_SEARCH_LINKS;
    if (i < 0 || i >= 3)
        return;
    m_jobTimers[i].Start(static_cast<int>(m_jobPeriods[i].count()));
}

bool CMainFrame::IsJobTimerRunning(int timer) const
{
    const int i = timer - TIMER_SEARCH_LINKS;
    return i >= 0 && i < 3 && m_jobTimers[i].IsRunning();
}

void CMainFrame::SetJobTimerPeriod(int timer, std::chrono::milliseconds period)
{
    const int i = timer - TIMER_SEARCH_LINKS;
    if (i >= 0 && i < 3)
        m_jobPeriods[i] = period;
}

void CMainFrame::OnTimer(wxTimerEvent& event)
{
    const int timer = event.GetId();
    if (timer >= TIMER_SEARCH_LINKS && timer <= TIMER_LINK_CHECKS)
        OnJobTimerTick(timer);
    event.Skip();
}

void CMainFrame::OnJobTimerTick(int timer)
{
    const JobTimerTexts& texts = kJobTimerTexts[timer - TIMER_SEARCH_LINKS];
    // The job progress bar steps by 10 and starts again at 0 past its end.
    const int next = m_jobProgress->GetValue() + 10;
    m_jobProgress->SetValue(next > m_jobProgress->GetRange() ? 0 : next);

    ++s_animationCounter;
    if (s_animationCounter > 9) {
        s_animationCounter = 0;
        SetStatusText(texts.base, 0);
    } else if (s_animationCounter % 2 == 0) {
        SetStatusText(wxString(texts.base) + wxString('.', s_animationCounter / 2), 0);
    }

    int running = 0;
    {
        std::lock_guard<std::mutex> lock(g_appData.m_mutexJobs);
        running = g_appData.m_nRunningJobs;
    }
    if (running != 0)
        return;

    m_jobProgress->SetValue(0);
    const bool canceled = g_eventStop.IsSet();
    if (!canceled) {
        for (wxTimer& t : m_jobTimers)
            t.Stop();
    } else {
        m_jobTimers[timer - TIMER_SEARCH_LINKS].Stop();
    }
    // One outcome, one message, with the status bar already back: a links report that could not be
    // written or opened says so instead of the end message.
    SetStatusText("Ready", 0);
    if (FinishLinksReports())
        ShowMessage(canceled ? texts.canceled : texts.complete);
}

bool CMainFrame::FinishLinksReports()
{
    std::vector<LinksReportOutcome> outcomes;
    {
        std::lock_guard<std::mutex> lock(m_reportOutcomes->mutex);
        outcomes.swap(m_reportOutcomes->ended);
    }
    bool fine = true;
    for (const LinksReportOutcome& outcome : outcomes) {
        if (!outcome.written) {
            ShowMessage("Create file error!");
            fine = false;
        } else if (!OpenReportFile(outcome.path)) {
            fine = false;  // it said where the report was saved
        }
    }
    return fine;
}

// ---- The link jobs ----

void CMainFrame::OnLinkJobCommand(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_SEARCH_LINKS:
        StartLinkSearch();
        break;
    case ID_LINKS_REPORT: {
        const std::string path = AskReportPath(LinksReportFileName());
        if (!path.empty())
            StartLinksReport(path);
        break;
    }
    default:
        StartLinkChecks(event.GetId());
        break;
    }
}

void CMainFrame::StartLinkSearch()
{
    // The project is marked modified when the list takes the links found (a search that finds none
    // changes nothing).
    g_eventStop.Reset();
    // Each search counts itself; the counter is never reset, so other running jobs stay counted.
    for (int engine : {LINKSEARCH_GOOGLE, LINKSEARCH_YAHOO}) {
        SEARCHJOB job{};
        job.hlistwnd = m_linkNotifyId;
        job.nengine = engine;
        CopyField(job.szsiteurl, FieldText(g_appData.m_szurl));
        CSearchWnd::Start(job);
    }
    StartJobTimer(TIMER_SEARCH_LINKS);
}

void CMainFrame::StartLinkChecks(int command)
{
    LINKCHECKJOB job{};
    job.bcheckip = command == ID_LINKS_GET_ALL || command == ID_LINKS_GET_IP;
    job.bcheckrank = command == ID_LINKS_GET_ALL || command == ID_LINKS_GET_RANK;
    job.bcheckemail = command == ID_LINKS_GET_ALL || command == ID_LINKS_GET_EMAIL;
    job.hlistwnd = m_linkNotifyId;
    g_eventStop.Reset();
    CLinkWorkers::StartLinkChecks(job);
    StartJobTimer(TIMER_LINK_CHECKS);
}

void CMainFrame::StartLinksReport(const std::string& path)
{
    g_eventStop.Reset();
    // The worker hands the report over before it uncounts itself; the job timer that sees the jobs
    // ended opens it, or tells its failure (FinishLinksReports).
    CLinkWorkers::StartLinksReport(path, FieldText(g_appData.m_szurl),
                                   [outcomes = m_reportOutcomes](const std::string& report, bool written) {
                                       std::lock_guard<std::mutex> lock(outcomes->mutex);
                                       outcomes->ended.push_back({report, written});
                                   });
    StartJobTimer(TIMER_LINKS_REPORT);
}

std::string CMainFrame::LinksReportFileName()
{
    const std::string host = HostOfUrl(FieldText(g_appData.m_szurl).c_str());
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[40];  // room for any int the fields could hold
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return host + "-" + date + ".html";
}

void CMainFrame::OnLinkJobMessage(uint32_t message, void* record, intptr_t index)
{
    CLinkListView* list = m_itemView ? m_itemView->m_pLinkList : nullptr;
    auto* link = static_cast<LINKINFO*>(record);
    if (!list || !link)
        return;
    // The list reads the record under the links lock, and only while it is still in the project.
    if (message == WM_LINK_FOUND)
        list->OnLinkFound(link);
    else if (message == WM_ROW_UPDATED)
        list->OnRowUpdated(link, static_cast<long>(index));
}

