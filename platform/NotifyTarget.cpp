#include "platform/NotifyTarget.h"

#include <mutex>
#include <unordered_map>

namespace {

std::mutex g_targetsMutex;
std::unordered_map<uint32_t, NotifyPoster> g_targets;
uint32_t g_nextId = 1;

}  // namespace

uint32_t RegisterNotifyTarget(NotifyPoster poster)
{
    std::lock_guard<std::mutex> lock(g_targetsMutex);
    uint32_t id = g_nextId++;
    if (g_nextId == 0)
        g_nextId = 1;
    g_targets[id] = std::move(poster);
    return id;
}

void UnregisterNotifyTarget(uint32_t id)
{
    std::lock_guard<std::mutex> lock(g_targetsMutex);
    g_targets.erase(id);
}

bool PostNotify(uint32_t id, uint32_t message, void* wParam, intptr_t lParam)
{
    // The poster runs under the lock so that a window cannot unregister and die while it runs;
    // posters only queue an event and never call back into this registry.
    std::lock_guard<std::mutex> lock(g_targetsMutex);
    auto it = g_targets.find(id);
    if (id == 0 || it == g_targets.end())
        return false;
    it->second(message, wParam, lParam);
    return true;
}
