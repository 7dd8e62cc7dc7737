/*
 * Turns typed text into a double or an unsigned 64-bit integer, or into nothing when any part of
 * the text does not fit. Two strict readers look at the characters before std::from_chars converts
 * them; two wrappers add a range and put a refusal into words. No state is kept between calls.
 */
#include "base/NumberReading.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace kelsit {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Digits with at most one '.', and at least one digit.
bool IsPlainDecimal(std::string_view digits) {
    bool digit = false;
    bool point = false;
    for (const char c : digits) {
        if (c == '.' && !point)
            point = true;
        else if (IsDigit(c))
            digit = true;
        else
            return false;
    }
    return digit;
}

} // namespace

std::optional<double> ReadDecimal(std::string_view text) {
    const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
    // from_chars by itself would take "inf" and "nan", so the characters are checked first. Only
    // one '-' has been cut off: "--5" leaves "-5", whose dash is refused here.
    if (!IsPlainDecimal(digits))
        return std::nullopt;
    // from_chars, unlike strtod, never follows the locale's decimal point.
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    if (error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<std::uint64_t> ReadWholeNumber(std::string_view text) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    // front() needs a character, so the test for empty text comes first.
    if (text.empty() || !IsDigit(text.front()))
        return std::nullopt;
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // 18446744073709551616, one past the largest value, sets error; "12a" stops at the 'a', short
    // of end.
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

std::optional<double> ReadDecimalIn(std::string_view text, NumberRange range, std::string& reason) {
    const std::optional<double> number = ReadDecimal(text);
    // reason is written only on a refusal; on success it keeps what it held.
    if (!number)
        reason = "is not a plain decimal number " + RangeText(range);
    else if (!range.Holds(*number))
        reason = "is not " + RangeText(range);
    else
        return number;
    return std::nullopt;
}

std::optional<std::uint64_t> ReadWholeNumberIn(std::string_view text, std::optional<NumberRange> range,
                                               std::string& reason) {
    const std::optional<std::uint64_t> number = ReadWholeNumber(text);
    if (!number)
        reason = range ? "is not a whole number " + RangeText(*range) : "is not a whole number from 0 up";
    else if (range && !range->Holds(static_cast<double>(*number)))
        reason = "is not " + RangeText(*range);
    else
        return number;
    return std::nullopt;
}

std::string RangeText(NumberRange range) {
    // Without a precision, to_chars writes the fewest digits that read back as the same double.
    auto plain = [](double value) {
        char text[64];
        return std::string(text,
                           std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr);
    };
    return "from " + plain(range.lowest) + " to " + plain(range.highest);
}

} // namespace kelsit
