#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>

namespace testnode {

// The NXT epoch, 2013-11-24 12:00:00 UTC, in Unix milliseconds.
constexpr std::int64_t nxtEpochUnixMs = 1385294400000;

// The node's clock: the system clock moved by a fixed offset, so that a test or benchmark that
// starts a node whose clock is off knows the true difference. Every reading of "now" the node
// reports (getTime, transaction and block times, the Date header) comes from one of these.
class NodeClock
{
public:
    explicit NodeClock(std::chrono::milliseconds offset = std::chrono::milliseconds(0)) : m_offset(offset) {}

    std::int64_t unixMs() const;
    // Whole seconds since 1970, the fraction dropped: what a Date header shows.
    std::time_t unixSeconds() const;
    // Seconds since the NXT epoch, rounded to the nearest second (getTime's value).
    std::int32_t epochSeconds() const;

private:
    std::chrono::milliseconds m_offset;
};

// NodeClock().epochSeconds(): the system clock without an offset.
std::int32_t epochSecondsNow();

} // namespace testnode
