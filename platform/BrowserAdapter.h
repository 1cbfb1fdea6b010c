#pragma once

#include "platform/PageSnapshot.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class wxWindow;
class wxWebView;
class wxWebViewEvent;
class wxWindowDestroyEvent;
typedef struct _WebKitWebView WebKitWebView;

// Status codes of navigation errors, as the original browser reported them: URL-moniker codes for
// failures below HTTP, the HTTP status for answers of 400 and above.
namespace NavStatus {
constexpr uint32_t kNone = 0;                     // no error (a cancelled load, a refused download taken over)
constexpr uint32_t kInvalidUrl = 0x800C0002;
constexpr uint32_t kCannotConnect = 0x800C0004;
constexpr uint32_t kHostNotFound = 0x800C0005;
constexpr uint32_t kDownloadFailure = 0x800C0008;
constexpr uint32_t kTimedOut = 0x800C000B;
constexpr uint32_t kUnknownProtocol = 0x800C000D;
constexpr uint32_t kSecurityProblem = 0x800C000E;
constexpr uint32_t kCannotLoadData = 0x800C000F;
constexpr uint32_t kRedirectFailed = 0x800C0014;
constexpr uint32_t kDownloadDeclined = 0x800C0100;
} // namespace NavStatus

// The status for a failed load as WebKit reports it (the GError's domain name and code).
uint32_t NavigationStatusForLoadError(std::string_view domain, int code);

// Which element texts a snapshot reads. A text is innerText, which costs a layout and a walk of the
// element's subtree: a snapshot reads only those that can matter.
struct SnapshotTexts {
    enum class Scope {
        None,     // no texts
        All,      // every element's text
        Answers,  // the root's text; unless it holds one of the phrases, every text that could hold one
    };
    Scope scope = Scope::None;
    // Answers: alternatives, each a list of phrases that must all occur in a text, matched as the engine
    // matches them (in upper case, after upper-casing the ASCII letters of the text). A text that holds
    // none of them is not read.
    std::vector<std::vector<std::string>> phrases;
};

// A WebKitGTK web view (a wxWebView when it is shown) with everything the submission engine needs from
// a browser: navigation, events as callbacks, navigation errors with the original status codes, a
// silent mode for hidden windows, and asynchronous scripts for page text and the element walk's
// snapshot and apply.
//
// Everything runs on the UI thread; no call blocks or runs a nested event loop (except
// ShowPrintDialog, a modal dialog for a user's command). Callbacks run from the event loop; a
// callback may call the adapter (Stop, Navigate, scripts) but must not delete it: close windows with
// Destroy() or CallAfter. After the adapter is gone no callback runs, script results included.
//
// The adapter owns the web view it creates: destroy the adapter before the parent, or let the parent
// go first (the adapter then goes inert: IsOk() turns false, answers under way still arrive, and
// later scripts answer with a failure).
class CBrowserAdapter {
public:
    enum class Kind {
        Shown,    // a wxWebView with a web process of its own (browser tabs)
        Hidden,   // never shown: paints nothing, and its page lives in the process every hidden view
                  // of the program shares (CSharedWebProcess)
    };

    // Why a page's web process ended.
    enum class ProcessEnd {
        Crashed,
        OutOfMemory,
        Ended,    // ended on purpose (by this program)
    };

    struct Events {
        // A navigation is about to start, in the top-level document or a frame (address).
        std::function<void(const std::string& url)> navigationStart;
        // A document finished loading: the top-level one (topFrame true) or a frame's. The top-level
        // report comes last, after the frames that loaded with the page.
        std::function<void(const std::string& url, bool topFrame)> documentComplete;
        // WebKit passes on the title a load ends with (changes within one load come as one), at times
        // only after documentComplete.
        std::function<void(const std::string& title)> titleChange;
        // The address of the link under the mouse; empty when it leaves the link.
        std::function<void(const std::string& text)> statusText;
        // Load progress as progress out of maximum (maximum 10000).
        std::function<void(int progress, int maximum)> progress;
        // The page asked for a new window (address; may be empty). None is ever opened here: in
        // browse mode the engine opens a tab, in a hidden window the request is simply refused.
        std::function<void(const std::string& url)> newWindow;
        // The top-level document could not be loaded (no documentComplete follows for it), or its server
        // answered with a status of 400 or more (the answer still loads, and documentComplete follows).
        // At most one report per load.
        std::function<void(const std::string& url, uint32_t status, const std::string& description)> navigateError;
        // The page's web process ended: the page is gone and no report of its load follows (scripts under
        // way have answered with a failure). A hidden view's process ends for every hidden page in it.
        std::function<void(ProcessEnd reason)> processEnded;
    };
    Events events;

    // The result of a script: ok false with an error text when it threw or the page went away. Every
    // script answers, once: when the document it was sent to is replaced (a new load commits) or the
    // page's process ends before the script's own answer, it answers with a failure then, and its own
    // answer, should one come, is dropped.
    using ScriptDone = std::function<void(bool ok, const std::string& result)>;
    using SnapshotDone = std::function<void(bool ok, CPageSnapshot& snapshot, const std::string& error)>;
    using ApplyDone = std::function<void(bool ok, const ApplyResult& result, const std::string& error)>;
    using TextsDone = std::function<void(bool ok, CPageTexts& texts, const std::string& error)>;
    using PrintDone = std::function<void(bool ok, const std::string& error)>;

    // Snapshots larger than this many characters of text stop early and say so (IsTruncated).
    static constexpr size_t kDefaultSnapshotBudget = 16u * 1024u * 1024u;

    explicit CBrowserAdapter(wxWindow* parent, Kind kind = Kind::Shown);
    ~CBrowserAdapter();
    CBrowserAdapter(const CBrowserAdapter&) = delete;
    CBrowserAdapter& operator=(const CBrowserAdapter&) = delete;

    bool IsOk() const { return m_view != nullptr; }
    wxWindow* GetWindow() const { return m_window; }   // the view's window, for layout and focus
    WebKitWebView* GetNativeView() const { return m_view; }

    // Silent mode (hidden windows): nothing is ever shown. Script dialogs are answered at once (alert
    // is acknowledged, confirm answers false, prompt answers null, leaving a page is allowed);
    // permission requests are refused; an authentication prompt goes on without credentials (the
    // server's refusal then loads and reports its status); downloads are refused, and a refused
    // download of the top-level document is reported as NavStatus::kDownloadDeclined; printing from a
    // script, file and colour choosers, notifications and full screen are refused.
    void SetSilent(bool silent) { m_silent = silent; }
    bool IsSilent() const { return m_silent; }

    void Navigate(const std::string& url);
    void Stop();
    void GoBack();
    void GoForward();
    void Reload();
    bool CanGoBack() const;
    bool CanGoForward() const;
    std::string GetCurrentUrl() const;
    std::string GetTitle() const;
    bool IsLoading() const;

    // The print dialog of WebKit's print operation (its preview included); modal.
    void ShowPrintDialog();
    // Prints the page into a PDF file without a dialog; done reports the end.
    void PrintToPdf(const std::string& path, PrintDone done);

    // Runs body as the body of a function in the adapter's own script world (the page's scripts cannot
    // see or change it; the document is shared). A string result comes back as is, other values as JSON.
    void RunScript(const std::string& body, ScriptDone done);
    // The text of the page (document.documentElement.innerText).
    void GetPageText(ScriptDone done);
    // One script: every element the engine needs, in document order: the INPUT, TEXTAREA, SELECT, A and
    // IMG elements, and the elements whose (trimmed) text was read as texts asks. Without texts to read
    // (or with Scope::Answers when no text but the root's can hold a phrase), the form elements alone are
    // listed, numbered among themselves (CPageSnapshot::Shape::Forms); with Scope::Answers and a root
    // whose text holds a phrase, the root alone (Shape::Root).
    void TakeSnapshot(const SnapshotTexts& texts, SnapshotDone done);
    // Without texts, or with every element's text.
    void TakeSnapshot(bool withTexts, SnapshotDone done);
    // One script: the texts of the elements that follow the snapshot's element at afterPosition in the
    // document, read now, as texts asks (Scope::None reads none), with the snapshot's elements numbered
    // anew by their document positions (CPageSnapshot::MergeTexts takes both in). The snapshot's budget
    // goes on; when its document was replaced or one of its elements left it, the answer is stale
    // (IsStale) and holds nothing.
    void ReadTexts(const CPageSnapshot& snapshot, int afterPosition, const SnapshotTexts& texts, TextsDone done);
    // One script: the decisions recorded on the snapshot's elements, in document order (values and
    // options are set without firing events, as a script would; a click is a click()). Elements are
    // those of the snapshot itself: when the document was replaced nothing is applied (stale), and an
    // element removed from the document or no longer of its tag is skipped.
    void ApplyDecisions(const CPageSnapshot& snapshot, ApplyDone done);
    // The same; when a click is among the decisions, the lines of the page's texts as they stand before
    // it come back in ApplyResult::lines, each trimmed, once, as lines asks: Scope::All every line of
    // the root's text and of every element's text, Scope::Answers the lines among them that hold one
    // of the phrases (any one of an alternative's), Scope::None none.
    void ApplyDecisions(const CPageSnapshot& snapshot, const SnapshotTexts& lines, ApplyDone done);

    void SetSnapshotBudget(size_t chars) { m_snapshotBudget = chars; }

private:
    struct Pending;
    friend struct CBrowserAdapterSignals;

    void Detach();
    void OnWebViewDestroyed(wxWindowDestroyEvent& event);
    void OnWxNewWindow(wxWebViewEvent& event);
    // Runs body as an async function (RunScript: a body may wait on promises).
    void CallScript(const char* body, void* arguments, std::function<void(bool, const std::string&)> done);
    // Runs the adapter's own script: body is called with arguments (a JSON text) as its argument `a`.
    void EvaluateScript(const char* body, const std::string& arguments, std::function<void(bool, const std::string&)> done);
    Pending* AddPending(std::function<void(bool, const std::string&)> done);
    // Answers every script still waiting with a failure (their own answers are dropped when they come).
    void FailPendingScripts(const std::string& message);

    void PostFailure(std::function<void(bool, const std::string&)> done, const std::string& message);
    void ReportError(const std::string& url, uint32_t status, const std::string& description);

    wxWindow* m_window = nullptr;
    wxWebView* m_webView = nullptr;     // the window of a shown view
    WebKitWebView* m_view = nullptr;
    void* m_contentManager = nullptr;   // WebKitUserContentManager*
    void* m_context = nullptr;          // WebKitWebContext*
    void* m_frameScript = nullptr;      // WebKitUserScript*
    void* m_cancellable = nullptr;      // GCancellable*, cancelled when the adapter goes
    std::string m_messageName;
    std::shared_ptr<bool> m_alive;
    std::vector<Pending*> m_pending;    // scripts sent and not yet answered (owned by WebKit's callbacks)

    // A hidden view's navigation that WebKit drops before it starts (seen with related views: the view
    // ends with no address and no load, and never loads) is asked for again.
    static int CheckLoadStarted(void* data);
    void ArmLoadCheck();
    bool m_hidden = false;
    std::string m_requestedUrl;         // asked for and neither committed nor failed
    unsigned m_loadCheckSource = 0;
    int m_loadRetries = 0;

    bool m_silent = false;
    size_t m_snapshotBudget = kDefaultSnapshotBudget;
    // The view's first load (about:blank) is nobody's business; reports start with the first navigation
    // asked for or the first document that is not blank.
    bool Reporting() const { return m_navigateRequested || m_seenRealLoad; }
    bool m_navigateRequested = false;
    bool m_seenRealLoad = false;
    bool m_reportThisLoad = false;
    bool m_loadFailed = false;
    bool m_errorReported = false;
    std::string m_lastStatusText;
};
