#include "core/IEView.h"

#include "core/AnswerCodes.h"
#include "core/Messages.h"
#include "core/StopEvent.h"
#include "core/SubmitWnd.h"
#include "core/TextUtil.h"
#include "platform/BrowserAdapter.h"
#include "platform/NotifyTarget.h"
#include "platform/PageSnapshot.h"

#include <wx/sizer.h>
#include <wx/webview.h>

#include <cstring>

namespace {

enum { kTimeoutTimerId = 1, kStopTimerId = 2, kWalkWatchdogId = 3 };

std::optional<std::chrono::milliseconds> g_defaultTimeout;
std::chrono::milliseconds g_defaultStopPoll{1000};
constexpr std::chrono::milliseconds kNoSiteTimeout{160000};
CIEView::WalkObserver g_walkObserver;
bool g_fullTextWalks = false;

} // namespace

CIEView::CIEView(wxWindow* parent, std::shared_ptr<ISubmitSite> site, bool bAuto, CChildThread* thread,
                 CSubmitWnd* frame)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE | wxTAB_TRAVERSAL),
      m_bAuto(bAuto),
      m_pThread(thread),
      m_pFrame(frame),
      m_site(std::move(site)),
      m_timeoutTimer(this, kTimeoutTimerId),
      m_stopTimer(this, kStopTimerId),
      m_stopPoll(g_defaultStopPoll),
      m_walkWatchdog(this, kWalkWatchdogId)
{
    m_timeout = g_defaultTimeout ? *g_defaultTimeout : m_site ? m_site->TimeOut() : kNoSiteTimeout;
    // A hidden submission window's page shares the web process of the program's other hidden pages.
    m_browser = std::make_unique<CBrowserAdapter>(this, bAuto ? CBrowserAdapter::Kind::Hidden
                                                              : CBrowserAdapter::Kind::Shown);
    if (m_browser->IsOk()) {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_browser->GetWindow(), 1, wxEXPAND);
        SetSizer(sizer);
    }

    // The adapter calls nothing once it is gone, and the view owns it: the callbacks may hold `this`.
    auto& ev = m_browser->events;
    ev.navigationStart = [this](const std::string& url) { OnNavigationStart(url); };
    ev.documentComplete = [this](const std::string& url, bool) { OnDocumentComplete(url); };
    ev.titleChange = [this](const std::string& title) { OnTitleChange(title); };
    ev.statusText = [this](const std::string& text) { OnStatusTextChange(text); };
    ev.progress = [this](int progress, int maximum) { OnProgressChange(progress, maximum); };
    ev.newWindow = [this](const std::string& url) { OnNewWindow(url); };
    ev.navigateError = [this](const std::string& url, uint32_t status, const std::string&) { OnNavigateError(url, status); };
    ev.processEnded = [this](CBrowserAdapter::ProcessEnd reason) {
        OnProcessEnded(reason == CBrowserAdapter::ProcessEnd::Crashed       ? kProcessCrashedMessage
                       : reason == CBrowserAdapter::ProcessEnd::OutOfMemory ? kProcessOutOfMemoryMessage
                                                                            : kProcessEndedMessage);
    };

    Bind(wxEVT_TIMER, &CIEView::OnTimer, this);
}

CIEView::~CIEView()
{
    m_timeoutTimer.Stop();
    m_stopTimer.Stop();
    m_walkWatchdog.Stop();
    // The browser goes before the rest of the view: no callback or script answer reaches it afterwards.
    m_browser.reset();
}

bool CIEView::IsBrowserOk() const
{
    return m_browser && m_browser->IsOk();
}

void CIEView::LoadFieldMap()
{
    if (m_site)
        m_site->LoadFieldMap(true);
}

void CIEView::SetSite(std::shared_ptr<ISubmitSite> site, bool withFieldMap)
{
    m_site = std::move(site);
    if (m_site)
        m_site->LoadFieldMap(withFieldMap);
    m_nStep = STEP_START;
    m_pressedDocument.clear();
    m_pressedTitle.clear();
    m_pressedLines.Clear();
}

void CIEView::DetachSite()
{
    SetSite(nullptr, false);
}

void CIEView::DropSite()
{
    m_site.reset();
}

void CIEView::SetDefaultTimerPeriods(std::chrono::milliseconds timeout, std::chrono::milliseconds stopPoll)
{
    g_defaultTimeout = timeout;
    g_defaultStopPoll = stopPoll;
}

void CIEView::SetWalkObserver(WalkObserver observer)
{
    g_walkObserver = std::move(observer);
}

void CIEView::SetFullTextWalksForTesting(bool full)
{
    g_fullTextWalks = full;
}

void CIEView::SetTimerPeriods(std::chrono::milliseconds timeout, std::chrono::milliseconds stopPoll)
{
    m_timeout = timeout;
    m_stopPoll = stopPoll;
    if (m_timeoutTimer.IsRunning() || m_stopTimer.IsRunning())
        StartTimers();
}

void CIEView::OnInitialUpdate()
{
    if (m_bAuto)
        StartTimers();
}

void CIEView::StartTimers()
{
    m_timeoutTimer.Start(static_cast<int>(m_timeout.count()), wxTIMER_ONE_SHOT);
    m_stopTimer.Start(static_cast<int>(m_stopPoll.count()), wxTIMER_CONTINUOUS);
}

void CIEView::SetSilent(bool silent)
{
    m_browser->SetSilent(silent);
}

void CIEView::Navigate(const std::string& url)
{
    m_browser->Navigate(url);
}

void CIEView::OnGoBack()
{
    m_browser->GoBack();
}

void CIEView::OnGoForward()
{
    m_browser->GoForward();
}

void CIEView::OnStopBrowser()
{
    m_browser->Stop();
}

void CIEView::OnRefresh()
{
    m_browser->Reload();
}

void CIEView::OnFilePrintPreview()
{
    // WebKit's print dialog carries its own preview.
    m_browser->ShowPrintDialog();
}

bool CIEView::CanGoBack() const
{
    return m_browser->CanGoBack();
}

bool CIEView::CanGoForward() const
{
    return m_browser->CanGoForward();
}

void CIEView::PostStatus(intptr_t lParam)
{
    // The record is written before the post; a dispatcher that is gone drops the message.
    if (m_site)
        PostNotify(m_site->GetNotify(), WM_SUBMIT_STATUS, m_site->GetRecord(), lParam);
}

void CIEView::PostCloseToFrame()
{
    if (m_bAuto && m_pFrame)
        m_pFrame->PostClose();
}

// ---------------------------------------------------------------------------------------------------
// Completed documents and the element walk

void CIEView::OnDocumentComplete(const std::string& url)
{
    if (!m_site)
        return;

    // The stop event closes the hidden window; this document is still walked until it goes.
    if (g_eventStop.IsSet()) {
        m_browser->Stop();
        PostCloseToFrame();
    }

    if (m_nStep == STEP_START) {
        m_site->WriteMessage("Post data.");
        PostStatus(0);
        m_nStep = STEP_POSTED;
    }

    if (m_nStep != STEP_DONE)
        WalkDocument();

    m_strCurrentURL = url;
}

void CIEView::WalkDocument()
{
    if (m_nStep == STEP_DONE || !m_site)
        return;
    if (m_walkInFlight) {
        // Every report walks the whole top-level document: one more walk after this one covers it.
        m_rewalkQueued = true;
        return;
    }
    m_walkInFlight = true;
    m_walkClickRecorded = false;
    m_walkTextsRead = false;
    const unsigned generation = ++m_walkGeneration;
    m_walkWatchdog.StartOnce(kWalkWatchdogMs);
    m_walkReport = WalkReport{};
    m_walkReport.scripts = 1;
    m_walkStart = std::chrono::steady_clock::now();
    m_browser->TakeSnapshot(WalkTexts(), [this, generation](bool ok, CPageSnapshot& snapshot, const std::string&) {
        if (generation == m_walkGeneration && m_walkInFlight)
            OnSnapshot(ok, snapshot);
    });
}

SnapshotTexts CIEView::WalkTexts() const
{
    // A browser tab never judges texts; below step 3 none is judged unless a trigger fires, and then
    // the texts after it are read.
    if (!m_bAuto || (m_nStep != STEP_CLICKED && !g_fullTextWalks))
        return SnapshotTexts{};
    return AnswerTexts();
}

SnapshotTexts CIEView::AnswerTexts() const
{
    SnapshotTexts texts;
    texts.scope = SnapshotTexts::Scope::All;
    if (!g_fullTextWalks && m_site && m_site->AnswerPhrases(texts.phrases))
        texts.scope = SnapshotTexts::Scope::Answers;
    return texts;
}

void CIEView::JudgeText(const std::string& text)
{
    // Lines the pressed page showed already are no answer, whatever they say: the site shows its
    // notices and field tips again with its answer, or with its form sent back.
    std::string scratch;
    const std::string& added = m_pressedLines.NewText(text, scratch);
    if (Utf8CharCount(added) <= 1)
        return;
    const int answer = m_site->ClassifyAnswer(added);
    if (answer == ANSWER_SUCCESS || answer == ANSWER_ALREADY || answer == ANSWER_ERRORPAGE)
        EndSiteByAnswer(answer, false);
}

void CIEView::OnSnapshot(bool ok, CPageSnapshot& snapshot)
{
    // A page that went away, or a document that is not HTML, is not walked.
    if (!ok || !snapshot.IsHtml() || m_nStep == STEP_DONE || !m_site) {
        FinishWalk();
        return;
    }
    m_walkReport.elements = snapshot.GetPageElementCount();
    // Only what comes after the press answers it: the texts of the document it was pressed in are not
    // an answer, whatever they say (a help text below the button, a button that posts nothing).
    m_walkJudges = snapshot.GetDocumentToken() != m_pressedDocument;
    // A page of another host (a link followed in a tab, a redirect elsewhere) is not filled or pressed.
    m_walkMayFill = m_site->MayFill(snapshot.GetUrl());
    m_walkSnapshot = std::make_unique<CPageSnapshot>(std::move(snapshot));
    ContinueWalk(0);
}

void CIEView::ContinueWalk(size_t index)
{
    const auto rulesStart = std::chrono::steady_clock::now();
    CPageSnapshot& snapshot = *m_walkSnapshot;
    auto& elements = snapshot.Elements();
    const int end = snapshot.GetEndPosition();
    const std::string* judged = nullptr;
    for (; index < elements.size(); ++index) {
        CSnapshotElement& element = elements[index];
        // After the click every element's text is an answer to judge; the root (the whole page) comes
        // first. An element whose text was not read has none that could be an answer. Nested elements
        // share one text, which is judged once.
        if (m_nStep == STEP_CLICKED && m_walkJudges && element.HasText() && &element.GetText() != judged) {
            judged = &element.GetText();
            JudgeText(*judged);
        }
        if (m_nStep == STEP_DONE || !m_site)
            break;

        if (m_walkMayFill) {
            // Triggers fire in automatic mode once the site is armed, one press per walk.
            const bool mayPress = m_bAuto && !m_walkClickRecorded;
            const std::string& tag = element.GetTag();
            const char* press = nullptr;
            if (tag == "TEXTAREA") {
                m_site->FillTextAreaElement(element, m_nStep);
            } else if (tag == "SELECT") {
                m_site->FillSelectElement(element);
            } else if (tag == "INPUT") {
                const InputReading reading = m_site->FillInputElement(element, m_nStep);
                if (reading.rulesRan && mayPress && m_nStep == STEP_ARMED)
                    press = m_site->InputTrigger(reading);
            } else if (tag == "A") {
                if (mayPress && m_nStep == STEP_ARMED)
                    press = m_site->AnchorTrigger(element.GetHref());
            } else if (tag == "IMG") {
                if (mayPress && m_nStep == STEP_ARMED)
                    press = m_site->ImageTrigger(element.GetSrc());
            }
            if (press)
                FireTrigger(element, press);
            if (element.IsClicked())
                m_walkClickRecorded = true;
        }

        // The elements that follow are judged from here on: their texts are read now (once; a page
        // too large for the snapshot's budget ends the walk where its texts stop).
        const int next = element.GetPosition() + 1;
        if (m_nStep == STEP_CLICKED && m_walkJudges && next < end && !snapshot.TextKnownAt(next)) {
            if (m_walkTextsRead)
                break;
            m_walkReport.rulesTime += std::chrono::steady_clock::now() - rulesStart;
            m_walkTextsRead = true;
            ++m_walkReport.scripts;
            const unsigned generation = m_walkGeneration;
            auto answer = [this, generation, index](bool ok, auto& result, const std::string&) {
                if (generation == m_walkGeneration && m_walkInFlight)
                    OnTexts(ok, result, index + 1);
            };
            if (snapshot.IsRootOnly()) {
                // The page script judged the root an answer and the classifier did not: the page is
                // looked at whole, every text read.
                m_browser->TakeSnapshot(true, [answer](bool ok, CPageSnapshot& whole, const std::string& error) mutable {
                    answer(ok, whole, error);
                });
            } else {
                m_browser->ReadTexts(snapshot, element.GetPosition(), WalkTexts(),
                                     [answer](bool ok, CPageTexts& texts, const std::string& error) mutable {
                                         answer(ok, texts, error);
                                     });
            }
            return;
        }
    }
    m_walkReport.rulesTime += std::chrono::steady_clock::now() - rulesStart;
    ApplyWalk();
}

void CIEView::OnTexts(bool ok, CPageTexts& texts, size_t resumeIndex)
{
    if (!m_site) {
        FinishWalk();
        return;
    }
    // The document went away between the scripts: nothing of the walk is applied.
    if (!ok || !m_walkSnapshot->MergeTexts(texts)) {
        OnApplied(false, ApplyResult{});
        return;
    }
    ContinueWalk(resumeIndex);
}

void CIEView::OnTexts(bool ok, CPageSnapshot& whole, size_t resumeIndex)
{
    if (!m_site) {
        FinishWalk();
        return;
    }
    if (!ok || !whole.IsHtml()) {
        OnApplied(false, ApplyResult{});
        return;
    }
    // The root was judged already; the rules go on from the element after it.
    m_walkSnapshot = std::make_unique<CPageSnapshot>(std::move(whole));
    ContinueWalk(resumeIndex);
}

void CIEView::ApplyWalk()
{
    // A site that ended during the walk is left as it ended: nothing of the walk is filled or pressed.
    if (m_nStep == STEP_DONE || !m_site) {
        FinishWalk();
        return;
    }
    CPageSnapshot& snapshot = *m_walkSnapshot;
    for (const CSnapshotElement& element : snapshot.Elements())
        m_walkReport.texts += element.HasText() ? 1 : 0;
    if (!snapshot.HasDecisions()) {
        FinishWalk();
        return;
    }
    ++m_walkReport.scripts;
    m_walkReport.applied = true;
    const unsigned generation = m_walkGeneration;
    // A press takes the lines of the page as it stands before the click, to tell the answer by.
    const SnapshotTexts lines = m_walkClickRecorded ? AnswerTexts() : SnapshotTexts{};
    m_browser->ApplyDecisions(snapshot, lines, [this, generation](bool ok, const ApplyResult& result, const std::string&) {
        if (generation == m_walkGeneration && m_walkInFlight)
            OnApplied(ok, result);
    });
}

void CIEView::OnApplied(bool ok, const ApplyResult& result)
{
    // The page changed between the snapshot and the apply, so the button was never pressed: the
    // site is armed again for the next document instead of waiting for an answer that cannot come.
    if (m_walkClickRecorded && (!ok || !result.clicked) && m_nStep == STEP_CLICKED)
        m_nStep = STEP_ARMED;
    if (m_walkClickRecorded && ok && result.clicked)
        m_pressedLines.Assign(result.lines);
    FinishWalk();
}

void CIEView::FinishWalk()
{
    m_walkInFlight = false;
    m_walkWatchdog.Stop();
    m_walkSnapshot.reset();
    m_walkReport.engineTime = std::chrono::steady_clock::now() - m_walkStart;
    if (g_walkObserver)
        g_walkObserver(*this, m_walkReport);
    if (m_rewalkQueued) {
        m_rewalkQueued = false;
        if (m_site && m_nStep != STEP_DONE)
            WalkDocument();
    }
}

void CIEView::FireTrigger(CSnapshotElement& element, const char* message)
{
    m_site->WriteMessage(message);
    PostStatus(0);
    m_nStep = STEP_CLICKED;
    element.Click();
    // The document pressed in, and the title it had, are no answer from now on; its lines come with
    // the apply script that clicks.
    m_pressedDocument = m_walkSnapshot->GetDocumentToken();
    m_pressedTitle = m_walkSnapshot->GetTitle();
    m_pressedLines.Clear();
    m_walkJudges = false;
}

void CIEView::EndSiteByAnswer(int answer, bool fromTitle)
{
    // A site ends once: its end is neither written again nor counted twice.
    if (m_nStep == STEP_DONE)
        return;
    m_site->WriteEnd(answer == ANSWER_SUCCESS ? SiteEnd::Success
                     : answer == ANSWER_ALREADY ? SiteEnd::Already
                                                : SiteEnd::ErrorPage);
    m_nStep = STEP_DONE;
    PostStatus(1);
    if (!fromTitle && answer != ANSWER_ERRORPAGE)
        m_browser->Stop();
    PostCloseToFrame();
}

// ---------------------------------------------------------------------------------------------------
// Other browser events

void CIEView::OnTitleChange(const std::string& title)
{
    if (!m_bAuto || !m_site || m_nStep != STEP_CLICKED)
        return;
    // The title the pressed document already had is not an answer, nor a line its texts showed.
    if (title == m_pressedTitle)
        return;
    std::string scratch;
    const std::string& added = m_pressedLines.NewText(title, scratch);
    // Error pages are recognised only from the page text.
    const int answer = m_site->ClassifyAnswer(added);
    if (answer == ANSWER_SUCCESS || answer == ANSWER_ALREADY)
        EndSiteByAnswer(answer, true);
}

void CIEView::OnNavigateError(const std::string&, uint32_t status)
{
    if (!m_site || m_site->IsToleratedNavigateError(status) || !m_bAuto)
        return;
    // A finished site stays finished: its end is not overwritten.
    if (m_nStep != STEP_DONE) {
        // A status missing from the table keeps the message written before.
        char text[260];
        m_site->WriteFailure(GetNavigateErrorText(status, text) ? std::string(text) : m_site->GetMessage());
        m_nStep = STEP_DONE;
        PostStatus(1);
    }
    DropSite();
    m_browser->Stop();
    PostCloseToFrame();
}

void CIEView::OnProcessEnded(const char* message)
{
    // The page is gone and no load of it will complete: the site ends here instead of at its time-out.
    if (!m_bAuto || !m_site)
        return;
    if (m_nStep != STEP_DONE) {
        m_site->WriteFailure(message);
        m_nStep = STEP_DONE;
        PostStatus(1);
    }
    DropSite();
    PostCloseToFrame();
}

void CIEView::OnTimer(wxTimerEvent& event)
{
    if (event.GetId() == kWalkWatchdogId) {
        // The walk's script never answered: given up like a script that failed.
        if (m_walkInFlight) {
            ApplyResult none;
            OnApplied(false, none);
        }
        return;
    }
    if (!m_bAuto)
        return;
    if (event.GetId() == kTimeoutTimerId) {
        m_browser->Stop();
        m_timeoutTimer.Stop();
        m_stopTimer.Stop();
        // A finished site stays finished: its end is not overwritten.
        if (m_site && m_nStep != STEP_DONE) {
            m_site->WriteEnd(SiteEnd::TimeOut);
            m_nStep = STEP_DONE;
            PostStatus(1);
        }
        m_nStep = STEP_DONE;
        DropSite();
        PostCloseToFrame();
    } else if (event.GetId() == kStopTimerId) {
        // The record keeps its last texts and no end is posted.
        if (g_eventStop.IsSet())
            PostCloseToFrame();
    }
}

void CIEView::OnNavigationStart(const std::string& url)
{
    if (m_bAuto)
        return;
    if (m_pHost) {
        m_pHost->SetViewCaption(this, url);
        if (m_pHost->IsSelectedView(this))
            m_pHost->SetPageProgress(0, 10000);   // the browser reports progress out of 10000
    }
    m_strCurrentURL = url;
}

void CIEView::OnProgressChange(int progress, int maximum)
{
    if (m_bAuto || !m_pHost)
        return;
    if (m_pHost->HasTabs() && !m_pHost->IsSelectedView(this))
        return;
    if (progress > 0 && progress < maximum)
        m_pHost->SetPageProgress(progress, maximum);
}

void CIEView::OnStatusTextChange(const std::string& text)
{
    if (m_bAuto)
        return;
    m_strHoverLink = text;
    // A shortcut's text is kept for the next new-window request, never shown.
    if (StartsWithNoCase(text, "Shortcut to"))
        return;
    if (!StartsWithNoCase(text, "http:"))
        m_strHoverLink.clear();
    if (m_pHost)
        m_pHost->ShowStatusText(text);
}

void CIEView::OnNewWindow(const std::string& url)
{
    // A hidden window opens nothing (the browser already refused the window).
    if (m_bAuto || !m_pHost)
        return;
    // No other browser can be handed back to WebKit: the new tab loads the requested page itself,
    // or the link under the mouse when the request names none.
    // The tab opens from the event loop, outside the browser's own request.
    const std::string target = url.empty() ? m_strHoverLink : url;
    CallAfter([this, target] {
        if (m_pHost)
            m_pHost->OpenNewTab(target);
    });
}
