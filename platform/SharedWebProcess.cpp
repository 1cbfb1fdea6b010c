#include "platform/SharedWebProcess.h"

#include "platform/BrowserScripts.h"

#include <wx/module.h>
#include <wx/window.h>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <vector>

namespace {

// The kept view: never shown, never navigated but to its first blank page.
WebKitWebView* g_keptView = nullptr;
bool g_processEnded = false;
// Counts the kept views made: a view made for another one than today's is in a process that ended.
unsigned g_keptGeneration = 0;

// Views of finished pages kept for the next ones: as many as the jobs that run at once.
constexpr size_t kMostKept = 5;
// A view whose blank page has not loaded by then is closed instead of kept.
constexpr auto kClearingLimit = std::chrono::seconds(10);

// What is known of a view from TakeView, for the whole of its life (its object data).
struct ViewRecord {
    WebKitWebView* view = nullptr;
    unsigned generation = 0;
    enum class State { InUse, Clearing, Ready } state = State::InUse;
    // The origins its documents came from since it was last cleared, and the last one.
    std::set<std::string> origins;
    std::string lastOrigin;
    bool ended = false;   // its process ended
    std::chrono::steady_clock::time_point clearingSince;
    // The signal handlers it had when it was made (the toolkit's, WebKit's and these), by id.
    std::vector<gulong> handlers;
};

// The ids of the instance's unblocked signal handlers, sorted.
std::vector<gulong> HandlerIds(gpointer instance)
{
    std::vector<gulong> ids;
    for (GType type = G_OBJECT_TYPE(instance); type; type = g_type_parent(type)) {
        guint count = 0;
        guint* signals = g_signal_list_ids(type, &count);
        for (guint i = 0; i < count; ++i) {
            // One at a time: each one found is blocked so that the next search finds the next.
            while (const gulong id = g_signal_handler_find(instance, static_cast<GSignalMatchType>(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_UNBLOCKED),
                                                           signals[i], 0, nullptr, nullptr, nullptr)) {
                g_signal_handler_block(instance, id);
                ids.push_back(id);
            }
        }
        g_free(signals);
    }
    for (gulong id : ids)
        g_signal_handler_unblock(instance, id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::vector<WebKitWebView*> g_kept;   // a reference each

ViewRecord* RecordOf(WebKitWebView* view)
{
    return static_cast<ViewRecord*>(g_object_get_data(G_OBJECT(view), "suite-view-record"));
}

// scheme://host:port of an address; the address itself when it has no host part.
std::string OriginOf(const char* uri)
{
    const std::string u = uri ? uri : "";
    const size_t scheme = u.find("://");
    if (scheme == std::string::npos)
        return u;
    const size_t end = u.find_first_of("/?#", scheme + 3);
    return u.substr(0, end);
}

void CloseView(WebKitWebView* view)
{
    gtk_widget_destroy(GTK_WIDGET(view));
    g_object_unref(view);
}

void DropKept(WebKitWebView* view)
{
    g_kept.erase(std::remove(g_kept.begin(), g_kept.end(), view), g_kept.end());
    CloseView(view);
}

void DropAllKept()
{
    std::vector<WebKitWebView*> kept;
    kept.swap(g_kept);
    for (WebKitWebView* view : kept)
        CloseView(view);
}

void OnViewLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data)
{
    auto* record = static_cast<ViewRecord*>(data);
    if (event == WEBKIT_LOAD_COMMITTED) {
        const char* uri = webkit_web_view_get_uri(view);
        if (uri && !g_str_equal(uri, "about:blank")) {
            record->lastOrigin = OriginOf(uri);
            record->origins.insert(record->lastOrigin);
        } else {
            record->lastOrigin.clear();
        }
    } else if (event == WEBKIT_LOAD_FINISHED && record->state == ViewRecord::State::Clearing) {
        // The blank page is in: the history goes back to that one page, as the kept view's (WebKit
        // restores no empty history), so that no page of before can be gone back to.
        if (g_keptView) {
            WebKitWebViewSessionState* blank = webkit_web_view_get_session_state(g_keptView);
            webkit_web_view_restore_session_state(view, blank);
            webkit_web_view_session_state_unref(blank);
        }
        record->origins.clear();
        record->lastOrigin.clear();
        record->state = ViewRecord::State::Ready;
    }
}

gboolean OnViewLoadFailed(WebKitWebView* view, WebKitLoadEvent, gchar*, GError*, gpointer data)
{
    // A view whose blank page does not load is not handed out again.
    auto* record = static_cast<ViewRecord*>(data);
    if (record->state == ViewRecord::State::Clearing && std::count(g_kept.begin(), g_kept.end(), view)) {
        g_object_ref(view);
        g_idle_add_full(G_PRIORITY_DEFAULT, [](gpointer v) -> gboolean {
            auto* view = static_cast<WebKitWebView*>(v);
            if (std::count(g_kept.begin(), g_kept.end(), view))
                DropKept(view);
            g_object_unref(view);
            return G_SOURCE_REMOVE;
        }, view, nullptr);
    }
    return FALSE;
}

void OnViewProcessEnded(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer data)
{
    static_cast<ViewRecord*>(data)->ended = true;
    // A kept view goes with its process (later, outside the signal's emission).
    if (std::count(g_kept.begin(), g_kept.end(), view)) {
        g_object_ref(view);
        g_idle_add_full(G_PRIORITY_DEFAULT, [](gpointer v) -> gboolean {
            auto* view = static_cast<WebKitWebView*>(v);
            if (std::count(g_kept.begin(), g_kept.end(), view))
                DropKept(view);
            g_object_unref(view);
            return G_SOURCE_REMOVE;
        }, view, nullptr);
    }
}

// Settings of every hidden view: a view that is never shown composites nothing, and one that never
// goes back keeps no page it left for going back to.
WebKitSettings* HiddenSettings()
{
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_enable_page_cache(settings, FALSE);
    return settings;
}

void OnKeptProcessEnded(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer)
{
    // Replaced when the next hidden view is made: the signal's emitter still holds the view here.
    g_processEnded = true;
}

// The set-up in steps of a few tens of milliseconds each, one per idle call, so that the window
// repaints and takes input between them: the web context, then the kept view, then its first load.
enum class WarmStep { Context, View, Load, Done };

void MakeKeptView()
{
    // Views kept for reuse belong to the process of the kept view before.
    DropAllKept();
    ++g_keptGeneration;
    WebKitSettings* settings = HiddenSettings();
    g_keptView = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "settings", settings, nullptr));
    g_object_unref(settings);
    g_object_ref_sink(g_keptView);
    g_signal_connect(g_keptView, "web-process-terminated", G_CALLBACK(OnKeptProcessEnded), nullptr);
}

// A view's process starts with its first load.
void StartKeptProcess() { webkit_web_view_load_uri(g_keptView, "about:blank"); }

WarmStep g_nextStep = WarmStep::Context;

gboolean WarmUpFromIdle(gpointer)
{
    if (CSharedWebProcess::IsWarm())
        return G_SOURCE_REMOVE;
    switch (g_nextStep) {
    case WarmStep::Context:
        webkit_web_context_get_default();
        g_nextStep = WarmStep::View;
        return G_SOURCE_CONTINUE;
    case WarmStep::View:
        CSharedWebProcess::Release();
        MakeKeptView();
        g_nextStep = WarmStep::Load;
        return G_SOURCE_CONTINUE;
    case WarmStep::Load:
    case WarmStep::Done:
        CSharedWebProcess::WarmUp();
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_REMOVE;
}

gboolean OnFirstDraw(GtkWidget* widget, cairo_t*, gpointer)
{
    g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(OnFirstDraw), nullptr);
    // Below the priority of drawing: the window is on the screen before the set-up holds the thread.
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, WarmUpFromIdle, nullptr, nullptr);
    return FALSE;
}

// Lets go of the kept view as the program ends, while the toolkit is still there.
class CSharedWebProcessModule : public wxModule {
public:
    bool OnInit() override { return true; }
    void OnExit() override { CSharedWebProcess::Release(); }

private:
    wxDECLARE_DYNAMIC_CLASS(CSharedWebProcessModule);
};

wxIMPLEMENT_DYNAMIC_CLASS(CSharedWebProcessModule, wxModule);

} // namespace

void CSharedWebProcess::WarmUp()
{
    if (IsWarm())
        return;
    // A kept view made by the idle steps and not yet loaded is used as it is.
    if (!(g_keptView && !g_processEnded && g_nextStep == WarmStep::Load)) {
        Release();
        MakeKeptView();
    }
    StartKeptProcess();
    g_nextStep = WarmStep::Done;
}

void CSharedWebProcess::WarmUpWhenIdle(wxWindow* window)
{
    GtkWidget* widget = window ? window->GetHandle() : nullptr;
    if (!widget) {
        g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, WarmUpFromIdle, nullptr, nullptr);
        return;
    }
    g_signal_connect_after(widget, "draw", G_CALLBACK(OnFirstDraw), nullptr);
}

bool CSharedWebProcess::IsWarm()
{
    return g_keptView && !g_processEnded && g_nextStep == WarmStep::Done;
}

void CSharedWebProcess::Release()
{
    DropAllKept();
    if (!g_keptView)
        return;
    g_signal_handlers_disconnect_by_func(g_keptView, reinterpret_cast<gpointer>(OnKeptProcessEnded), nullptr);
    gtk_widget_destroy(GTK_WIDGET(g_keptView));
    g_object_unref(g_keptView);
    g_keptView = nullptr;
    g_processEnded = false;
    g_nextStep = WarmStep::Context;
}

WebKitWebView* CSharedWebProcess::NewView()
{
    WarmUp();
    WebKitSettings* settings = HiddenSettings();
    WebKitUserContentManager* manager = webkit_user_content_manager_new();
    // A related view's page goes into the process of the view it is related to; unlike
    // webkit_web_view_new_with_related_view, the view keeps settings and scripts of its own.
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", g_keptView, "settings", settings,
                                              "user-content-manager", manager, nullptr));
    g_object_unref(manager);
    g_object_unref(settings);
    return view;
}

WebKitWebView* CSharedWebProcess::TakeView()
{
    WarmUp();
    const auto now = std::chrono::steady_clock::now();
    // Kept views of a process that ended, or whose blank page never came, are closed here.
    const std::vector<WebKitWebView*> kept = g_kept;
    WebKitWebView* ready = nullptr;
    for (WebKitWebView* view : kept) {
        ViewRecord* record = RecordOf(view);
        if (record->ended || record->generation != g_keptGeneration ||
            (record->state == ViewRecord::State::Clearing && now - record->clearingSince > kClearingLimit)) {
            DropKept(view);
        } else if (!ready && record->state == ViewRecord::State::Ready) {
            ready = view;
        }
    }
    if (ready) {
        g_kept.erase(std::remove(g_kept.begin(), g_kept.end(), ready), g_kept.end());
        RecordOf(ready)->state = ViewRecord::State::InUse;
        return ready;   // the kept reference goes to the caller
    }

    WebKitWebView* view = NewView();
    g_object_ref_sink(view);
    auto* record = new ViewRecord;
    record->view = view;
    record->generation = g_keptGeneration;
    g_object_set_data_full(G_OBJECT(view), "suite-view-record", record,
                           [](gpointer p) { delete static_cast<ViewRecord*>(p); });
    g_signal_connect(view, "load-changed", G_CALLBACK(OnViewLoadChanged), record);
    g_signal_connect(view, "load-failed", G_CALLBACK(OnViewLoadFailed), record);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(OnViewProcessEnded), record);
    // A view destroyed with its window (its page closed) is never handed out again.
    g_signal_connect(view, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                         static_cast<ViewRecord*>(data)->ended = true;
                     }), record);
    record->handlers = HandlerIds(view);
    return view;
}

void CSharedWebProcess::GiveBack(WebKitWebView* view)
{
    if (!view)
        return;
    ViewRecord* record = RecordOf(view);
    if (record && record->ended) {
        CloseView(view);
        return;
    }
    webkit_web_view_stop_loading(view);
    // Kept only when everything its pages left behind can be cleared: the session storage of one
    // origin, from a document of that origin.
    const bool oneOrigin = record && (record->origins.empty() ||
                                      (record->origins.size() == 1 && record->lastOrigin == *record->origins.begin()));
    // A handler that someone connected and left would answer the next page's signals: such a view
    // is closed.
    const bool ownHandlersOnly = record && HandlerIds(view) == record->handlers;
    if (!record || record->ended || !ownHandlersOnly || record->generation != g_keptGeneration || !IsWarm() || !oneOrigin ||
        g_kept.size() >= kMostKept) {
        CloseView(view);
        return;
    }
    record->state = ViewRecord::State::Clearing;
    record->clearingSince = std::chrono::steady_clock::now();
    g_kept.push_back(view);

    WebKitSettings* settings = HiddenSettings();
    webkit_web_view_set_settings(view, settings);
    g_object_unref(settings);
    webkit_web_view_set_zoom_level(view, 1.0);
    webkit_web_view_set_editable(view, FALSE);
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
    webkit_user_content_manager_remove_all_scripts(manager);
    webkit_user_content_manager_remove_all_style_sheets(manager);
    webkit_user_content_manager_remove_all_filters(manager);
    // The page's name and its origin's session storage outlive a navigation; the script runs on the
    // last document before the blank page replaces it (the two go to the process in order).
    static const char kClear[] = "try { window.name = ''; } catch (e) {} try { sessionStorage.clear(); } catch (e) {} undefined;";
    webkit_web_view_evaluate_javascript(view, kClear, -1, kAdapterScriptWorld, nullptr, nullptr, nullptr, nullptr);
    webkit_web_view_load_uri(view, "about:blank");
}

size_t CSharedWebProcess::KeptViewCount()
{
    return g_kept.size();
}

size_t CSharedWebProcess::ReadyViewCount()
{
    return static_cast<size_t>(std::count_if(g_kept.begin(), g_kept.end(), [](WebKitWebView* v) {
        return RecordOf(v)->state == ViewRecord::State::Ready;
    }));
}
