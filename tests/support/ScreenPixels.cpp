/*
 * Reads a rectangle of the root window through GDK and packs each pixel into an integer.
 */
#include "ScreenPixels.h"

#include <gdk/gdk.h>

std::vector<uint32_t> ScreenPixels(const wxRect& screenRect)
{
    std::vector<uint32_t> pixels;
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), screenRect.x, screenRect.y,
                                                 screenRect.width, screenRect.height);
    if (!shot)
        return pixels;
    const int channels = gdk_pixbuf_get_n_channels(shot);
    const int stride = gdk_pixbuf_get_rowstride(shot);
    const guchar* data = gdk_pixbuf_get_pixels(shot);
    for (int y = 0; y < gdk_pixbuf_get_height(shot); ++y)
        for (int x = 0; x < gdk_pixbuf_get_width(shot); ++x) {
            // The row stride may exceed width times channels, and a fourth alpha channel is
            // skipped: red, green and blue of 10, 20 and 30 give 0x0A141E.
            const guchar* p = data + y * stride + x * channels;
            pixels.push_back(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    g_object_unref(shot);
    return pixels;
}
