/*
 * Routes every message box through one replaceable sink and caption, both guarded by g_sinkMutex.
 * ShowMessage reads them and falls back to standard error when no sink is set.
 */
#include "core/MessageBox.h"

#include <cstdio>
#include <mutex>

namespace {

std::mutex g_sinkMutex;
MessageSink g_sink;
std::string g_caption = "Quillmark";

}  // namespace

MessageSink SetMessageSink(MessageSink sink)
{
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    MessageSink previous = std::move(g_sink);
    g_sink = std::move(sink);
    return previous;
}

void SetMessageCaption(const std::string& caption)
{
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    g_caption = caption;
}

std::string GetMessageCaption()
{
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    return g_caption;
}

void ShowMessage(const std::string& text)
{
    MessageSink sink;
    std::string caption;
    {
        std::lock_guard<std::mutex> lock(g_sinkMutex);
        // Copies are taken so that a sink swapped or a caption changed during the call leaves this
        // message as it was.
        sink = g_sink;
        caption = g_caption;
    }
    // The sink may run a modal dialog, so it is called outside the lock.
    if (sink)
        sink(caption, text);
    else
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}
