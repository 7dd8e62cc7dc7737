#include "logger/ScheduleClock.h"

#include <algorithm>
#include <ctime>
#include <time.h>

namespace kelsit {
namespace {

// Seconds east of UTC that the local zone is at noon UTC on the 15th of month
// (0 January) of year (years since 1900).
std::int64_t ZoneOffsetOn(int year, int month) {
    std::tm day{};
    day.tm_year = year;
    day.tm_mon = month;
    day.tm_mday = 15;
    day.tm_hour = 12;
    const std::time_t instant = ::timegm(&day);
    std::tm local{};
    if (::localtime_r(&instant, &local) == nullptr)
        return 0;
    return local.tm_gmtoff;
}

} // namespace

std::int64_t ComputeClockOffset() {
    // glibc's timezone and daylight globals change with what ran before (a fresh
    // process sees "ever had summer time"), and a zone may store its winter as
    // negative summer time (Europe/Dublin). The offsets this year in the middle
    // of both half-years say it plainly: the smaller is standard time, and a
    // difference means a summer-time rule, in either hemisphere.
    ::tzset();
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    ::gmtime_r(&now, &today);
    const std::int64_t january = ZoneOffsetOn(today.tm_year, 0);
    const std::int64_t july = ZoneOffsetOn(today.tm_year, 6);
    return std::min(january, july) + (january != july ? 3600 : 0);
}

std::int64_t ScheduleClockNow(std::int64_t clockOffset) {
    return static_cast<std::int64_t>(std::time(nullptr)) + clockOffset;
}

} // namespace kelsit
