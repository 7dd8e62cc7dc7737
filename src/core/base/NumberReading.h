#pragma once
// How every program reads a number a person typed (an option's value, a
// setting): plain decimals, the same in every locale. Nothing else is a number
// here: no sign but a leading '-', no space, no "0x", no exponent, no "inf" or
// "nan". "0x10" and "1e1" are typos far more often than a wish for 16 or 10.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelsit {

// "-0.85", "3", ".5", "-.5", "5.": an optional '-', digits with at most one '.'
// among or around them, at least one digit.
std::optional<double> ReadDecimal(std::string_view text);

// "0" to "18446744073709551615": digits only.
std::optional<std::uint64_t> ReadWholeNumber(std::string_view text);

// The values a number may take, both ends included.
struct NumberRange {
    double lowest;
    double highest;

    bool Holds(double value) const { return value >= lowest && value <= highest; }
};

// "from -10 to 10", "from 0.1 to 1000": the ends as plain decimals.
std::string RangeText(NumberRange range);

// A plain decimal within range; otherwise nothing, and reason says why, for
// after the option and its value: "is not a plain decimal number from -10 to
// 10", "is not from -10 to 10". One wording for every program's numbers.
std::optional<double> ReadDecimalIn(std::string_view text, NumberRange range, std::string& reason);

// The same for a whole number, within range when there is one ("is not a
// whole number from 1 to 1000000", "is not a whole number from 0 up").
std::optional<std::uint64_t> ReadWholeNumberIn(std::string_view text, std::optional<NumberRange> range,
                                               std::string& reason);

} // namespace kelsit
