/*
 * Gives the program its real clocks: a monotonic reading from the boot-time clock when a probe of
 * it succeeds, else from CLOCK_MONOTONIC, an absolute sleep that ends in a spin, a relative hold,
 * and the UTC date-time as a record of 16-bit fields. SystemClocks gathers these, with LocalNow,
 * into one TimeClocks, so callers and tests reach them only through its function members.
 */
#include "app/clocks.h"

#include "app/timeservices.h"

#include <QDateTime>

#include <cerrno>
#include <thread>
#include <time.h>

namespace {

// The boot-time clock where the system has one, else the monotonic clock (steady_clock's).
clockid_t monotonicClock()
{
#ifdef CLOCK_BOOTTIME
    // The probe runs once, on the first call; a function-local static is initialised
    // thread-safely, so every later call reuses the same choice.
    static const clockid_t clock = [] {
        timespec probe{};
        return clock_gettime(CLOCK_BOOTTIME, &probe) == 0 ? CLOCK_BOOTTIME : CLOCK_MONOTONIC;
    }();
    return clock;
#else
    return CLOCK_MONOTONIC;
#endif
}

} // namespace

std::chrono::nanoseconds MonotonicNow()
{
    timespec now{};
    clock_gettime(monotonicClock(), &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

void SleepUntil(std::chrono::nanoseconds at)
{
    using namespace std::chrono_literals;
    constexpr auto spin = 150us;
    const std::chrono::nanoseconds wake = at - spin;
    const auto seconds = std::chrono::floor<std::chrono::seconds>(wake);
    // Flooring keeps the nanosecond field non-negative: a wake of 9.99995 s becomes 9 s and
    // 999950000 ns.
    const timespec until{time_t(seconds.count()), long((wake - seconds).count())};
    if (wake > MonotonicNow()) {
        // A signal ends the sleep with EINTR; because the sleep is absolute, retrying with the
        // same target adds no drift.
        while (clock_nanosleep(monotonicClock(), TIMER_ABSTIME, &until, nullptr) == EINTR) {
        }
    }
    while (MonotonicNow() < at) {
    }
}

namespace {

// Sleeps most of the span and spins the rest: a sleep alone wakes a scheduler slice late.
void Hold(std::chrono::nanoseconds span)
{
    using namespace std::chrono_literals;
    const std::chrono::nanoseconds until = MonotonicNow() + span;
    if (span > 300us)
        std::this_thread::sleep_for(span - 300us);
    while (MonotonicNow() < until) {
    }
}

} // namespace

TimeClocks SystemClocks()
{
    return {&MonotonicNow, &LocalNow, [] { return DateTimeFromQDateTime(QDateTime::currentDateTimeUtc()); },
            &Hold, &SleepUntil};
}

SystemTime ToSystemTime(TDateTime utc)
{
    const DateTimeParts p = DecodeDateTime(utc);
    SystemTime time;
    time.wYear = quint16(p.year);
    time.wMonth = quint16(p.month);
    // Qt counts Monday as 1 through Sunday as 7; the modulo turns Sunday into 0 and leaves the
    // other days as they are.
    time.wDayOfWeek = quint16(QDate(p.year, p.month, p.day).dayOfWeek() % 7);
    time.wDay = quint16(p.day);
    time.wHour = quint16(p.hour);
    time.wMinute = quint16(p.minute);
    time.wSecond = quint16(p.second);
    time.wMilliseconds = quint16(p.millisecond);
    return time;
}
