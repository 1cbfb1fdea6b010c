#pragma once

// Printing as a user does, through GTK's own print dialog, to its "Print to File" printer: the
// pages are drawn by GTK's printer device into a PDF file. Only GTK's file back-end is loaded, so
// no test waits for a print server that is not there.

#include <wx/cmndata.h>
#include <wx/gtk/print.h>

#include <gtk/gtk.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace gtkprint {

// The name GTK gives its file printer.
inline const char* const kFilePrinter = "Print to File";

// Points the print settings at the file printer and its output at pdf (which must not exist: GTK's
// dialog would ask before replacing it).
inline void UseFilePrinter(wxPrintData& data, const std::string& pdf)
{
    g_object_set(gtk_settings_get_default(), "gtk-print-backends", "file", nullptr);
    data.SetPrinterName(kFilePrinter);
    data.ConvertToNative();
    auto* native = static_cast<wxGtkPrintNativeData*>(data.GetNativeData());
    gchar* uri = g_filename_to_uri(pdf.c_str(), nullptr, nullptr);
    gtk_print_settings_set(native->GetPrintConfig(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    gtk_print_settings_set(native->GetPrintConfig(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    g_free(uri);
}

// Presses "Print" in GTK's print dialog once it is open with a printer chosen (the file printer
// the settings name); call it when the dialog is about to run. A dialog that never gets its
// printer is cancelled after many tries, so that a test fails instead of waiting for a user.
inline void PressPrintWhenReady()
{
    static int tries;
    tries = 0;
    g_timeout_add(50, [](gpointer) -> gboolean {
        GList* windows = gtk_window_list_toplevels();
        GtkDialog* dialog = nullptr;
        bool ready = false;
        for (GList* w = windows; w; w = w->next) {
            if (std::strcmp(G_OBJECT_TYPE_NAME(w->data), "GtkPrintUnixDialog") != 0 ||
                !gtk_widget_get_visible(GTK_WIDGET(w->data)))
                continue;
            dialog = GTK_DIALOG(w->data);
            GObject* printer = nullptr;
            g_object_get(w->data, "selected-printer", &printer, nullptr);
            ready = printer != nullptr;
            if (printer)
                g_object_unref(printer);
        }
        g_list_free(windows);
        const bool givenUp = ++tries > 1200;
        if (dialog && (ready || givenUp))
            gtk_dialog_response(dialog, ready ? GTK_RESPONSE_OK : GTK_RESPONSE_CANCEL);
        return (dialog && ready) || givenUp ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
    }, nullptr);
}

// The number of pages of a PDF file as its page tree states it; -1 when there is none.
inline int PdfPageCount(const std::string& pdf)
{
    std::ifstream in(pdf, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    const size_t pages = text.find("/Type /Pages");
    const size_t count = pages == std::string::npos ? pages : text.find("/Count ", pages);
    return count == std::string::npos ? -1 : std::stoi(text.substr(count + 7));
}

}  // namespace gtkprint
