/*
 * Implements the event as a flag guarded by a mutex, plus a condition variable: Set wakes all
 * waiters, and each Wait checks the flag again under the lock.
 */
#include "platform/ManualResetEvent.h"

void ManualResetEvent::Set()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_set = true;
    }
    // Notifying after unlocking lets the woken waiters take the mutex at once.
    m_cond.notify_all();
}

void ManualResetEvent::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_set = false;
}

bool ManualResetEvent::IsSet() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_set;
}

bool ManualResetEvent::Wait(std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cond.wait_for(lock, timeout, [this] { return m_set; });
}

void ManualResetEvent::Wait() const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cond.wait(lock, [this] { return m_set; });
}
