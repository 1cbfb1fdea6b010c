#include "quillmark/ui/SearchWnd.h"

#include "quillmark/core/LinkServices.h"
#include "quillmark/core/LinkWorkers.h"
#include "quillmark/core/AppData.h"
#include "core/Messages.h"
#include "core/WebQueries.h"
#include "quillmark/core/QuillmarkQueries.h"
#include "platform/BrowserAdapter.h"
#include "platform/HttpClient.h"
#include "platform/Json.h"
#include "platform/ManualResetEvent.h"
#include "platform/NotifyTarget.h"

#include <wx/app.h>
#include <wx/sizer.h>
#include <wx/webview.h>

#include <unordered_set>

namespace {

enum { TIMER_TIMEOUT = 1, TIMER_STOPCHECK = 2, TIMER_PAGELOAD = 3 };

// Every anchor of the top-level document in document order: its resolved address and its text.
constexpr char kAnchorsScript[] = R"JS(
const out = [];
const all = document.getElementsByTagName('*');
for (let i = 0; i < all.length; i++) {
    const el = all[i];
    if (el.tagName !== 'A')
        continue;
    const href = (typeof el.href === 'string') ? el.href : '';
    const text = (typeof el.innerText === 'string') ? el.innerText : String(el.textContent || '');
    out.push([href, text]);
}
return JSON.stringify(out);
)JS";

// The live search windows; UI thread only.
std::unordered_set<CSearchWnd*>& LiveWindows()
{
    static std::unordered_set<CSearchWnd*> windows;
    return windows;
}

bool IsLive(CSearchWnd* window)
{
    return LiveWindows().count(window) != 0;
}

bool IsHttpStatus(uint32_t status)
{
    return status >= 400 && status < 1000;
}

// The anchors the script read, in document order; none from an answer that does not parse.
std::vector<LinkCandidate> AnchorsOfPage(const std::string& json)
{
    std::vector<LinkCandidate> anchors;
    CJsonValue value;
    if (!ParseJson(json, value) || !value.IsArray())
        return anchors;
    for (const CJsonValue& item : value.GetArray()) {
        if (!item.IsArray() || item.GetArray().size() != 2 || !item.GetArray()[0].IsString() ||
            !item.GetArray()[1].IsString())
            continue;
        anchors.push_back({item.GetArray()[0].GetString(), item.GetArray()[1].GetString()});
    }
    return anchors;
}

}  // namespace

CSearchWnd::CSearchWnd(const SEARCHJOB& job, const Options& options)
    : m_job(job), m_options(options), m_cancel(std::make_shared<HttpCancelToken>())
{
    LiveWindows().insert(this);
    AddRunningJobs(1);
    m_counted = true;
    m_pageLimit = options.pageLimit > 0 ? options.pageLimit : GetLinkSearchPageLimit();
    m_resultService = ResultPageService(job.nengine);
}

CSearchWnd::~CSearchWnd()
{
    LiveWindows().erase(this);
    m_timeoutTimer.Stop();
    m_pageTimer.Stop();
    m_stopTimer.Stop();
    StopRanking();
    // The browser goes before the job is uncounted, so that nothing of the search runs after it.
    m_browser.reset();
    DestroyChildren();
    if (m_counted) {
        m_counted = false;
        AddRunningJobs(-1);
    }
}

CSearchWnd* CSearchWnd::Start(const SEARCHJOB& job, const Options& options)
{
    auto* window = new CSearchWnd(job, options);
    if (!window->CreateHidden()) {
        delete window;
        return nullptr;
    }
    return window;
}

bool CSearchWnd::CreateHidden()
{
    if (!wxFrame::Create(nullptr, wxID_ANY, "Search", wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE))
        return false;
    // Its pages share the web process of the program's other hidden pages.
    m_browser = std::make_unique<CBrowserAdapter>(this, CBrowserAdapter::Kind::Hidden);
    if (!m_browser->IsOk())
        return false;
    m_browser->SetSilent(true);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_browser->GetWindow(), 1, wxEXPAND);
    SetSizer(sizer);

    m_browser->events.documentComplete = [this](const std::string&, bool topFrame) { OnDocumentComplete(topFrame); };
    m_browser->events.navigateError = [this](const std::string&, uint32_t status, const std::string&) {
        OnNavigateError(status);
    };
    m_browser->events.processEnded = [this](CBrowserAdapter::ProcessEnd) { OnProcessEnded(); };

    m_timeoutTimer.SetOwner(this, TIMER_TIMEOUT);
    m_pageTimer.SetOwner(this, TIMER_PAGELOAD);
    m_stopTimer.SetOwner(this, TIMER_STOPCHECK);
    Bind(wxEVT_TIMER, &CSearchWnd::OnTimer, this);

    const std::string first = NextResultPageUrl(m_job, m_resultService);
    if (first.empty())
        return false;
    m_pageInWork = false;
    LoadPage(first);
    // Both are set once: the time-out limits the engine's whole search; each page has a limit of its own.
    m_timeoutTimer.StartOnce(static_cast<int>(m_options.timeout.count()));
    m_stopTimer.Start(static_cast<int>(m_options.stopCheck.count()));
    return true;
}

void CSearchWnd::PostClose()
{
    if (m_closePosted)
        return;
    m_closePosted = true;
    CSearchWnd* self = this;
    wxTheApp->CallAfter([self] {
        if (IsLive(self))
            delete self;
    });
}

void CSearchWnd::OnDocumentComplete(bool topFrame)
{
    // Frames complete on their own; only the top-level document is a result page.
    if (!topFrame || m_closePosted || m_pageInWork)
        return;
    m_pageInWork = true;
    m_pageTimer.Stop();
    ReadPage();
}

void CSearchWnd::OnNavigateError(uint32_t status)
{
    // An HTTP error status still loads its page, which completes and is read. A page that could not be
    // loaded at all never completes: it counts as a page without links.
    if (status == NavStatus::kNone || IsHttpStatus(status) || m_closePosted || m_pageInWork)
        return;
    m_pageInWork = true;
    m_pageTimer.Stop();
    AfterPage(false);
}

void CSearchWnd::OnProcessEnded()
{
    // The page loading or read is gone with its process, and will never complete: a page without
    // links, as a page that could not be loaded (a page being read fails its script and ends so).
    if (m_closePosted || m_pageInWork)
        return;
    m_pageInWork = true;
    m_pageTimer.Stop();
    AfterPage(false);
}

void CSearchWnd::LoadPage(const std::string& address)
{
    m_browser->Navigate(address);
    m_pageTimer.StartOnce(static_cast<int>(m_options.pageLoad.count()));
}

void CSearchWnd::OnPageLoadTimeout()
{
    // The page is still loading (a server that trickles it, say): what came of it is not read, and
    // the search goes on as after a page that could not be loaded.
    if (m_closePosted || m_pageInWork)
        return;
    m_pageInWork = true;
    m_browser->Stop();
    AfterPage(false);
}

void CSearchWnd::ReadPage()
{
    m_browser->RunScript(kAnchorsScript, [this](bool ok, const std::string& result) { OnAnchorsRead(ok, result); });
}

void CSearchWnd::OnAnchorsRead(bool ok, const std::string& json)
{
    if (m_closePosted)
        return;
    // A document that cannot be read is a page without links.
    if (!ok) {
        AfterPage(false);
        return;
    }
    RankCandidates(json);
}

void CSearchWnd::RankCandidates(std::string anchorsJson)
{
    StopRanking();
    CSearchWnd* self = this;
    auto cancel = m_cancel;
    // A page may carry tens of thousands of anchors: they are parsed and filtered here too, off the UI
    // thread. Rank queries are network calls: they hold no lock.
    m_rankThread = std::thread([self, cancel, engine = m_job.nengine, json = std::move(anchorsJson)] {
        const std::vector<LinkCandidate> candidates = SelectNewCandidates(
            engine, AnchorsOfPage(json), [&cancel] { return g_eventStop.IsSet() || cancel->IsCancelled(); });
        std::vector<RankedCandidate> ranked;
        bool stopped = false;
        for (const LinkCandidate& candidate : candidates) {
            int rank = 0;
            GetPageRankWith(candidate.address.c_str(), &rank, cancel.get());
            // A link whose query ends after the stop signal is dropped with the rest of the page.
            if (g_eventStop.IsSet() || cancel->IsCancelled()) {
                stopped = true;
                break;
            }
            ranked.push_back({candidate, rank});
        }
        wxTheApp->CallAfter([self, ranked = std::move(ranked), stopped]() mutable {
            if (IsLive(self))
                self->OnRanked(std::move(ranked), stopped);
        });
    });
}

void CSearchWnd::StopRanking()
{
    if (m_rankThread.joinable()) {
        m_cancel->Cancel();
        m_rankThread.join();
        m_cancel = std::make_shared<HttpCancelToken>();
    }
}

void CSearchWnd::OnRanked(std::vector<RankedCandidate> ranked, bool stopped)
{
    if (m_rankThread.joinable())
        m_rankThread.join();
    // The links ranked before a stop or the time-out are kept; the search then ends. The page's links
    // are appended together and announced once, so that the list adds their rows in one step.
    const std::vector<LINKINFO*> added = AppendNewLinks(ranked);
    if (!added.empty())
        PostNotify(m_job.hlistwnd, WM_LINK_FOUND, added.front(), static_cast<intptr_t>(added.size()));
    if (stopped || m_ending || m_closePosted) {
        PostClose();
        return;
    }
    AfterPage(!added.empty());
}

void CSearchWnd::AfterPage(bool pageYieldedLinks)
{
    if (m_closePosted)
        return;
    if (m_ending || g_eventStop.IsSet() || !ShouldRequestNextPage(pageYieldedLinks, m_nPagesRequested, m_pageLimit)) {
        PostClose();
        return;
    }
    RequestNextPage();
}

void CSearchWnd::RequestNextPage()
{
    const std::string next = NextResultPageUrl(m_job, m_resultService);
    if (next.empty()) {
        PostClose();
        return;
    }
    ++m_nPagesRequested;
    // Navigate from the event loop: this may run inside the browser's own callback.
    CSearchWnd* self = this;
    wxTheApp->CallAfter([self, next] {
        if (!IsLive(self) || self->m_closePosted)
            return;
        self->m_pageInWork = false;
        self->LoadPage(next);
    });
}

void CSearchWnd::OnTimer(wxTimerEvent& event)
{
    if (event.GetId() == TIMER_TIMEOUT) {
        m_browser->Stop();
        m_pageTimer.Stop();
        m_stopTimer.Stop();
        EndSearch();
        return;
    }
    if (event.GetId() == TIMER_PAGELOAD) {
        OnPageLoadTimeout();
        return;
    }
    if (event.GetId() == TIMER_STOPCHECK && g_eventStop.IsSet())
        EndSearch();
}

void CSearchWnd::EndSearch()
{
    m_ending = true;
    m_cancel->Cancel();
    // Rank queries under way end at once; their answer closes the window after keeping what came before.
    if (!m_rankThread.joinable())
        PostClose();
}

size_t CSearchWnd::GetLiveCount()
{
    return LiveWindows().size();
}

void CSearchWnd::DestroyAll()
{
    const std::vector<CSearchWnd*> windows(LiveWindows().begin(), LiveWindows().end());
    for (CSearchWnd* window : windows)
        if (IsLive(window))
            delete window;
}
