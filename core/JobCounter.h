#pragma once

#include <cstdint>
#include <mutex>

// A program's count of running background jobs: a view of the count and its mutex, which live in the
// program's data. Jobs count themselves in when they start and out when they end; the dispatcher starts
// no more sites while five run.
class CJobCounter {
public:
    CJobCounter(std::mutex& mutex, int32_t& count) : m_mutex(mutex), m_count(count) {}

    void Add(int delta)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_count += delta;
    }
    int Get() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_count;
    }

private:
    std::mutex& m_mutex;
    int32_t& m_count;
};
