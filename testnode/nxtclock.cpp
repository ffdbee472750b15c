#include "nxtclock.h"

#include <chrono>

namespace testnode {

std::int32_t epochSecondsNow()
{
    const auto unixMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    return std::int32_t((unixMs - nxtEpochUnixMs + 500) / 1000);
}

} // namespace testnode
