#pragma once
// Number texts exactly as the C library's printf gives them, written straight
// into a caller's buffer: conversion writes millions of lines, and printf's
// format parsing and locale handling cost several times the whole rest.
// Each function returns the end of what it wrote; the caller provides room
// (kMaxNumberText characters is always enough for one number, and a few bytes
// past the returned end may be overwritten).

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace kelsit {

static_assert(std::endian::native == std::endian::little, "digits are stored from a register's low byte up");

constexpr std::size_t kMaxNumberText = 48;

// Forced inline: the callers' constant widths and scales then turn every
// division into a multiplication, which the compiler does not do on its own
// across these small functions.
#define KELSIT_DIGITS_INLINE [[gnu::always_inline]] inline

namespace detail {

inline constexpr std::uint64_t kPowersOfTen[20] = {1ull,
                                                   10ull,
                                                   100ull,
                                                   1000ull,
                                                   10000ull,
                                                   100000ull,
                                                   1000000ull,
                                                   10000000ull,
                                                   100000000ull,
                                                   1000000000ull,
                                                   10000000000ull,
                                                   100000000000ull,
                                                   1000000000000ull,
                                                   10000000000000ull,
                                                   100000000000000ull,
                                                   1000000000000000ull,
                                                   10000000000000000ull,
                                                   100000000000000000ull,
                                                   1000000000000000000ull,
                                                   10000000000000000000ull};

// "00" to "99".
inline constexpr char kTwoDigits[201] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// "000" to "999", the first digit in the lowest byte: 4 kB, which stay in the
// core's nearest cache while lines are written.
inline constexpr std::array<std::uint32_t, 1000> kThreeDigits = [] {
    std::array<std::uint32_t, 1000> digits{};
    for (std::uint32_t i = 0; i < 1000; ++i)
        digits[i] = (0x30u + i / 100) | (0x30u + i / 10 % 10) << 8 | (0x30u + i % 10) << 16;
    return digits;
}();

// The eight decimal digits of value (below 10^8) as ASCII in one register,
// first digit in the lowest byte: three looked up, three more, and two.
KELSIT_DIGITS_INLINE std::uint64_t EightDigitsAscii(std::uint32_t value) {
    const std::uint32_t thousands = value / 1000u;
    const std::uint32_t millions = thousands / 1000u; // below 100
    return kThreeDigits[millions] >> 8 | std::uint64_t{kThreeDigits[thousands - millions * 1000u]} << 16 |
           std::uint64_t{kThreeDigits[value - thousands * 1000u]} << 40;
}

// The four digits of value below 10^4, in 32 bits, each byte 0 to 9: each
// step splits every lane of the register in two with a multiply and shift
// instead of a division.
KELSIT_DIGITS_INLINE std::uint32_t FourDigits(std::uint32_t value) {
    // Two 16-bit lanes of two digits: v / 100 is (v * 5243) >> 19 for v below 43699.
    const std::uint32_t hundreds = (value * 5243u) >> 19;
    const std::uint32_t x = hundreds | ((value - hundreds * 100u) << 16);
    // Four 8-bit lanes of one digit: v / 10 is (v * 103) >> 10 for v below 179.
    const std::uint32_t tens = ((x * 103u) >> 10) & 0x000F000Fu;
    return tens | ((x - tens * 10u) << 8);
}

// Value below 10^4 without leading zeros: their bytes are the '0' bytes below
// the first digit that is not 0 (the last digit is always kept). The usual
// millivolts, satellite counts and altitudes need no more.
KELSIT_DIGITS_INLINE char* ShortUnsigned(char* out, std::uint32_t value) {
    const std::uint32_t thousands = value / 1000u; // below 10
    const std::uint32_t ascii = (0x30u + thousands) | kThreeDigits[value - thousands * 1000u] << 8;
    const int zeros = std::countr_zero((ascii ^ 0x30303030u) | 0x01000000u) >> 3;
    const std::uint32_t kept = ascii >> (8 * zeros);
    std::memcpy(out, &kept, 4);
    return out + 4 - zeros;
}

// Value from 10^4 up to 10^8 the same way.
KELSIT_DIGITS_INLINE char* MiddleUnsigned(char* out, std::uint32_t value) {
    const std::uint64_t ascii = EightDigitsAscii(value);
    // At most 3: the value has 5 digits or more.
    const int zeros = std::countr_zero(ascii ^ 0x3030303030303030ull) >> 3;
    const std::uint64_t kept = ascii >> (8 * zeros);
    std::memcpy(out, &kept, 8);
    return out + 8 - zeros;
}

// The last `count` (0 to 8) of the eight digits of value (below 10^8). Always
// stores eight bytes: the caller's room (kMaxNumberText) covers the spill.
KELSIT_DIGITS_INLINE char* LastDigitsOfEight(char* out, std::uint32_t value, int count) {
    const std::uint64_t digits = EightDigitsAscii(value) >> (8 * (8 - count) % 64);
    std::memcpy(out, &digits, 8);
    return out + count;
}

// Exactly `width` digits (1 to 20) of value (which must be below 10^width), leading zeros kept.
KELSIT_DIGITS_INLINE char* FixedDigits(char* out, std::uint64_t value, int width) {
    if (width <= 8)
        return LastDigitsOfEight(out, static_cast<std::uint32_t>(value), width);
    if (width <= 16) {
        out = LastDigitsOfEight(out, static_cast<std::uint32_t>(value / 100000000u), width - 8);
        return LastDigitsOfEight(out, static_cast<std::uint32_t>(value % 100000000u), 8);
    }
    const std::uint64_t low16 = value % 10000000000000000ull;
    out = LastDigitsOfEight(out, static_cast<std::uint32_t>(value / 10000000000000000ull), width - 16);
    out = LastDigitsOfEight(out, static_cast<std::uint32_t>(low16 / 100000000u), 8);
    return LastDigitsOfEight(out, static_cast<std::uint32_t>(low16 % 100000000u), 8);
}

// From the bit length: log10(2) is about 1233 / 4096, then one comparison.
KELSIT_DIGITS_INLINE int DigitCount(std::uint64_t value) {
    const std::uint64_t nonZero = value | 1; // 0 has one digit, like 1
    const int estimate = (std::bit_width(nonZero) * 1233) >> 12;
    return estimate + (nonZero >= kPowersOfTen[estimate] ? 1 : 0);
}

} // namespace detail

// "%u", "%lu", "%I64u".
KELSIT_DIGITS_INLINE char* FormatUnsigned(char* out, std::uint64_t value) {
    if (value < 10000u)
        return detail::ShortUnsigned(out, static_cast<std::uint32_t>(value));
    if (value < 100000000u)
        return detail::MiddleUnsigned(out, static_cast<std::uint32_t>(value));
    return detail::FixedDigits(out, value, detail::DigitCount(value));
}

// "%li" (and any signed decimal).
KELSIT_DIGITS_INLINE char* FormatSigned(char* out, std::int64_t value) {
    std::uint64_t magnitude = static_cast<std::uint64_t>(value);
    if (value < 0) {
        *out++ = '-';
        magnitude = 0 - magnitude;
    }
    return FormatUnsigned(out, magnitude);
}

// "%06lu": at least `width` digits, zero-padded; wider values in full.
KELSIT_DIGITS_INLINE char* FormatZeroPadded(char* out, std::uint64_t value, int width) {
    // The usual case, and with a constant width no digit count at all.
    if (width >= 1 && width < 20 && value < detail::kPowersOfTen[width])
        return detail::FixedDigits(out, value, width);
    int digits = detail::DigitCount(value);
    return detail::FixedDigits(out, value, digits > width ? digits : width);
}

// "%#.Nf" of value / 10^decimals (decimals 1 to 7). The quotient in double is
// within far less than half a unit of the last place of the exact decimal, so
// printf shows exactly the stored digits: those are written here directly.
KELSIT_DIGITS_INLINE char* FormatScaled(char* out, std::int64_t value, int decimals) {
    std::uint64_t magnitude = static_cast<std::uint64_t>(value);
    if (value < 0) {
        *out++ = '-';
        magnitude = 0 - magnitude;
    }
    if (decimals <= 3 && magnitude < detail::kPowersOfTen[decimals + 1]) {
        // One whole digit, the point and the decimals, looked up.
        const auto scale = static_cast<std::uint32_t>(detail::kPowersOfTen[decimals]);
        const auto whole = static_cast<std::uint32_t>(magnitude) / scale;
        const std::uint32_t part = static_cast<std::uint32_t>(magnitude) - whole * scale;
        const std::uint64_t text = (0x30u + whole) | (std::uint64_t{'.'} << 8) |
                                   (std::uint64_t{detail::kThreeDigits[part] >> (8 * (3 - decimals))} << 16);
        std::memcpy(out, &text, 8);
        return out + decimals + 2;
    }
    if (magnitude < 100000000u) {
        // Every digit from one register: the whole part, the point, the decimals.
        const int digits = std::max(detail::DigitCount(magnitude), decimals + 1);
        const std::uint64_t ascii = detail::EightDigitsAscii(static_cast<std::uint32_t>(magnitude));
        const std::uint64_t leading = ascii >> (8 * (8 - digits) % 64);
        const std::uint64_t trailing = ascii >> (8 * (8 - decimals));
        const int whole = digits - decimals;
        std::memcpy(out, &leading, 8);
        out[whole] = '.';
        std::memcpy(out + whole + 1, &trailing, 8);
        return out + digits + 1;
    }
    const std::uint64_t scale = detail::kPowersOfTen[decimals];
    out = FormatUnsigned(out, magnitude / scale);
    *out++ = '.';
    return detail::FixedDigits(out, magnitude % scale, decimals);
}

namespace detail {

// A non-negative double below 10^11 (serial dates are 36526 and up) times 10^8,
// rounded like glibc's printf: from the double's exact binary value, ties to
// even. False for any other value.
KELSIT_DIGITS_INLINE bool RoundToEightDecimals(double value, std::uint64_t& rounded) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    const int biasedExponent = static_cast<int>(bits >> 52 & 0x7ff);
    const int shift = 1075 - biasedExponent; // value = mantissa / 2^shift
    if ((bits >> 63) != 0 || biasedExponent == 0 || shift <= 0 || shift >= 64 || !(value < 1e11))
        return false;
    const std::uint64_t mantissa = (bits & ((1ull << 52) - 1)) | (1ull << 52);
    const unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * 100000000u;
    rounded = static_cast<std::uint64_t>(scaled >> shift);
    const unsigned __int128 remainder = scaled & ((static_cast<unsigned __int128>(1) << shift) - 1);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
    if (remainder > half || (remainder == half && (rounded & 1) != 0))
        ++rounded;
    return true;
}

} // namespace detail

// "%#.8f" of a non-negative double. Serial dates take the integer path;
// anything else goes to std::to_chars, which gives the same text more slowly.
KELSIT_DIGITS_INLINE char* FormatEightDecimals(char* out, double value) {
    std::uint64_t rounded = 0;
    if (detail::RoundToEightDecimals(value, rounded)) {
        out = FormatUnsigned(out, rounded / 100000000u);
        *out++ = '.';
        return detail::FixedDigits(out, rounded % 100000000u, 8);
    }
    return std::to_chars(out, out + kMaxNumberText, value, std::chars_format::fixed, 8).ptr;
}

// The same texts as strings, for the lines written once per file: printf's
// "%#.Nf" would follow the process's locale, these never do.
inline std::string ScaledText(std::int64_t value, int decimals) {
    char text[kMaxNumberText];
    return std::string(text, FormatScaled(text, value, decimals));
}
inline std::string EightDecimalsText(double value) {
    char text[kMaxNumberText];
    return std::string(text, FormatEightDecimals(text, value));
}

} // namespace kelsit
