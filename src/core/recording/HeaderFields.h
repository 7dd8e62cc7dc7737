#pragma once
// Every field of a header record with its name, its value as a number where it
// is one, and its text: one list for the info command and the exports.

#include "recording/DataFileRecords.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelsit {

struct HeaderField {
    enum class Kind {
        Number,  // `number` holds the value (latitude in degrees, chainage, ...)
        Version, // a firmware version: `text` ("1.10") is the value; `number` (1.1) loses a digit
        Time,    // `time` holds a logger time, shown as a date
        Text,    // the note
    };
    std::string name; // the label the HDR file gives it
    Kind kind = Kind::Number;
    double number = 0;
    std::uint64_t time = 0;
    std::string text; // as printed: the HDR file's digits, ISO 8601 UTC for a time, the note as stored
};

// In the order of the record, the start date also as a UTC time.
std::vector<HeaderField> HeaderFields(const HeaderRecord& header);

// "Meter Range(0=12V 1=20V 2=60V 3=150V)" with Extended Low Range, else the 6 V label.
std::string_view MeterRangeLabel(const HeaderRecord& header);

} // namespace kelsit
