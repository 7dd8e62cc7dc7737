#include "ScheduleClock.h"

#include <ctime>
#include <time.h>

namespace kelsit {

std::int64_t ComputeClockOffset() {
    // tzset fills timezone (seconds west, standard time) and daylight (the zone has
    // a summer-time rule at all), whatever the season is today.
    ::tzset();
    return -static_cast<std::int64_t>(::timezone) + (::daylight ? 3600 : 0);
}

std::int64_t ScheduleClockNow(std::int64_t clockOffset) {
    return static_cast<std::int64_t>(std::time(nullptr)) + clockOffset;
}

} // namespace kelsit
