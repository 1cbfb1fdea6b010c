#pragma once

#include <cstdint>
#include <functional>

// Stands in for a window handle kept in a record: an id under which a window registers how to post
// to itself. Posting to an id whose window is gone drops the message instead of touching freed memory.
using NotifyPoster = std::function<void(uint32_t message, void* wParam, intptr_t lParam)>;

// Returns a new non-zero id.
uint32_t RegisterNotifyTarget(NotifyPoster poster);
// After this returns, no poster call for the id is running or will start.
void UnregisterNotifyTarget(uint32_t id);
// Calls the id's poster; false (and nothing done) when the id is 0 or no longer registered.
bool PostNotify(uint32_t id, uint32_t message, void* wParam, intptr_t lParam);
