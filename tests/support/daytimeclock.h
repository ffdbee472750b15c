#pragma once

// A placement run begun after 18:30 local time places one order and logs no summary. Tests that
// place whole runs with the machine's clock use this local clock instead, so that they pass at
// any hour: the machine's local time, or, when the process first asks between 14:00 and 02:00,
// that time less 12 hours. The shift is fixed then, so the clock runs on without a jump and
// stays within one day for the few minutes a test takes.

#include "app/datetime.h"
#include "app/timeservices.h"

#include <cmath>

inline TDateTime DaytimeLocalNow()
{
    static const TDateTime shift = [] {
        const TDateTime now = LocalNow();
        const double timeOfDay = now - std::floor(now);
        const bool daytime = timeOfDay >= 2.0 / 24 && timeOfDay < 14.0 / 24;
        return daytime ? 0.0 : -0.5;
    }();
    return LocalNow() + shift;
}
