#pragma once

#include <chrono>
#include <functional>

// Support for test programs that open windows or a browser (linked with support/GuiTestMain.cpp).
// The test cases run inside a wxApp without a main window; a test that waits for the browser runs
// the event loop with PumpUntil.

// Runs the event loop until done() holds, or until limit has passed. The limit is a safety net
// against a hang, not a timed check: a test asserts on what done() waited for, never on the time.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(60));

// Handles what is pending in the event loop now, without waiting.
void PumpPending();
