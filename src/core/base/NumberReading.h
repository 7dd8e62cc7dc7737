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

} // namespace kelsit
