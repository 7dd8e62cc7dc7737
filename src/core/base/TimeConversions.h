#pragma once
// Logger time (milliseconds since 2000-01-01 00:00:00 UTC) in the forms the CSV
// outputs show: a spreadsheet serial date, UTC date and time numbers, and the
// local date and time texts of the output file names.

#include <cstdint>
#include <string>

namespace kelsit {

// Days since 1899-12-30 00:00 UTC, with the time of day as the fraction.
// Inline: it runs for nearly every line written.
inline double ToExcelDate(std::uint64_t loggerTime) {
    return static_cast<double>(loggerTime) / 86400000.0 + 36526.0;
}

// The logger time's whole seconds as a Unix time, computed in 32 bits the way
// the stamps have always been: it goes negative after 2038-01-19 03:14:07 UTC
// and wraps to 0 and upwards again in 2106.
inline std::int32_t LoggerUnixTime(std::uint64_t loggerTime) {
    const std::uint32_t seconds = static_cast<std::uint32_t>(loggerTime / 1000u);
    return static_cast<std::int32_t>(seconds + 946684800u); // seconds from 1970 to 2000
}

struct UtcStamp {
    std::uint32_t date = 0; // DDMMYY
    std::uint32_t time = 0; // HHMMSS
};

// UTC date and time numbers; 0 and 0 for a time the 32-bit Unix time cannot show.
UtcStamp MakeUtcStamp(std::uint64_t loggerTime);

// The DDMMYY number of a day counted from 1970-01-01 (not negative).
std::uint32_t UtcDateNumber(std::int32_t unixDay);

// MakeUtcStamp for a stream of times that mostly move forward by seconds, as
// the rows of a recording do: within the minute of the previous stamp only the
// seconds are added, and the calendar date is worked out once per day.
class UtcStampMaker {
  public:
    UtcStamp Make(std::uint64_t loggerTime) {
        const std::int32_t unixTime = LoggerUnixTime(loggerTime);
        if (unixTime < 0)
            return {};
        const std::uint64_t intoMinute = static_cast<std::uint64_t>(std::int64_t{unixTime} - m_minuteStart);
        if (intoMinute < 60)
            return {m_date, m_minuteTime + static_cast<std::uint32_t>(intoMinute)};
        return StartMinute(unixTime);
    }

  private:
    UtcStamp StartMinute(std::int32_t unixTime) {
        const std::int32_t day = unixTime / 86400;
        if (day != m_day) {
            m_date = UtcDateNumber(day);
            m_day = day;
        }
        const auto second = static_cast<std::uint32_t>(unixTime % 86400);
        m_minuteStart = unixTime - static_cast<std::int32_t>(second % 60u);
        m_minuteTime = second / 3600u * 10000u + second / 60u % 60u * 100u;
        return {m_date, m_minuteTime + second % 60u};
    }

    std::int32_t m_day = -1;
    std::uint32_t m_date = 0;
    std::int64_t m_minuteStart = -60; // no minute yet: every time is at least 60 s past it
    std::uint32_t m_minuteTime = 0;   // HHMM00 of that minute
};

struct NameStamp {
    std::string date; // YYYYMMDD
    std::string time; // HHMMSS
};

// The zone of the date and time in output names: the computer's own, or UTC
// without daylight saving (the desktop program's choice once the schedule
// editor has been opened, and kelsit-cli's --utc).
enum class NameStampZone { Local, Utc };

// Date and time texts in the given zone; "00000000" and "000000" for a time
// that cannot be shown.
NameStamp MakeNameStamp(std::uint64_t loggerTime, NameStampZone zone);

} // namespace kelsit
