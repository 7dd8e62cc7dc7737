/*
 * Turns times into calendar dates, either packed into one integer in UTC or as date and time texts
 * in UTC or local time.
 */
#include "base/TimeConversions.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace kelsit {

std::uint32_t UtcDateNumber(std::int32_t unixDay) {
    // Pure arithmetic on the proleptic Gregorian calendar: UTC needs no time-zone state.
    const std::chrono::year_month_day ymd{std::chrono::sys_days{std::chrono::days{unixDay}}};
    const int year = static_cast<int>(ymd.year());
    // A year before 2000 counts as 0, since a negative difference would become a huge unsigned
    // number.
    const std::uint32_t yearPart = year < 2000 ? 0u : static_cast<std::uint32_t>(year - 2000);
    // Day 19782 is 29 February 2024: 290000 + 200 + 24 = 290224.
    return static_cast<unsigned>(ymd.day()) * 10000u + static_cast<unsigned>(ymd.month()) * 100u + yearPart;
}

UtcStamp MakeUtcStamp(std::uint64_t loggerTime) {
    return UtcStampMaker().Make(loggerTime);
}

NameStamp MakeNameStamp(std::uint64_t loggerTime, NameStampZone zone) {
    // These zeros are the answer for a negative time or a failed conversion.
    NameStamp stamp{"00000000", "000000"};
    const std::int32_t unixTime = LoggerUnixTime(loggerTime);
    if (unixTime < 0)
        return stamp;
    const std::time_t unixSeconds = unixTime;
    std::tm tm{};
    // The _r forms fill the caller's tm, not a buffer shared between threads.
    const bool brokenDown = zone == NameStampZone::Utc ? gmtime_r(&unixSeconds, &tm) != nullptr
                                                       : localtime_r(&unixSeconds, &tm) != nullptr;
    if (!brokenDown)
        return stamp;
    // Three unsigned numbers of at most ten digits and the closing null need 31 characters.
    char date[32];
    char time[32];
    std::snprintf(date, sizeof date, "%04u%02u%02u", static_cast<unsigned>(tm.tm_year + 1900),
                  static_cast<unsigned>(tm.tm_mon + 1), static_cast<unsigned>(tm.tm_mday));
    std::snprintf(time, sizeof time, "%02u%02u%02u", static_cast<unsigned>(tm.tm_hour),
                  static_cast<unsigned>(tm.tm_min), static_cast<unsigned>(tm.tm_sec));
    stamp.date = date;
    stamp.time = time;
    return stamp;
}

} // namespace kelsit
