/*
 * Turns a logger time into a serial date by floating-point division, and into UTC and local stamps
 * by way of a 32-bit Unix time. MakeUtcStamp and MakeNameStamp both treat a negative Unix time as
 * one that cannot be shown and return zeros.
 */
#include "TimeConversions.h"

#include "LocalTimeSetting.h"

#include <chrono>
#include <cstdio>

namespace kelsit {
namespace {

constexpr std::uint32_t kUnixSecondsAt2000 = 946684800u;
constexpr std::int32_t kSecondsPerDay = 86400;

} // namespace

double ToExcelDate(std::uint64_t loggerTime) {
    // 86400000 ms make a day and 36526 is the serial number of 2000-01-01, so 43200000 gives
    // 36526.5.
    return static_cast<double>(loggerTime) / 86400000.0 + 36526.0;
}

std::int32_t LoggerUnixTime(std::uint64_t loggerTime) {
    // Unsigned arithmetic makes the wrap well defined; a signed sum could overflow.
    const std::uint32_t seconds = static_cast<std::uint32_t>(loggerTime / 1000u);
    return static_cast<std::int32_t>(seconds + kUnixSecondsAt2000);
}

UtcStamp MakeUtcStamp(std::uint64_t loggerTime) {
    const std::int32_t unixTime = LoggerUnixTime(loggerTime);
    if (unixTime < 0)
        return {};
    // Pure arithmetic on the proleptic Gregorian calendar: this runs twice for
    // every composite row, and UTC needs no time-zone state.
    const std::int32_t days = unixTime / kSecondsPerDay;
    const std::int32_t secondOfDay = unixTime % kSecondsPerDay;
    const std::chrono::year_month_day ymd{std::chrono::sys_days{std::chrono::days{days}}};
    const int year = static_cast<int>(ymd.year());
    // Once the 32-bit time has wrapped, the year can be 1970 to 1999, where the unsigned
    // subtraction would give a huge number.
    const std::uint32_t yearPart = year < 2000 ? 0u : static_cast<std::uint32_t>(year - 2000);
    UtcStamp stamp;
    // 19 April 2014 gives 190000 + 400 + 14 = 190414.
    stamp.date =
        static_cast<unsigned>(ymd.day()) * 10000u + static_cast<unsigned>(ymd.month()) * 100u + yearPart;
    const auto seconds = static_cast<std::uint32_t>(secondOfDay);
    // Second 53767 of the day is 14:56:07 and gives 140000 + 5600 + 7 = 145607.
    stamp.time = seconds / 3600u * 10000u + seconds / 60u % 60u * 100u + seconds % 60u;
    return stamp;
}

NameStamp MakeNameStamp(std::uint64_t loggerTime) {
    NameStamp stamp{"00000000", "000000"};
    const std::int32_t unixTime = LoggerUnixTime(loggerTime);
    std::tm tm{};
    if (unixTime < 0 || !BreakDownLocalTime(static_cast<std::time_t>(unixTime), tm))
        return stamp;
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
