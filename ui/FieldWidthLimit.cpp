#include "ui/FieldWidthLimit.h"

#include "core/TextUtil.h"

#include <wx/textctrl.h>

#include <gtk/gtk.h>

#include <cstring>
#include <string_view>

namespace {

size_t WidthOf(gpointer data)
{
    return GPOINTER_TO_SIZE(data);
}

std::string_view Inserted(const gchar* text, gint length)
{
    return std::string_view(text, length < 0 ? std::strlen(text) : static_cast<size_t>(length));
}

// A one-line control: the text is cut before the entry takes it (the entry has deleted a selection
// that the text replaces already), and what fits is inserted in its place.
void OnEntryInsert(GtkEditable* editable, const gchar* text, gint length, gint* position, gpointer data)
{
    const std::string_view inserted = Inserted(text, length);
    const size_t held = std::strlen(gtk_entry_get_text(GTK_ENTRY(editable)));
    const size_t room = FieldRoomFor(inserted, held, WidthOf(data));
    if (room == inserted.size())
        return;
    g_signal_stop_emission_by_name(editable, "insert-text");
    if (room == 0) {
        gtk_widget_error_bell(GTK_WIDGET(editable));
        return;
    }
    g_signal_handlers_block_by_func(editable, reinterpret_cast<gpointer>(OnEntryInsert), data);
    gtk_editable_insert_text(editable, inserted.data(), static_cast<gint>(room), position);
    g_signal_handlers_unblock_by_func(editable, reinterpret_cast<gpointer>(OnEntryInsert), data);
}

// A multi-line control: the same for its text buffer; the location is moved past what was inserted,
// as the buffer's own insertion moves it.
void OnBufferInsert(GtkTextBuffer* buffer, GtkTextIter* location, const gchar* text, gint length, gpointer data)
{
    const std::string_view inserted = Inserted(text, length);
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    gchar* all = gtk_text_buffer_get_text(buffer, &start, &end, TRUE);
    const size_t held = std::strlen(all);
    g_free(all);
    const size_t room = FieldRoomFor(inserted, held, WidthOf(data));
    if (room == inserted.size())
        return;
    g_signal_stop_emission_by_name(buffer, "insert-text");
    if (room == 0)
        return;
    g_signal_handlers_block_by_func(buffer, reinterpret_cast<gpointer>(OnBufferInsert), data);
    gtk_text_buffer_insert(buffer, location, inserted.data(), static_cast<gint>(room));
    g_signal_handlers_unblock_by_func(buffer, reinterpret_cast<gpointer>(OnBufferInsert), data);
}

}  // namespace

void LimitToFieldWidth(wxTextCtrl* edit, size_t width)
{
    if (!edit)
        return;
    // The field's text as it is now is cut first: the limit holds from here on.
    const wxScopedCharBuffer utf8 = edit->GetValue().utf8_str();
    const std::string_view text(utf8.data(), utf8.length());
    const size_t keep = FieldRoomFor(text, 0, width);
    if (keep < text.size())
        edit->ChangeValue(wxString::FromUTF8(text.data(), keep));

    GtkWidget* widget = edit->GetConnectWidget();
    const gpointer data = GSIZE_TO_POINTER(width);
    if (GTK_IS_ENTRY(widget))
        g_signal_connect(widget, "insert-text", G_CALLBACK(OnEntryInsert), data);
    else if (GTK_IS_TEXT_VIEW(widget))
        g_signal_connect(gtk_text_view_get_buffer(GTK_TEXT_VIEW(widget)), "insert-text", G_CALLBACK(OnBufferInsert),
                         data);
}
