#pragma once

#include <wx/event.h>
#include <wx/timer.h>

#include <chrono>
#include <vector>

// The UI thread's pauses, as a window benchmark measures them: a 1 ms timer on the event loop records
// every interval between its calls; an interval beyond the period is time the loop could not get to
// its sources. Stop records the interval under way as well, so that the work of the loop's last pass
// before it (a window deleted, a dialog closed) is counted like any other.
class PauseMeter : public wxEvtHandler {
public:
    using Clock = std::chrono::steady_clock;

    PauseMeter();
    ~PauseMeter() override;

    // Forgets what was recorded and starts the timer.
    void Begin();
    // Records the interval that ends now and stops the timer.
    void Stop();

    // The longest interval recorded, in milliseconds; 0 when none was.
    double Longest() const;
    // The intervals (ms) that ended at `from` or later, and before `to`.
    std::vector<double> Gaps(Clock::time_point from, Clock::time_point to = Clock::time_point::max()) const;
    // When the longest interval that ended at `from` or later ended.
    Clock::time_point LongestEnd(Clock::time_point from) const;

private:
    void Record();

    wxTimer m_timer;
    bool m_running = false;
    Clock::time_point m_last;
    std::vector<double> m_gaps;
    std::vector<Clock::time_point> m_ends;
};
