#include "ui/TabWidths.h"

#include <wx/notebook.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <string>

namespace {

// Padding on either side of a tab's caption, in place of the theme's (which leaves little room).
constexpr int kTabPadding = 4;
// Pixels of a tab outside its caption before the strip has been measured: the padding and borders.
constexpr int kOverheadGuess = 2 * kTabPadding + 8;
// Room kept free in the row for the strip's own borders.
constexpr int kStripBorder = 16;

struct TabStripState {
    TABWIDTHS rule;
    wxNotebook* tabs = nullptr;
    int overhead = kOverheadGuess;
    bool scheduled = false;
};

TabStripState* StateOf(GtkWidget* strip)
{
    return static_cast<TabStripState*>(g_object_get_data(G_OBJECT(strip), "suite-tab-widths"));
}

// A tab's caption: its text, and the width of what stands beside the text (an image).
struct CAPTIONPARTS {
    GtkLabel* text = nullptr;
    int besideText = 0;
};

CAPTIONPARTS PartsOf(GtkWidget* caption)
{
    CAPTIONPARTS parts;
    if (GTK_IS_LABEL(caption)) {
        parts.text = GTK_LABEL(caption);
        return parts;
    }
    if (!GTK_IS_BOX(caption))
        return parts;
    int shown = 0;
    parts.besideText = 2 * static_cast<int>(gtk_container_get_border_width(GTK_CONTAINER(caption)));
    GList* children = gtk_container_get_children(GTK_CONTAINER(caption));
    for (GList* c = children; c; c = c->next) {
        GtkWidget* child = GTK_WIDGET(c->data);
        if (!gtk_widget_get_visible(child))
            continue;
        ++shown;
        if (GTK_IS_LABEL(child) && !parts.text) {
            parts.text = GTK_LABEL(child);
            continue;
        }
        int minimum = 0, natural = 0;
        gtk_widget_get_preferred_width(child, &minimum, &natural);
        parts.besideText += natural;
    }
    g_list_free(children);
    if (shown > 1)
        parts.besideText += (shown - 1) * gtk_box_get_spacing(GTK_BOX(caption));
    return parts;
}

// The width of the label's whole text.
int TextWidth(GtkLabel* label)
{
    PangoLayout* layout = gtk_widget_create_pango_layout(GTK_WIDGET(label), gtk_label_get_text(label));
    int width = 0;
    pango_layout_get_pixel_size(layout, &width, nullptr);
    g_object_unref(layout);
    return width;
}

void Apply(TabStripState* state)
{
    state->scheduled = false;
    GtkWidget* strip = state->tabs->GetHandle();
    if (!strip || !GTK_IS_NOTEBOOK(strip))
        return;
    GtkNotebook* notebook = GTK_NOTEBOOK(strip);
    std::vector<GtkWidget*> captions;
    for (int i = 0; i < gtk_notebook_get_n_pages(notebook); ++i) {
        GtkWidget* caption = gtk_notebook_get_tab_label(notebook, gtk_notebook_get_nth_page(notebook, i));
        if (caption)
            captions.push_back(caption);
    }
    if (captions.empty())
        return;
    // What a tab takes besides its caption depends on the theme: measured from two neighbours.
    if (captions.size() >= 2 && gtk_widget_get_mapped(captions[0]) && gtk_widget_get_mapped(captions[1])) {
        GtkAllocation first, second;
        gtk_widget_get_allocation(captions[0], &first);
        gtk_widget_get_allocation(captions[1], &second);
        const int overhead = second.x - first.x - first.width;
        if (overhead >= 0 && overhead < 100)
            state->overhead = overhead;
    }
    std::vector<CAPTIONPARTS> parts;
    std::vector<int> whole;
    for (GtkWidget* caption : captions) {
        parts.push_back(PartsOf(caption));
        const CAPTIONPARTS& p = parts.back();
        whole.push_back(p.besideText + (p.text ? TextWidth(p.text) : 0) + state->overhead);
    }
    GtkAllocation area;
    gtk_widget_get_allocation(strip, &area);
    if (area.width <= 1)
        return;
    const std::vector<int> widths = ComputeTabWidths(state->rule, area.width - kStripBorder, whole);
    for (size_t i = 0; i < captions.size(); ++i) {
        GtkLabel* text = parts[i].text;
        if (!text)
            continue;
        // The text asks for exactly the room its tab leaves it and shows what fits there, ending in
        // an ellipsis when cut: the strip sizes tabs by what their captions ask for.
        gtk_label_set_ellipsize(text, PANGO_ELLIPSIZE_END);
        gtk_label_set_max_width_chars(text, 1);
        const int want = std::max(1, widths[i] - state->overhead - parts[i].besideText);
        int current = -1;
        gtk_widget_get_size_request(GTK_WIDGET(text), &current, nullptr);
        if (current != want)
            gtk_widget_set_size_request(GTK_WIDGET(text), want, -1);
    }
}

// Widths are set from the event loop, never inside the toolkit's own layout pass.
void Schedule(GtkWidget* strip)
{
    TabStripState* state = StateOf(strip);
    if (!state || state->scheduled)
        return;
    state->scheduled = true;
    state->tabs->CallAfter([state] { Apply(state); });
}

void OnAllocated(GtkWidget* strip, GdkRectangle*, gpointer)
{
    Schedule(strip);
}

void OnPagesChanged(GtkNotebook* strip, GtkWidget*, guint, gpointer)
{
    Schedule(GTK_WIDGET(strip));
}

}  // namespace

std::vector<int> ComputeTabWidths(const TABWIDTHS& rule, int available, const std::vector<int>& captionWidths)
{
    const size_t count = captionWidths.size();
    std::vector<int> widths(count, rule.normal);
    if (count == 0 || static_cast<long>(rule.normal) * static_cast<long>(count) <= available)
        return widths;
    // Each tab's claim: the normal width, or its caption's when that is less and is to be kept.
    std::vector<int> claims(count);
    for (size_t i = 0; i < count; ++i)
        claims[i] = rule.keepCaption ? std::min(rule.normal, captionWidths[i]) : rule.normal;
    // The level L at which the claims, each cut to L, fill the row: the smallest claims are met
    // whole, the others share what is left evenly.
    std::vector<int> sorted = claims;
    std::sort(sorted.begin(), sorted.end());
    long remaining = available;
    int level = rule.normal;
    for (size_t k = 0; k < count; ++k) {
        const long share = remaining / static_cast<long>(count - k);
        if (sorted[k] <= share) {
            remaining -= sorted[k];
            continue;
        }
        level = static_cast<int>(std::max(0L, share));
        break;
    }
    for (size_t i = 0; i < count; ++i)
        widths[i] = std::max(rule.least, std::min(claims[i], level));
    return widths;
}

void KeepTabWidths(wxNotebook* tabs, const TABWIDTHS& rule)
{
    GtkWidget* strip = tabs ? tabs->GetHandle() : nullptr;
    if (!strip || !GTK_IS_NOTEBOOK(strip) || StateOf(strip))
        return;
    auto* state = new TabStripState;
    state->rule = rule;
    state->tabs = tabs;
    g_object_set_data_full(G_OBJECT(strip), "suite-tab-widths", state,
                           [](gpointer data) { delete static_cast<TabStripState*>(data); });

    GtkCssProvider* css = gtk_css_provider_new();
    const std::string text = "tab { padding-left: " + std::to_string(kTabPadding) +
                             "px; padding-right: " + std::to_string(kTabPadding) + "px; }";
    gtk_css_provider_load_from_data(css, text.c_str(), -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(strip), GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);

    g_signal_connect_after(strip, "size-allocate", G_CALLBACK(OnAllocated), nullptr);
    g_signal_connect_after(strip, "page-added", G_CALLBACK(OnPagesChanged), nullptr);
    g_signal_connect_after(strip, "page-removed", G_CALLBACK(OnPagesChanged), nullptr);
    Schedule(strip);
}
