#include "platform/SharedWebProcess.h"

#include <wx/module.h>
#include <wx/window.h>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

// The kept view: never shown, never navigated but to its first blank page.
WebKitWebView* g_keptView = nullptr;
bool g_processEnded = false;

// Settings of every hidden view: a view that is never shown composites nothing.
WebKitSettings* HiddenSettings()
{
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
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
