#pragma once
// Logger time (milliseconds since 2000-01-01 00:00:00 UTC) in the forms the CSV
// outputs show: a spreadsheet serial date, UTC date and time numbers, and the
// local date and time texts of the output file names.

#include <cstdint>
#include <string>

namespace kelsit {

// Days since 1899-12-30 00:00 UTC, with the time of day as the fraction.
double ToExcelDate(std::uint64_t loggerTime);

// The logger time's whole seconds as a Unix time, computed in 32 bits the way
// the stamps have always been: it goes negative after 2038-01-19 03:14:07 UTC
// and wraps to 0 and upwards again in 2106.
std::int32_t LoggerUnixTime(std::uint64_t loggerTime);

struct UtcStamp {
    std::uint32_t date = 0; // DDMMYY
    std::uint32_t time = 0; // HHMMSS
};

// UTC date and time numbers; 0 and 0 for a time the 32-bit Unix time cannot show.
UtcStamp MakeUtcStamp(std::uint64_t loggerTime);

struct NameStamp {
    std::string date; // YYYYMMDD
    std::string time; // HHMMSS
};

// Local date and time texts under the process's local-time setting as it is at
// the call; "00000000" and "000000" for a time that cannot be shown.
NameStamp MakeNameStamp(std::uint64_t loggerTime);

} // namespace kelsit
