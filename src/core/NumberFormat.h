#pragma once
// Number texts exactly as the C library's printf gives them, written straight
// into a caller's buffer: conversion writes millions of lines, and printf's
// format parsing and locale handling cost several times the whole rest.
// Each function returns the end of what it wrote; the caller provides room
// (kMaxNumberText characters is always enough for one number).

#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kelsit {

constexpr std::size_t kMaxNumberText = 48;

namespace detail {

inline constexpr char kDigitPairs[] = "00010203040506070809"
                                      "10111213141516171819"
                                      "20212223242526272829"
                                      "30313233343536373839"
                                      "40414243444546474849"
                                      "50515253545556575859"
                                      "60616263646566676869"
                                      "70717273747576777879"
                                      "80818283848586878889"
                                      "90919293949596979899";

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

// Exactly `width` digits of value (which must be below 10^width), leading zeros kept.
inline char* FixedDigits(char* out, std::uint64_t value, int width) {
    char* end = out + width;
    char* p = end;
    while (p - out >= 2) {
        p -= 2;
        std::memcpy(p, kDigitPairs + 2 * (value % 100), 2);
        value /= 100;
    }
    if (p > out)
        *--p = static_cast<char>('0' + value % 10);
    return end;
}

inline int DigitCount(std::uint64_t value) {
    int count = 1;
    while (count < 20 && value >= kPowersOfTen[count])
        ++count;
    return count;
}

} // namespace detail

// "%u", "%lu", "%I64u".
inline char* FormatUnsigned(char* out, std::uint64_t value) {
    return detail::FixedDigits(out, value, detail::DigitCount(value));
}

// "%li" (and any signed decimal).
inline char* FormatSigned(char* out, std::int64_t value) {
    std::uint64_t magnitude = static_cast<std::uint64_t>(value);
    if (value < 0) {
        *out++ = '-';
        magnitude = 0 - magnitude;
    }
    return FormatUnsigned(out, magnitude);
}

// "%06lu": at least `width` digits, zero-padded; wider values in full.
inline char* FormatZeroPadded(char* out, std::uint64_t value, int width) {
    int digits = detail::DigitCount(value);
    return detail::FixedDigits(out, value, digits > width ? digits : width);
}

// "%#.Nf" of value / 10^decimals (decimals 1 to 9). The quotient in double is
// within far less than half a unit of the last place of the exact decimal, so
// printf shows exactly the stored digits: those are written here directly.
inline char* FormatScaled(char* out, std::int64_t value, int decimals) {
    std::uint64_t magnitude = static_cast<std::uint64_t>(value);
    if (value < 0) {
        *out++ = '-';
        magnitude = 0 - magnitude;
    }
    const std::uint64_t scale = detail::kPowersOfTen[decimals];
    out = FormatUnsigned(out, magnitude / scale);
    *out++ = '.';
    return detail::FixedDigits(out, magnitude % scale, decimals);
}

// "%#.8f" of a non-negative double, rounded like glibc's printf: from the
// double's exact binary value, ties to even. Serial dates (36526 and up, below
// 10^11) take the integer path; anything else goes to std::to_chars, which
// gives the same text more slowly.
inline char* FormatEightDecimals(char* out, double value) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    const int biasedExponent = static_cast<int>(bits >> 52 & 0x7ff);
    const int shift = 1075 - biasedExponent; // value = mantissa / 2^shift
    if ((bits >> 63) == 0 && biasedExponent != 0 && shift > 0 && shift < 64 && value < 1e11) {
        const std::uint64_t mantissa = (bits & ((1ull << 52) - 1)) | (1ull << 52);
        const unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * 100000000u;
        std::uint64_t rounded = static_cast<std::uint64_t>(scaled >> shift);
        const unsigned __int128 remainder = scaled & ((static_cast<unsigned __int128>(1) << shift) - 1);
        const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
        if (remainder > half || (remainder == half && (rounded & 1) != 0))
            ++rounded;
        out = FormatUnsigned(out, rounded / 100000000u);
        *out++ = '.';
        return detail::FixedDigits(out, rounded % 100000000u, 8);
    }
    return std::to_chars(out, out + kMaxNumberText, value, std::chars_format::fixed, 8).ptr;
}

} // namespace kelsit
