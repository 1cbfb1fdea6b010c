/*
 * Each tick of a 1 ms wxTimer owned by this handler stores the milliseconds since the previous
 * tick, and the tick's time, in two vectors that Record keeps index-aligned, so m_gaps[i] ended at
 * m_ends[i]. Begin resets both and the baseline, and the queries scan the pairs by end time.
 */
#include "tests/bench/PauseMeter.h"

#include <algorithm>

PauseMeter::PauseMeter() : m_timer(this)
{
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Record(); });
}

PauseMeter::~PauseMeter()
{
    m_timer.Stop();
}

void PauseMeter::Begin()
{
    m_gaps.clear();
    m_ends.clear();
    m_last = Clock::now();
    m_running = true;
    m_timer.Start(1);
}

void PauseMeter::Record()
{
    const auto now = Clock::now();
    m_gaps.push_back(std::chrono::duration<double, std::milli>(now - m_last).count());
    m_ends.push_back(now);
    m_last = now;
}

void PauseMeter::Stop()
{
    if (!m_running)
        return;
    m_running = false;
    m_timer.Stop();
    Record();
}

double PauseMeter::Longest() const
{
    return m_gaps.empty() ? 0 : *std::max_element(m_gaps.begin(), m_gaps.end());
}

std::vector<double> PauseMeter::Gaps(Clock::time_point from, Clock::time_point to) const
{
    std::vector<double> gaps;
    for (size_t i = 0; i < m_gaps.size(); ++i)
        if (m_ends[i] >= from && m_ends[i] < to)
            gaps.push_back(m_gaps[i]);
    return gaps;
}

PauseMeter::Clock::time_point PauseMeter::LongestEnd(Clock::time_point from) const
{
    // With no interval ending at or after from, m_last comes back; on equal lengths the earliest
    // wins, since the test is strict.
    Clock::time_point end = m_last;
    double longest = -1;
    for (size_t i = 0; i < m_gaps.size(); ++i)
        if (m_ends[i] >= from && m_gaps[i] > longest) {
            longest = m_gaps[i];
            end = m_ends[i];
        }
    return end;
}
