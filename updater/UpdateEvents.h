#pragma once

#include "platform/ManualResetEvent.h"

#include <cstdint>
#include <string>

// Set when the user cancels; a running update polls it (without waiting) and stops at its next safe
// point. Manual reset, set when the program starts; Start resets it just before the worker begins.
extern ManualResetEvent g_eventCancel;

// The updater's private messages to its dialog (WM_USER + 2002 and + 2003), and the request to
// close that follows a successful update.
constexpr uint32_t WM_UPDATE_PROGRESS = 0x0400 + 2002;  // wParam: percent of the package received
constexpr uint32_t WM_UPDATE_DONE = 0x0400 + 2003;      // the update has ended, whatever its result
constexpr uint32_t WM_CLOSE_REQUEST = 0x0010;           // the system's close message

// The window the update worker reports to (the update dialog). The worker only posts messages to it
// and asks it questions; both are safe to call from the worker thread.
class CUpdateTarget {
public:
    virtual ~CUpdateTarget() = default;
    virtual void PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
    // Asks with Yes and No buttons; true for Yes. Waits for the answer.
    virtual bool AskYesNo(const std::string& text) = 0;
};
