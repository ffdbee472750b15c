#pragma once

#include "app/datetime.h"

#include <QtGlobal>

#include <chrono>
#include <functional>

// The clocks the timed placement reads. Each is a function so that tests run the count-down on
// simulated time and never wait.
struct TimeClocks
{
    std::function<std::chrono::nanoseconds()> monotonic; // never steps back; counts a suspend
    std::function<TDateTime()> local;                     // the machine's local date-time
    std::function<TDateTime()> utc;                       // the UTC system clock, with milliseconds
    std::function<void(std::chrono::nanoseconds)> hold;   // blocks the thread for that long
    // Blocks the calling thread, any thread, until the monotonic clock reads that time.
    std::function<void(std::chrono::nanoseconds)> sleepUntil;
};

// The machine's clocks; the monotonic one is the boot-time clock where there is one, which goes
// on counting while the machine sleeps.
TimeClocks SystemClocks();
std::chrono::nanoseconds MonotonicNow();
// An absolute sleep on the monotonic clock until a little before at, then a spin to at: a sleep
// alone wakes up to a tenth of a millisecond late, and later on a busy machine.
void SleepUntil(std::chrono::nanoseconds at);

// The UTC system clock as its record of 16-bit fields (day of week: 0 is Sunday).
struct SystemTime
{
    quint16 wYear = 0;
    quint16 wMonth = 0;
    quint16 wDayOfWeek = 0;
    quint16 wDay = 0;
    quint16 wHour = 0;
    quint16 wMinute = 0;
    quint16 wSecond = 0;
    quint16 wMilliseconds = 0;
};
SystemTime ToSystemTime(TDateTime utc);
