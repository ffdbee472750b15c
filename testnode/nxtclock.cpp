#include "nxtclock.h"

namespace testnode {

namespace {

// Division that rounds toward minus infinity, so that a clock moved before 1970 or before the
// NXT epoch still counts whole seconds the same way.
std::int64_t floorDiv(std::int64_t value, std::int64_t divisor)
{
    const std::int64_t quotient = value / divisor;
    return quotient * divisor > value ? quotient - 1 : quotient;
}

} // namespace

std::int64_t NodeClock::unixMs() const
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return (std::chrono::duration_cast<std::chrono::milliseconds>(now) + m_offset).count();
}

std::time_t NodeClock::unixSeconds() const
{
    return std::time_t(floorDiv(unixMs(), 1000));
}

std::int32_t NodeClock::epochSeconds() const
{
    return std::int32_t(floorDiv(unixMs() - nxtEpochUnixMs + 500, 1000));
}

std::int32_t epochSecondsNow()
{
    return NodeClock().epochSeconds();
}

} // namespace testnode
