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

// MakeUtcStamp for a stream of times that mostly stay within one day, as the
// rows of a recording do: the calendar date is worked out once per day.
class UtcStampMaker {
  public:
    UtcStamp Make(std::uint64_t loggerTime) {
        const std::int32_t unixTime = LoggerUnixTime(loggerTime);
        if (unixTime < 0)
            return {};
        const std::int32_t day = unixTime / 86400;
        if (day != m_day) {
            m_date = UtcDateNumber(day);
            m_day = day;
        }
        const auto second = static_cast<std::uint32_t>(unixTime % 86400);
        return {m_date, second / 3600u * 10000u + second / 60u % 60u * 100u + second % 60u};
    }

  private:
    std::int32_t m_day = -1;
    std::uint32_t m_date = 0;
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
