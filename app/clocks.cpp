#include "app/clocks.h"

#include "app/timeservices.h"

#include <QDateTime>

#include <thread>
#include <time.h>

std::chrono::nanoseconds MonotonicNow()
{
#ifdef CLOCK_BOOTTIME
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) == 0)
        return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
#endif
    return std::chrono::steady_clock::now().time_since_epoch();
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
            &Hold};
}

SystemTime ToSystemTime(TDateTime utc)
{
    const DateTimeParts p = DecodeDateTime(utc);
    SystemTime time;
    time.wYear = quint16(p.year);
    time.wMonth = quint16(p.month);
    time.wDayOfWeek = quint16(QDate(p.year, p.month, p.day).dayOfWeek() % 7);
    time.wDay = quint16(p.day);
    time.wHour = quint16(p.hour);
    time.wMinute = quint16(p.minute);
    time.wSecond = quint16(p.second);
    time.wMilliseconds = quint16(p.millisecond);
    return time;
}
