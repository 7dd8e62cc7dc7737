/*
 * Writes logger times as UTC text and time spans as days and clock time, in whole-number
 * arithmetic without time-zone state. FormatUtc splits the milliseconds into days and time of day,
 * has CivilFromDays turn the days into a date, and moves the out pointer past each field. The ISO
 * and XML forms differ only in the sign before a year after 9999.
 */
#include "base/IsoTime.h"

#include "base/NumberFormat.h"

#include <cstdio>

namespace kelsit {
namespace {

constexpr std::uint64_t kMsPerDay = 86400000;
constexpr std::int64_t kDaysFrom1970To2000 = 10957;

struct CivilDate {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

// Days since 1970-01-01 to a Gregorian date (H. Hinnant's civil_from_days).
CivilDate CivilFromDays(std::int64_t days) {
    // Counts from 0000-03-01 instead, so that a leap day falls at the end of its year.
    days += 719468;
    // An era is 400 years, or 146097 days; the adjustment rounds negative days down instead of
    // towards zero.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    // Taking out the leap days first lets a plain division by 365 find the year.
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March as 0: day 49 gives 247 / 153 = 1, which is April, and 49 - 31 + 1 =
    // 19 as its day.
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const unsigned day = static_cast<unsigned>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const unsigned month = static_cast<unsigned>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    // January and February close a year that began in March, so they belong to the next calendar
    // year.
    return {yearOfEra + era * 400 + (month <= 2), month, day};
}

// How a year after 9999 is written.
enum class LongYear { Signed, Plain };

char* FormatUtc(char* out, std::uint64_t loggerTime, LongYear longYear) {
    const std::uint64_t msOfDay = loggerTime % kMsPerDay;
    const CivilDate date =
        CivilFromDays(static_cast<std::int64_t>(loggerTime / kMsPerDay) + kDaysFrom1970To2000);
    if (date.year > 9999 && longYear == LongYear::Signed)
        *out++ = '+';
    out = FormatZeroPadded(out, static_cast<std::uint64_t>(date.year), 4);
    *out++ = '-';
    out = FormatZeroPadded(out, date.month, 2);
    *out++ = '-';
    out = FormatZeroPadded(out, date.day, 2);
    *out++ = 'T';
    out = FormatZeroPadded(out, msOfDay / 3600000, 2);
    *out++ = ':';
    out = FormatZeroPadded(out, msOfDay / 60000 % 60, 2);
    *out++ = ':';
    out = FormatZeroPadded(out, msOfDay / 1000 % 60, 2);
    *out++ = '.';
    out = FormatZeroPadded(out, msOfDay % 1000, 3);
    *out++ = 'Z';
    return out;
}

} // namespace

char* FormatIsoUtc(char* out, std::uint64_t loggerTime) {
    return FormatUtc(out, loggerTime, LongYear::Signed);
}

std::string IsoUtc(std::uint64_t loggerTime) {
    char text[kMaxIsoTimeText];
    // The returned end sets the length, so the buffer needs no terminator.
    return std::string(text, FormatIsoUtc(text, loggerTime));
}

std::string XmlDateTime(std::uint64_t loggerTime) {
    char text[kMaxIsoTimeText];
    return std::string(text, FormatUtc(text, loggerTime, LongYear::Plain));
}

std::string DurationText(std::uint64_t milliseconds) {
    // Drops the part second: 273906999 ms becomes 273906 s, shown as 3d 04:05:06.
    const std::uint64_t seconds = milliseconds / 1000;
    const std::uint64_t days = seconds / 86400;
    char text[64];
    const unsigned hours = static_cast<unsigned>(seconds / 3600 % 24);
    const unsigned minutes = static_cast<unsigned>(seconds / 60 % 60);
    const unsigned secs = static_cast<unsigned>(seconds % 60);
    if (days > 0)
        std::snprintf(text, sizeof text, "%llud %02u:%02u:%02u", static_cast<unsigned long long>(days), hours,
                      minutes, secs);
    else
        std::snprintf(text, sizeof text, "%02u:%02u:%02u", hours, minutes, secs);
    return text;
}

} // namespace kelsit
