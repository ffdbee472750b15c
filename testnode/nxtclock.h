#pragma once

#include <cstdint>

namespace testnode {

// The NXT epoch, 2013-11-24 12:00:00 UTC, in Unix milliseconds.
constexpr std::int64_t nxtEpochUnixMs = 1385294400000;

// Seconds since the NXT epoch now, rounded to the nearest second (getTime's value).
std::int32_t epochSecondsNow();

} // namespace testnode
