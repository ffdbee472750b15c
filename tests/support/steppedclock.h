#pragma once

#include "app/clocks.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

// A monotonic clock that moves only when the test moves it, for a thread that sleeps on it: a
// sleep ends once the test has moved the clock that far. Free-running, a sleep moves it there
// itself and ends at once.
class SteppedClock final
{
public:
    explicit SteppedClock(bool freeRunning = false) : m_free(freeRunning) {}

    TimeClocks clocks()
    {
        TimeClocks clocks;
        clocks.monotonic = [this] { return now(); };
        clocks.sleepUntil = [this](std::chrono::nanoseconds at) {
            std::unique_lock lock(m_mutex);
            if (m_free)
                m_now = std::max(m_now, at);
            ++m_sleepers;
            m_changed.notify_all();
            m_changed.wait(lock, [&] { return m_now >= at; });
            --m_sleepers;
        };
        return clocks;
    }
    std::chrono::nanoseconds now() const
    {
        const std::lock_guard lock(m_mutex);
        return m_now;
    }
    void moveTo(std::chrono::nanoseconds at)
    {
        const std::lock_guard lock(m_mutex);
        m_now = std::max(m_now, at);
        m_changed.notify_all();
    }
    // True while a thread sleeps on the clock.
    bool sleeping() const
    {
        const std::lock_guard lock(m_mutex);
        return m_sleepers > 0;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::chrono::nanoseconds m_now{std::chrono::seconds(1000)};
    int m_sleepers = 0;
    bool m_free;
};
