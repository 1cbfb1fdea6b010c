#pragma once

#include <chrono>
#include <functional>

class wxApp;

// The event loop of a benchmark that runs a wx program, and its start.

// Runs the event loop the way the program's own loop does (sources, then wx's pending events, then
// idle) until done answers true or the limit has passed; what done answers then.
bool Pump(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(300));
// Handles what is waiting now, without waiting for more.
void PumpPending();
// Runs the application object as the program's main does, with no proxy, so that the benchmark's
// loopback traffic goes nowhere else; its exit code.
int RunBenchApp(wxApp* app, int argc, char** argv);
