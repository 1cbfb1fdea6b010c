#include "platform/BrowserAdapter.h"

#include "platform/BrowserScripts.h"
#include "platform/Json.h"
#include "platform/SharedWebProcess.h"

#include <wx/nativewin.h>
#include <wx/webview.h>
#include <wx/window.h>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// How many snapshots of one document keep their element references for the apply script.
constexpr int kSnapshotsKept = 8;

// A web view's first load is about:blank; it is not reported.
bool IsBlankUri(const char* uri)
{
    return uri == nullptr || *uri == '\0' || g_str_equal(uri, "about:blank");
}

std::string Str(const char* s)
{
    return s ? std::string(s) : std::string();
}

bool StartsWithNoCaseAscii(std::string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (g_ascii_tolower(s[i]) != g_ascii_tolower(prefix[i]))
            return false;
    return true;
}

// A response the page would hand to a download instead of showing it.
bool IsAttachment(WebKitURIResponse* response)
{
    SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
    if (!headers)
        return false;
    const char* disposition = soup_message_headers_get_one(headers, "Content-Disposition");
    if (!disposition)
        return false;
    std::string_view d(disposition);
    while (!d.empty() && (d.front() == ' ' || d.front() == '\t'))
        d.remove_prefix(1);
    return StartsWithNoCaseAscii(d, "attachment");
}

std::string ValueToString(JSCValue* value)
{
    if (!value || jsc_value_is_undefined(value) || jsc_value_is_null(value))
        return std::string();
    gchar* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : jsc_value_to_json(value, 0);
    std::string result = Str(text);
    g_free(text);
    return result;
}

} // namespace

uint32_t NavigationStatusForLoadError(std::string_view domain, int code)
{
    using namespace NavStatus;
    // libsoup 2 reports transport failures as pseudo status codes in its HTTP error domain.
    if (domain == "soup-http-error-quark" || domain == "soup_http_error_quark") {
        switch (code) {
        case 1: return kNone;              // cancelled
        case 2: return kHostNotFound;      // cannot resolve
        case 3: return kHostNotFound;      // cannot resolve the proxy
        case 4: return kCannotConnect;     // cannot connect
        case 5: return kCannotConnect;     // cannot connect to the proxy
        case 6: return kSecurityProblem;   // TLS handshake failed
        case 7: return kDownloadFailure;   // connection broken during the exchange
        case 8: return kCannotLoadData;    // malformed answer
        case 9: return kCannotConnect;     // try again
        case 10: return kRedirectFailed;   // too many redirects
        case 11: return kSecurityProblem;  // TLS failed
        default:
            return code >= 400 && code <= 599 ? static_cast<uint32_t>(code) : kCannotLoadData;
        }
    }
    if (domain == "g-resolver-error-quark")
        return kHostNotFound;
    if (domain == "g-tls-error-quark")
        return kSecurityProblem;
    if (domain == "g-io-error-quark") {
        switch (code) {
        case G_IO_ERROR_CANCELLED: return kNone;
        case G_IO_ERROR_TIMED_OUT: return kTimedOut;
        case G_IO_ERROR_HOST_NOT_FOUND: return kHostNotFound;
        case G_IO_ERROR_CONNECTION_REFUSED:
        case G_IO_ERROR_HOST_UNREACHABLE:
        case G_IO_ERROR_NETWORK_UNREACHABLE:
        case G_IO_ERROR_PROXY_FAILED:
            return kCannotConnect;
        case G_IO_ERROR_CONNECTION_CLOSED:
        case G_IO_ERROR_PARTIAL_INPUT:
            return kDownloadFailure;
        default:
            return kCannotLoadData;
        }
    }
    if (domain == "WebKitNetworkError") {
        switch (code) {
        case WEBKIT_NETWORK_ERROR_CANCELLED: return kNone;
        case WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL: return kUnknownProtocol;
        case WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST: return kHostNotFound;
        case WEBKIT_NETWORK_ERROR_TRANSPORT: return kCannotConnect;
        default: return kCannotLoadData;
        }
    }
    if (domain == "WebKitPolicyError") {
        switch (code) {
        // The load was handed to a download or refused by the adapter itself: not a failure to load.
        case WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE: return kNone;
        case WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI: return kInvalidUrl;
        case WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT: return kSecurityProblem;
        default: return kCannotLoadData;
        }
    }
    return kCannotLoadData;
}

// An asynchronous script or print job. It reaches the adapter only while the adapter's cancellable is
// not cancelled, which the adapter does as it goes. A script's done is emptied once it has answered.
struct CBrowserAdapter::Pending {
    GCancellable* cancellable = nullptr;
    CBrowserAdapter* owner = nullptr;   // valid while the cancellable is not cancelled
    std::function<void(bool, const std::string&)> done;

    ~Pending()
    {
        if (cancellable)
            g_object_unref(cancellable);
    }
};

// How long a hidden view's navigation may take to start before it is looked at, and how many times a
// dropped one is asked for again.
constexpr guint kLoadStartCheckMs = 1000;
constexpr int kLoadStartRetries = 5;

// GLib signal handlers; data is the adapter.
struct CBrowserAdapterSignals {
    static void LoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data)
    {
        auto* self = static_cast<CBrowserAdapter*>(data);
        const char* uri = webkit_web_view_get_uri(view);
        switch (event) {
        case WEBKIT_LOAD_STARTED:
            // The address is not always known yet here (WebKit updates it at the commit).
            self->m_reportThisLoad = self->Reporting();
            self->m_loadFailed = false;
            self->m_errorReported = false;
            break;
        case WEBKIT_LOAD_COMMITTED: {
            self->m_requestedUrl.clear();
            // The document the scripts under way were sent to is gone: a script whose document goes
            // away while it waits on a promise (every call_async function does, for its result) is
            // answered by WebKit only when the garbage collector reclaims it, which may be never.
            self->FailPendingScripts("the page went away before the script answered");
            if (!IsBlankUri(uri))
                self->m_seenRealLoad = true;
            else if (!self->m_seenRealLoad)
                self->m_reportThisLoad = false; // the view's own first page, however late it comes
            if (!self->m_reportThisLoad)
                break;
            // WebKit shows an HTTP error answer like any page; the original browser reported its status.
            WebKitWebResource* resource = webkit_web_view_get_main_resource(view);
            WebKitURIResponse* response = resource ? webkit_web_resource_get_response(resource) : nullptr;
            const guint status = response ? webkit_uri_response_get_status_code(response) : 0;
            if (status >= 400 && status <= 999)
                self->ReportError(Str(uri), status, Str(soup_status_get_phrase(status)));
            break;
        }
        case WEBKIT_LOAD_FINISHED:
            // After a failure WebKit finishes the load on the previous document: nothing new to walk.
            if (self->m_reportThisLoad && !self->m_loadFailed && self->events.documentComplete)
                self->events.documentComplete(Str(uri), true);
            break;
        default:
            break;
        }
    }

    static gboolean LoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data)
    {
        static_cast<CBrowserAdapter*>(data)->m_requestedUrl.clear();
        auto* self = static_cast<CBrowserAdapter*>(data);
        self->m_loadFailed = true;
        if (!self->m_reportThisLoad || !error)
            return FALSE;
        const uint32_t status = NavigationStatusForLoadError(g_quark_to_string(error->domain), error->code);
        if (status != NavStatus::kNone)
            self->ReportError(Str(uri), status, Str(error->message));
        return FALSE;
    }

    static gboolean LoadFailedWithTlsErrors(WebKitWebView*, gchar* uri, GTlsCertificate*, GTlsCertificateFlags, gpointer data)
    {
        auto* self = static_cast<CBrowserAdapter*>(data);
        self->m_loadFailed = true;
        if (self->m_reportThisLoad)
            self->ReportError(Str(uri), NavStatus::kSecurityProblem, "The certificate of the site is not trusted.");
        return FALSE;
    }

    static void TitleChanged(WebKitWebView* view, GParamSpec*, gpointer data)
    {
        auto* self = static_cast<CBrowserAdapter*>(data);
        if (self->Reporting() && self->events.titleChange)
            self->events.titleChange(Str(webkit_web_view_get_title(view)));
    }

    static void ProgressChanged(WebKitWebView* view, GParamSpec*, gpointer data)
    {
        auto* self = static_cast<CBrowserAdapter*>(data);
        if (!self->Reporting() || !self->events.progress)
            return;
        const double p = webkit_web_view_get_estimated_load_progress(view);
        const int value = std::isfinite(p) ? static_cast<int>(std::lround(std::clamp(p, 0.0, 1.0) * 10000)) : 0;
        self->events.progress(value, 10000);
    }

    static void MouseTargetChanged(WebKitWebView*, WebKitHitTestResult* hit, guint, gpointer data)
    {
        auto* self = static_cast<CBrowserAdapter*>(data);
        std::string text;
        if (hit && webkit_hit_test_result_context_is_link(hit))
            text = Str(webkit_hit_test_result_get_link_uri(hit));
        if (text == self->m_lastStatusText)
            return;
        self->m_lastStatusText = text;
        if (self->events.statusText)
            self->events.statusText(text);
    }

    static void ReportNewWindow(CBrowserAdapter* self, const std::string& url)
    {
        if (self->events.newWindow)
            self->events.newWindow(url);
    }

    static gboolean DecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data)
    {
        auto* self = static_cast<CBrowserAdapter*>(data);
        switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
            auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
            const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
            // The view's own first page may ask only after the first navigation was requested.
            const bool ownFirstPage = IsBlankUri(uri) && !self->m_seenRealLoad;
            if (self->Reporting() && !ownFirstPage && self->events.navigationStart)
                self->events.navigationStart(Str(uri));
            return FALSE; // WebKit goes on with the navigation
        }
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
            // wxWidgets answers these itself (wxEVT_WEBVIEW_NEWWINDOW); this runs only if it did not.
            auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
            webkit_policy_decision_ignore(decision);
            ReportNewWindow(self, Str(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action))));
            return TRUE;
        }
        case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
            if (!self->m_silent)
                return FALSE;
            auto* rd = WEBKIT_RESPONSE_POLICY_DECISION(decision);
            WebKitURIResponse* response = webkit_response_policy_decision_get_response(rd);
            if (webkit_response_policy_decision_is_mime_type_supported(rd) && !IsAttachment(response))
                return FALSE;
            // A hidden window downloads nothing.
            const bool topLevel = webkit_response_policy_decision_is_main_frame_main_resource(rd);
            const std::string uri = Str(webkit_uri_response_get_uri(response));
            webkit_policy_decision_ignore(decision);
            if (topLevel && self->m_reportThisLoad)
                self->ReportError(uri, NavStatus::kDownloadDeclined, "The download was refused.");
            return TRUE;
        }
        default:
            return FALSE;
        }
    }

    static GtkWidget* Create(WebKitWebView*, WebKitNavigationAction* action, gpointer data)
    {
        auto* self = static_cast<CBrowserAdapter*>(data);
        std::string url;
        if (action)
            url = Str(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
        ReportNewWindow(self, url);
        return nullptr; // no window is opened here
    }

    static gboolean ScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data)
    {
        auto* self = static_cast<CBrowserAdapter*>(data);
        if (!self->m_silent)
            return FALSE;
        switch (webkit_script_dialog_get_dialog_type(dialog)) {
        case WEBKIT_SCRIPT_DIALOG_CONFIRM:
            webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
            break;
        case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
            webkit_script_dialog_confirm_set_confirmed(dialog, TRUE); // leaving the page never waits
            break;
        default:
            break; // alert: acknowledged; prompt: no text given, the script gets null
        }
        return TRUE;
    }

    static gboolean PermissionRequest(WebKitWebView*, WebKitPermissionRequest* request, gpointer data)
    {
        auto* self = static_cast<CBrowserAdapter*>(data);
        if (!self->m_silent)
            return FALSE;
        webkit_permission_request_deny(request);
        return TRUE;
    }

    static gboolean Authenticate(WebKitWebView*, WebKitAuthenticationRequest* request, gpointer data)
    {
        auto* self = static_cast<CBrowserAdapter*>(data);
        if (!self->m_silent)
            return FALSE;
        // Go on without credentials: the server's refusal loads as a page and reports its status.
        webkit_authentication_request_authenticate(request, nullptr);
        return TRUE;
    }

    // Other requests to show something: printing from a script, file and colour choosers,
    // notifications, full screen.
    static gboolean Print(WebKitWebView*, WebKitPrintOperation*, gpointer data)
    {
        return static_cast<CBrowserAdapter*>(data)->m_silent;
    }

    static gboolean FileChooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer data)
    {
        if (!static_cast<CBrowserAdapter*>(data)->m_silent)
            return FALSE;
        webkit_file_chooser_request_cancel(request);
        return TRUE;
    }

    static gboolean ColorChooser(WebKitWebView*, WebKitColorChooserRequest* request, gpointer data)
    {
        if (!static_cast<CBrowserAdapter*>(data)->m_silent)
            return FALSE;
        webkit_color_chooser_request_cancel(request);
        return TRUE;
    }

    static gboolean ShowNotification(WebKitWebView*, WebKitNotification*, gpointer data)
    {
        return static_cast<CBrowserAdapter*>(data)->m_silent;
    }

    static gboolean EnterFullscreen(WebKitWebView*, gpointer data)
    {
        return static_cast<CBrowserAdapter*>(data)->m_silent;
    }

    static void DownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer data)
    {
        // The web context is shared by every view: only this view's downloads concern this adapter.
        auto* self = static_cast<CBrowserAdapter*>(data);
        if (self->m_silent && webkit_download_get_web_view(download) == self->m_view)
            webkit_download_cancel(download);
    }

    static void FrameMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data)
    {
        auto* self = static_cast<CBrowserAdapter*>(data);
        if (!self->Reporting() || !self->events.documentComplete)
            return;
        const std::string url = ValueToString(result ? webkit_javascript_result_get_js_value(result) : nullptr);
        self->events.documentComplete(url, false);
    }

    static void WebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data)
    {
        auto* self = static_cast<CBrowserAdapter*>(data);
        self->FailPendingScripts("the page's process ended");
        if (self->events.processEnded)
            self->events.processEnded(reason == WEBKIT_WEB_PROCESS_CRASHED ? CBrowserAdapter::ProcessEnd::Crashed
                                      : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                                          ? CBrowserAdapter::ProcessEnd::OutOfMemory
                                          : CBrowserAdapter::ProcessEnd::Ended);
    }

    // Takes the pending script's done out, once: it answers only the first time.
    static std::function<void(bool, const std::string&)> TakeDone(CBrowserAdapter::Pending* pending)
    {
        // A cancelled job belongs to an adapter that is gone: nothing may be touched.
        if (g_cancellable_is_cancelled(pending->cancellable))
            return nullptr;
        auto& list = pending->owner->m_pending;
        list.erase(std::remove(list.begin(), list.end(), pending), list.end());
        auto done = std::move(pending->done);
        pending->done = nullptr;
        return done;
    }

    static void Answer(CBrowserAdapter::Pending* pending, JSCValue* value, GError* error)
    {
        if (auto done = TakeDone(pending)) {
            if (error)
                done(false, Str(error->message));
            else
                done(true, ValueToString(value));
        }
        if (error)
            g_error_free(error);
        if (value)
            g_object_unref(value);
    }

    static void ScriptFinished(GObject* source, GAsyncResult* result, gpointer data)
    {
        std::unique_ptr<CBrowserAdapter::Pending> pending(static_cast<CBrowserAdapter::Pending*>(data));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        Answer(pending.get(), value, error);
    }

    // The arguments of the adapter's own scripts are set: their value is nothing.
    static void ArgumentsSet(GObject* source, GAsyncResult* result, gpointer)
    {
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        if (value)
            g_object_unref(value);
    }

    static void EvaluateFinished(GObject* source, GAsyncResult* result, gpointer data)
    {
        std::unique_ptr<CBrowserAdapter::Pending> pending(static_cast<CBrowserAdapter::Pending*>(data));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        Answer(pending.get(), value, error);
    }

    static void PrintFinished(WebKitPrintOperation* operation, gpointer data);
    static void PrintFailed(WebKitPrintOperation* operation, GError* error, gpointer data);
};

CBrowserAdapter::CBrowserAdapter(wxWindow* parent, Kind kind)
    : m_alive(std::make_shared<bool>(true))
{
    if (kind == Kind::Hidden) {
        // wxWebView makes a view of its own kind, in a process of its own: a hidden view is made here.
        WebKitWebView* view = CSharedWebProcess::NewView();
        m_hidden = true;
        m_window = new wxNativeWindow(parent, wxID_ANY, GTK_WIDGET(view));   // owns the view from here on
        m_view = view;
    } else {
        m_webView = wxWebView::New(parent, wxID_ANY, wxWebViewDefaultURLStr, wxDefaultPosition, wxDefaultSize,
                                   wxWebViewBackendWebKit);
        if (!m_webView)
            return;
        m_view = static_cast<WebKitWebView*>(m_webView->GetNativeBackend());
        if (!m_view || !WEBKIT_IS_WEB_VIEW(m_view)) {
            m_view = nullptr;
            m_webView->Destroy();
            m_webView = nullptr;
            return;
        }
        m_window = m_webView;
        // wxWidgets answers a new-window request by handing WebKit this same view; take that over.
        const guint createSignal = g_signal_lookup("create", WEBKIT_TYPE_WEB_VIEW);
        g_signal_handlers_disconnect_matched(m_view, static_cast<GSignalMatchType>(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA),
                                             createSignal, 0, nullptr, nullptr, m_webView);
        m_webView->Bind(wxEVT_WEBVIEW_NEWWINDOW, &CBrowserAdapter::OnWxNewWindow, this);
    }
    m_cancellable = g_cancellable_new();

    // No network traffic the page did not ask for. The DNS prefetch setting is gone from recent WebKit
    // (where it does nothing); set through the property, turning it off is accepted quietly everywhere.
    WebKitSettings* settings = webkit_web_view_get_settings(m_view);
    g_object_set(settings, "enable-dns-prefetching", FALSE, "javascript-can-open-windows-automatically", FALSE, nullptr);

    g_signal_connect(m_view, "load-changed", G_CALLBACK(CBrowserAdapterSignals::LoadChanged), this);
    g_signal_connect(m_view, "load-failed", G_CALLBACK(CBrowserAdapterSignals::LoadFailed), this);
    g_signal_connect(m_view, "load-failed-with-tls-errors", G_CALLBACK(CBrowserAdapterSignals::LoadFailedWithTlsErrors), this);
    g_signal_connect(m_view, "notify::title", G_CALLBACK(CBrowserAdapterSignals::TitleChanged), this);
    g_signal_connect(m_view, "notify::estimated-load-progress", G_CALLBACK(CBrowserAdapterSignals::ProgressChanged), this);
    g_signal_connect(m_view, "mouse-target-changed", G_CALLBACK(CBrowserAdapterSignals::MouseTargetChanged), this);
    g_signal_connect(m_view, "decide-policy", G_CALLBACK(CBrowserAdapterSignals::DecidePolicy), this);
    g_signal_connect(m_view, "create", G_CALLBACK(CBrowserAdapterSignals::Create), this);
    g_signal_connect(m_view, "script-dialog", G_CALLBACK(CBrowserAdapterSignals::ScriptDialog), this);
    g_signal_connect(m_view, "permission-request", G_CALLBACK(CBrowserAdapterSignals::PermissionRequest), this);
    g_signal_connect(m_view, "authenticate", G_CALLBACK(CBrowserAdapterSignals::Authenticate), this);
    g_signal_connect(m_view, "print", G_CALLBACK(CBrowserAdapterSignals::Print), this);
    g_signal_connect(m_view, "run-file-chooser", G_CALLBACK(CBrowserAdapterSignals::FileChooser), this);
    g_signal_connect(m_view, "run-color-chooser", G_CALLBACK(CBrowserAdapterSignals::ColorChooser), this);
    g_signal_connect(m_view, "show-notification", G_CALLBACK(CBrowserAdapterSignals::ShowNotification), this);
    g_signal_connect(m_view, "enter-fullscreen", G_CALLBACK(CBrowserAdapterSignals::EnterFullscreen), this);
    g_signal_connect(m_view, "web-process-terminated", G_CALLBACK(CBrowserAdapterSignals::WebProcessTerminated), this);

    WebKitWebContext* context = webkit_web_view_get_context(m_view);
    m_context = g_object_ref(context);
    g_signal_connect(context, "download-started", G_CALLBACK(CBrowserAdapterSignals::DownloadStarted), this);

    // Frames report their loads through a message handler of the adapter's script world.
    static std::atomic<unsigned> s_counter{0};
    m_messageName = "adapterFrameDone" + std::to_string(++s_counter);
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(m_view);
    m_contentManager = g_object_ref(manager);
    if (webkit_user_content_manager_register_script_message_handler_in_world(manager, m_messageName.c_str(), kAdapterScriptWorld)) {
        const std::string signal = "script-message-received::" + m_messageName;
        g_signal_connect(manager, signal.c_str(), G_CALLBACK(CBrowserAdapterSignals::FrameMessage), this);
        const std::string_view pattern = kFrameReportScript;
        const auto at = pattern.find("%s");
        const std::string source = std::string(pattern.substr(0, at)) + m_messageName + std::string(pattern.substr(at + 2));
        WebKitUserScript* script = webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END,
                                                                    kAdapterScriptWorld, nullptr, nullptr);
        webkit_user_content_manager_add_script(manager, script);
        m_frameScript = script;
    }

    m_window->Bind(wxEVT_DESTROY, &CBrowserAdapter::OnWebViewDestroyed, this);
}

CBrowserAdapter::~CBrowserAdapter()
{
    *m_alive = false;
    if (m_loadCheckSource)
        g_source_remove(m_loadCheckSource);
    // Answers still on their way are dropped from here on.
    m_pending.clear();
    if (m_cancellable) {
        g_cancellable_cancel(static_cast<GCancellable*>(m_cancellable));
        g_object_unref(m_cancellable);
        m_cancellable = nullptr;
    }
    wxWindow* window = m_window;
    Detach();
    if (window)
        window->Destroy();
}

void CBrowserAdapter::Detach()
{
    if (m_contentManager) {
        auto* manager = static_cast<WebKitUserContentManager*>(m_contentManager);
        g_signal_handlers_disconnect_by_data(manager, this);
        if (m_frameScript) {
            // A hidden view's content manager is its own (CSharedWebProcess::NewView) and goes with the
            // view right after this: taking the script and handler out first would only make the web
            // process rework the page's script world for nothing.
            if (!m_hidden) {
                webkit_user_content_manager_remove_script(manager, static_cast<WebKitUserScript*>(m_frameScript));
                webkit_user_content_manager_unregister_script_message_handler_in_world(manager, m_messageName.c_str(),
                                                                                      kAdapterScriptWorld);
            }
            webkit_user_script_unref(static_cast<WebKitUserScript*>(m_frameScript));
            m_frameScript = nullptr;
        }
        g_object_unref(manager);
        m_contentManager = nullptr;
    }
    if (m_context) {
        g_signal_handlers_disconnect_by_data(m_context, this);
        g_object_unref(m_context);
        m_context = nullptr;
    }
    if (m_view) {
        g_signal_handlers_disconnect_by_data(m_view, this);
        m_view = nullptr;
    }
    if (m_webView)
        m_webView->Unbind(wxEVT_WEBVIEW_NEWWINDOW, &CBrowserAdapter::OnWxNewWindow, this);
    m_webView = nullptr;
    if (m_window) {
        m_window->Unbind(wxEVT_DESTROY, &CBrowserAdapter::OnWebViewDestroyed, this);
        m_window = nullptr;
    }
}

void CBrowserAdapter::OnWebViewDestroyed(wxWindowDestroyEvent& event)
{
    event.Skip();
    if (event.GetEventObject() != m_window)
        return;
    // The scripts under way answer from the event loop, outside the window's destruction.
    std::vector<Pending*> pending;
    pending.swap(m_pending);
    for (Pending* p : pending) {
        PostFailure(std::move(p->done), "the browser is gone");
        p->done = nullptr;
    }
    Detach();
}

CBrowserAdapter::Pending* CBrowserAdapter::AddPending(std::function<void(bool, const std::string&)> done)
{
    auto* pending = new Pending;
    pending->cancellable = static_cast<GCancellable*>(g_object_ref(m_cancellable));
    pending->owner = this;
    pending->done = std::move(done);
    m_pending.push_back(pending);
    return pending;
}

void CBrowserAdapter::FailPendingScripts(const std::string& message)
{
    // Taken out first: an answer may send the next script, which waits for the new document.
    std::vector<std::function<void(bool, const std::string&)>> answers;
    for (Pending* p : m_pending) {
        answers.push_back(std::move(p->done));
        p->done = nullptr;
    }
    m_pending.clear();
    for (auto& done : answers)
        if (done)
            done(false, message);
}

void CBrowserAdapter::OnWxNewWindow(wxWebViewEvent& event)
{
    CBrowserAdapterSignals::ReportNewWindow(this, event.GetURL().utf8_string());
}

void CBrowserAdapter::ReportError(const std::string& url, uint32_t status, const std::string& description)
{
    // One report per load: a TLS failure, for one, comes both as its own signal and as a failed load.
    if (m_errorReported)
        return;
    m_errorReported = true;
    if (events.navigateError)
        events.navigateError(url, status, description);
}

void CBrowserAdapter::Navigate(const std::string& url)
{
    if (!m_view)
        return;
    m_navigateRequested = true;
    webkit_web_view_load_uri(m_view, url.c_str());
    if (m_hidden) {
        m_requestedUrl = url;
        m_loadRetries = 0;
        ArmLoadCheck();
    }
}

void CBrowserAdapter::ArmLoadCheck()
{
    if (m_loadCheckSource)
        g_source_remove(m_loadCheckSource);
    m_loadCheckSource = g_timeout_add(kLoadStartCheckMs, reinterpret_cast<GSourceFunc>(&CBrowserAdapter::CheckLoadStarted), this);
}

int CBrowserAdapter::CheckLoadStarted(void* data)
{
    auto* self = static_cast<CBrowserAdapter*>(data);
    self->m_loadCheckSource = 0;
    if (self->m_requestedUrl.empty() || !self->m_view)
        return G_SOURCE_REMOVE;
    const char* uri = webkit_web_view_get_uri(self->m_view);
    // A load on its way is loading or shows the address asked for; a request dropped before its commit
    // leaves the view on its previous address (none, or its first blank page) with no load and no
    // failure, and is asked for again.
    if (!webkit_web_view_is_loading(self->m_view) && (!uri || self->m_requestedUrl != uri)) {
        if (++self->m_loadRetries > kLoadStartRetries)
            return G_SOURCE_REMOVE;  // the owner's time-out ends it
        webkit_web_view_load_uri(self->m_view, self->m_requestedUrl.c_str());
    }
    self->ArmLoadCheck();
    return G_SOURCE_REMOVE;
}

void CBrowserAdapter::Stop()
{
    m_requestedUrl.clear();
    if (m_view)
        webkit_web_view_stop_loading(m_view);
}

void CBrowserAdapter::GoBack()
{
    if (m_view)
        webkit_web_view_go_back(m_view);
}

void CBrowserAdapter::GoForward()
{
    if (m_view)
        webkit_web_view_go_forward(m_view);
}

void CBrowserAdapter::Reload()
{
    if (m_view)
        webkit_web_view_reload(m_view);
}

bool CBrowserAdapter::CanGoBack() const
{
    return m_view && webkit_web_view_can_go_back(m_view);
}

bool CBrowserAdapter::CanGoForward() const
{
    return m_view && webkit_web_view_can_go_forward(m_view);
}

std::string CBrowserAdapter::GetCurrentUrl() const
{
    return m_view ? Str(webkit_web_view_get_uri(m_view)) : std::string();
}

std::string CBrowserAdapter::GetTitle() const
{
    return m_view ? Str(webkit_web_view_get_title(m_view)) : std::string();
}

bool CBrowserAdapter::IsLoading() const
{
    return m_view && webkit_web_view_is_loading(m_view);
}

void CBrowserAdapter::ShowPrintDialog()
{
    if (!m_view)
        return;
    WebKitPrintOperation* operation = webkit_print_operation_new(m_view);
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(m_view));
    webkit_print_operation_run_dialog(operation, GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr);
    g_object_unref(operation);
}

void CBrowserAdapterSignals::PrintFinished(WebKitPrintOperation* operation, gpointer data)
{
    auto* pending = static_cast<CBrowserAdapter::Pending*>(data);
    // "failed" comes before "finished" and has answered already when there is no done left.
    if (pending->done && !g_cancellable_is_cancelled(pending->cancellable))
        pending->done(true, std::string());
    g_signal_handlers_disconnect_by_data(operation, data);
    delete pending;
    g_object_unref(operation);
}

void CBrowserAdapterSignals::PrintFailed(WebKitPrintOperation*, GError* error, gpointer data)
{
    auto* pending = static_cast<CBrowserAdapter::Pending*>(data);
    auto done = std::move(pending->done);
    pending->done = nullptr;
    if (done && !g_cancellable_is_cancelled(pending->cancellable))
        done(false, Str(error ? error->message : "printing failed"));
}

void CBrowserAdapter::PostFailure(std::function<void(bool, const std::string&)> done, const std::string& message)
{
    // Answered from the event loop like every other outcome, and only while the adapter lives.
    struct Job {
        std::shared_ptr<bool> alive;
        std::function<void(bool, const std::string&)> done;
        std::string message;
    };
    auto* job = new Job{m_alive, std::move(done), message};
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer p) -> gboolean {
            auto* j = static_cast<Job*>(p);
            if (*j->alive && j->done)
                j->done(false, j->message);
            return G_SOURCE_REMOVE;
        },
        job, [](gpointer p) { delete static_cast<Job*>(p); });
}

void CBrowserAdapter::PrintToPdf(const std::string& path, PrintDone done)
{
    if (!m_view) {
        PostFailure(std::move(done), "the browser is gone");
        return;
    }
    GError* error = nullptr;
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
    if (!uri) {
        const std::string message = Str(error ? error->message : "bad file name");
        if (error)
            g_error_free(error);
        PostFailure(std::move(done), message);
        return;
    }
    GtkPrintSettings* settings = gtk_print_settings_new();
    gtk_print_settings_set_printer(settings, "Print to File");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    g_free(uri);

    WebKitPrintOperation* operation = webkit_print_operation_new(m_view);
    webkit_print_operation_set_print_settings(operation, settings);
    g_object_unref(settings);

    auto* pending = new Pending;
    pending->cancellable = static_cast<GCancellable*>(g_object_ref(m_cancellable));
    pending->done = std::move(done);
    g_signal_connect(operation, "failed", G_CALLBACK(CBrowserAdapterSignals::PrintFailed), pending);
    g_signal_connect(operation, "finished", G_CALLBACK(CBrowserAdapterSignals::PrintFinished), pending);
    webkit_print_operation_print(operation); // the operation is released when it has finished
}

void CBrowserAdapter::CallScript(const char* body, void* arguments, std::function<void(bool, const std::string&)> done)
{
    auto* args = static_cast<GVariant*>(arguments);
    if (!m_view) {
        if (args)
            g_variant_unref(g_variant_ref_sink(args));
        PostFailure(std::move(done), "the browser is gone");
        return;
    }
    Pending* pending = AddPending(std::move(done));
    // The cancellable is not handed to WebKit: a cancelled call still answers, and the answer is
    // dropped above; WebKit releases the call's resources either way.
    webkit_web_view_call_async_javascript_function(m_view, body, -1, args, kAdapterScriptWorld, nullptr, nullptr,
                                                   CBrowserAdapterSignals::ScriptFinished, pending);
}

void CBrowserAdapter::EvaluateScript(const char* body, const std::string& arguments,
                                     std::function<void(bool, const std::string&)> done)
{
    if (!m_view) {
        PostFailure(std::move(done), "the browser is gone");
        return;
    }
    // A plain call, not an async function: its value comes back as soon as it returns, without waiting
    // on a promise that a document going away would never settle. The arguments go first, in a script
    // of their own, so that the body's text is always the same: the page's script engine compiles it
    // once and finds it in its cache from then on. The two arrive in order; should a new document come
    // between them, the body finds no arguments and fails, as a script whose page went away. The first
    // one's value is nothing, so that nothing comes back from it.
    const std::string setArguments = std::string("globalThis.__adapterArguments = ") + arguments + "; undefined;";
    webkit_web_view_evaluate_javascript(m_view, setArguments.c_str(), static_cast<gssize>(setArguments.size()),
                                        kAdapterScriptWorld, nullptr, nullptr, CBrowserAdapterSignals::ArgumentsSet, nullptr);
    std::string source = "(function (a) {\n";
    source += body;
    source += "\n})(globalThis.__adapterArguments);";
    Pending* pending = AddPending(std::move(done));
    webkit_web_view_evaluate_javascript(m_view, source.c_str(), static_cast<gssize>(source.size()), kAdapterScriptWorld,
                                        nullptr, nullptr, CBrowserAdapterSignals::EvaluateFinished, pending);
}

void CBrowserAdapter::RunScript(const std::string& body, ScriptDone done)
{
    CallScript(body.c_str(), nullptr, std::move(done));
}

void CBrowserAdapter::GetPageText(ScriptDone done)
{
    EvaluateScript(kPageTextScript, "{}", std::move(done));
}

namespace {

// The alternatives as a JSON array of arrays of strings.
std::string PhrasesJson(const std::vector<std::vector<std::string>>& alternatives)
{
    std::string out = "[";
    for (size_t a = 0; a < alternatives.size(); ++a) {
        out += a ? ",[" : "[";
        for (size_t p = 0; p < alternatives[a].size(); ++p) {
            if (p)
                out += ',';
            out += JsonQuote(alternatives[a][p]);
        }
        out += ']';
    }
    out += ']';
    return out;
}

} // namespace

void CBrowserAdapter::TakeSnapshot(bool withTexts, SnapshotDone done)
{
    SnapshotTexts texts;
    texts.scope = withTexts ? SnapshotTexts::Scope::All : SnapshotTexts::Scope::None;
    TakeSnapshot(texts, std::move(done));
}

void CBrowserAdapter::TakeSnapshot(const SnapshotTexts& texts, SnapshotDone done)
{
    const int scope = texts.scope == SnapshotTexts::Scope::None ? 0 : texts.scope == SnapshotTexts::Scope::All ? 1 : 2;
    std::string arguments = "{\"scope\":" + std::to_string(scope);
    arguments += ",\"phrases\":" + PhrasesJson(texts.phrases);
    arguments += ",\"budget\":" + std::to_string(m_snapshotBudget);
    arguments += ",\"keep\":" + std::to_string(kSnapshotsKept) + "}";
    const std::string body = std::string(kTextHelpersScript) + kSnapshotScript;
    EvaluateScript(body.c_str(), arguments, [done = std::move(done)](bool ok, const std::string& result) {
        if (!done)
            return;
        CPageSnapshot snapshot;
        std::string error;
        if (!ok) {
            done(false, snapshot, result);
            return;
        }
        const bool parsed = ParsePageSnapshot(result, snapshot, &error);
        done(parsed, snapshot, error);
    });
}

void CBrowserAdapter::ReadTexts(const CPageSnapshot& snapshot, int afterPosition, const SnapshotTexts& texts, TextsDone done)
{
    std::string arguments = "{\"snapshot\":" + std::to_string(snapshot.GetId());
    arguments += ",\"after\":" + std::to_string(afterPosition);
    arguments += std::string(",\"all\":") + (texts.scope == SnapshotTexts::Scope::All ? "true" : "false");
    // No texts at all: an answers filter that nothing can pass.
    const std::vector<std::vector<std::string>> none;
    const auto& phrases = texts.scope == SnapshotTexts::Scope::Answers ? texts.phrases : none;
    arguments += ",\"phrases\":" + PhrasesJson(phrases);
    arguments += ",\"budget\":" + std::to_string(m_snapshotBudget);
    arguments += ",\"keep\":" + std::to_string(kSnapshotsKept) + "}";
    const std::string body = std::string(kTextHelpersScript) + kTextsScript;
    EvaluateScript(body.c_str(), arguments, [done = std::move(done)](bool ok, const std::string& result) {
        if (!done)
            return;
        CPageTexts read;
        std::string error;
        if (!ok) {
            done(false, read, result);
            return;
        }
        const bool parsed = ParsePageTexts(result, read, &error);
        done(parsed, read, error);
    });
}

void CBrowserAdapter::ApplyDecisions(const CPageSnapshot& snapshot, ApplyDone done)
{
    ApplyDecisions(snapshot, SnapshotTexts{}, std::move(done));
}

void CBrowserAdapter::ApplyDecisions(const CPageSnapshot& snapshot, const SnapshotTexts& lines, ApplyDone done)
{
    std::string arguments =
        "{\"snapshot\":" + std::to_string(snapshot.GetId()) + ",\"decisions\":" + BuildDecisionsJson(snapshot);
    const int scope = lines.scope == SnapshotTexts::Scope::None ? 0 : lines.scope == SnapshotTexts::Scope::All ? 1 : 2;
    arguments += ",\"lines\":" + std::to_string(scope);
    // A line is kept when it holds any one phrase: the others of its alternative may stand on other lines.
    std::vector<std::vector<std::string>> single;
    if (lines.scope == SnapshotTexts::Scope::Answers)
        for (const auto& alternative : lines.phrases)
            for (const auto& phrase : alternative)
                single.push_back({phrase});
    arguments += ",\"phrases\":" + PhrasesJson(single);
    arguments += ",\"budget\":" + std::to_string(m_snapshotBudget) + "}";
    const std::string body = std::string(kTextHelpersScript) + kApplyScript;
    EvaluateScript(body.c_str(), arguments, [done = std::move(done)](bool ok, const std::string& result) {
        if (!done)
            return;
        ApplyResult applied;
        std::string error;
        if (!ok) {
            done(false, applied, result);
            return;
        }
        const bool parsed = ParseApplyResult(result, applied, &error);
        done(parsed, applied, error);
    });
}
