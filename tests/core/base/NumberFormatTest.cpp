/*
 * Compares the hand-made number texts with fixed expectations and with snprintf. Each check passes
 * a formatter call to Text, which supplies the buffer and cuts out the string written. Fixed cases
 * pin signs, padding and rounding; the later tests sweep pseudo-random values, every digit count
 * and the borders between short and long forms. Dates go through ToExcelDate first, and the same
 * double is given to both sides, so only the formatting can differ.
 */
#include "base/NumberFormat.h"
#include "base/SplitMix64.h"
#include "base/TimeConversions.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

using namespace kelsit;

namespace {

// What the formatter returns bounds the text, so no terminating zero is needed in the buffer.
template <typename Format> std::string Text(Format format) {
    char buffer[kMaxNumberText];
    return std::string(buffer, format(buffer));
}

std::string Printf(const char* format, double value) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

} // namespace

// The value is a whole number of units of 10^-decimals: -5 with 3 decimals reads "-0.005", with
// zeros filled in up to one digit before the point. INT32_MIN is included because its magnitude
// does not fit in 32 signed bits.
TEST(NumberFormat, ScaledValuesShowTheStoredDigits) {
    struct Case {
        std::int64_t value;
        int decimals;
        const char* expected;
    };
    const Case cases[] = {
        {0, 3, "0.000"},
        {-5, 3, "-0.005"},
        {-1234, 3, "-1.234"},
        {1000, 3, "1.000"},
        {INT32_MIN, 3, "-2147483.648"},
        {INT32_MAX, 3, "2147483.647"},
        {-1, 7, "-0.0000001"},
        {451234567, 7, "45.1234567"},
        {-451234567, 7, "-45.1234567"},
        {INT32_MAX, 7, "214.7483647"},
        {INT32_MIN, 7, "-214.7483648"},
        {111, 2, "1.11"},
        {0, 2, "0.00"},
        {65535, 2, "655.35"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text([&](char* out) { return FormatScaled(out, c.value, c.decimals); }), c.expected)
            << c.value << " / 10^" << c.decimals;
}

// The width of FormatZeroPadded is a minimum: 10100 in 6 becomes "010100", while 1234567 keeps its
// seven digits.
TEST(NumberFormat, IntegersAsPrintfWritesThem) {
    EXPECT_EQ(Text([](char* out) { return FormatUnsigned(out, 0); }), "0");
    EXPECT_EQ(Text([](char* out) { return FormatUnsigned(out, UINT64_MAX); }), "18446744073709551615");
    EXPECT_EQ(Text([](char* out) { return FormatUnsigned(out, 9999999999ull); }), "9999999999");
    EXPECT_EQ(Text([](char* out) { return FormatUnsigned(out, 10000000000ull); }), "10000000000");
    EXPECT_EQ(Text([](char* out) { return FormatSigned(out, INT32_MIN); }), "-2147483648");
    EXPECT_EQ(Text([](char* out) { return FormatSigned(out, -850); }), "-850");
    EXPECT_EQ(Text([](char* out) { return FormatZeroPadded(out, 10100, 6); }), "010100");
    EXPECT_EQ(Text([](char* out) { return FormatZeroPadded(out, 0, 6); }), "000000");
    EXPECT_EQ(Text([](char* out) { return FormatZeroPadded(out, 1234567, 6); }), "1234567");
}

TEST(NumberFormat, SerialDatesRoundLikePrintf) {
    struct Case {
        double value;
        const char* expected;
    };
    // The two ties go opposite ways: 1/512 is 0.001953125 and rounds down to the even 2, 3/512 is
    // 0.005859375 and rounds up to the even 8.
    const Case cases[] = {
        {36526.0, "36526.00000000"},
        {ToExcelDate(86399999), "36526.99999999"},
        {ToExcelDate(451234567890), "41748.62231354"},
        {ToExcelDate(1000), "36526.00001157"},
        // 168750 ms is exactly 1/512 day: a tie at the ninth decimal, rounded to even.
        {ToExcelDate(168750), "36526.00195312"},
        {ToExcelDate(3 * 168750), "36526.00585938"},
        {ToExcelDate(UINT64_MAX), "213504018860.60128784"},
        {0.5, "0.50000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text([&](char* out) { return FormatEightDecimals(out, c.value); }), c.expected);
}

// The hand-made texts against the C library's own, over many values.
TEST(NumberFormat, MatchesSnprintfOverManyValues) {
    // The fixed seed gives the same values on every run, so a failure can be repeated.
    SplitMix64 sequence(12345);
    for (int i = 0; i < 200000; ++i) {
        const std::uint64_t random = sequence.Next();
        std::uint64_t time;
        switch (i % 4) {
        case 0:
            time = random % 4000000000000ull; // 2000 to 2126
            break;
        case 1:
            // Odd multiples of 1/512 day end in a 5 at the ninth decimal and are ties; even ones,
            // such as 2/512 = 0.00390625, fit in eight.
            time = (random % 30000000) * 168750; // exact ties and their neighbours
            break;
        case 2:
            // The top four bits give 0 to 15, so the time lands from 8 ms before to 7 ms after a
            // multiple. With multiple 0 the subtraction can wrap to the top of the 64-bit range,
            // which is still a valid time.
            time = (random % 30000000) * 168750 + (random >> 60) - 8;
            break;
        default:
            time = random; // anywhere in the 64-bit range
            break;
        }
        const double serial = ToExcelDate(time);
        ASSERT_EQ(Text([&](char* out) { return FormatEightDecimals(out, serial); }), Printf("%#.8f", serial))
            << time;

        // Keeps the low 32 bits, so about half of the values are negative.
        const auto value = static_cast<std::int32_t>(random);
        ASSERT_EQ(Text([&](char* out) { return FormatScaled(out, value, 3); }),
                  Printf("%#.3f", value / 1000.0));
        ASSERT_EQ(Text([&](char* out) { return FormatScaled(out, value, 7); }),
                  Printf("%#.7f", value / 10000000.0));

        char expected[32];
        std::snprintf(expected, sizeof expected, "%" PRIu64, random);
        ASSERT_EQ(Text([&](char* out) { return FormatUnsigned(out, random); }), expected);
        std::snprintf(expected, sizeof expected, "%li", static_cast<long>(value));
        ASSERT_EQ(Text([&](char* out) { return FormatSigned(out, value); }), expected);
        // The remainder runs to 1999999, which gives both numbers that need padding and
        // seven-digit ones that exceed the width.
        std::snprintf(expected, sizeof expected, "%06lu", static_cast<unsigned long>(random % 2000000));
        ASSERT_EQ(Text([&](char* out) { return FormatZeroPadded(out, random % 2000000, 6); }), expected);
    }
}

// Every digit count, at both of its ends, and the widths of the padded forms.
TEST(NumberFormat, EveryDigitCountAtItsEnds) {
    // Holds 10^(digits - 1), the smallest number with that many digits.
    std::uint64_t power = 1;
    for (int digits = 1; digits <= 20; ++digits) {
        // For three digits these are 100, 999 and 100 + 12345 % 100 = 145.
        for (std::uint64_t value : {power, power * 10 - 1, power + 12345 % power}) {
            // At 20 digits power * 10 wraps around, as unsigned arithmetic may; both places
            // compute the same wrapped number, so the comparison still finds it.
            if (digits == 20 && value == power * 10 - 1)
                value = UINT64_MAX; // 10^20 - 1 does not fit
            char expected[32];
            std::snprintf(expected, sizeof expected, "%" PRIu64, value);
            ASSERT_EQ(Text([&](char* out) { return FormatUnsigned(out, value); }), expected);
            for (int width = 1; width <= 20; ++width) {
                std::snprintf(expected, sizeof expected, "%0*" PRIu64, width, value);
                ASSERT_EQ(Text([&](char* out) { return FormatZeroPadded(out, value, width); }), expected)
                    << value << " in " << width;
            }
        }
        // 10^19 is the last power of ten that fits in 64 bits.
        if (digits < 20)
            power *= 10;
    }
}

// The short forms (below 10^4 and 10^8 in magnitude) against printf for every
// value around them, each decimal count, and the ends of each digit count;
// a negative value with no whole part keeps its sign ("-0.001").
TEST(NumberFormat, ShortValuesMatchSnprintf) {
    std::vector<std::int64_t> values;
    for (std::int64_t value = -120000; value <= 120000; ++value)
        values.push_back(value);
    // 10^18 is the largest power of ten in a signed 64-bit number, and even 5 * 10^18 - 1 still
    // fits.
    for (int exponent = 5; exponent <= 18; ++exponent) {
        const auto power = static_cast<std::int64_t>(detail::kPowersOfTen[exponent]);
        for (std::int64_t value : {power - 2, power - 1, power, power + 1, power / 2, power * 5 - 1})
            for (std::int64_t sign : {1, -1})
                values.push_back(sign * value);
    }
    // INT64_MIN itself is left out, since negating it for the magnitude below would overflow.
    for (std::int64_t value : {std::int64_t{INT32_MIN}, std::int64_t{INT32_MAX}, INT64_MAX, INT64_MIN + 1})
        values.push_back(value);
    char expected[64];
    for (const std::int64_t value : values) {
        for (int decimals = 1; decimals <= 7; ++decimals) {
            // Exact in a double only while the magnitude is below 2^53.
            if (value > (1ll << 53) || value < -(1ll << 53))
                break;
            // Powers up to 10^7 are exact in a double, so the expected value is rounded only once,
            // by the division.
            double divisor = 1;
            for (int i = 0; i < decimals; ++i)
                divisor *= 10;
            std::snprintf(expected, sizeof expected, "%#.*f", decimals, static_cast<double>(value) / divisor);
            ASSERT_EQ(Text([&](char* out) { return FormatScaled(out, value, decimals); }), expected)
                << value << " / 10^" << decimals;
        }
        std::snprintf(expected, sizeof expected, "%" PRId64, value);
        ASSERT_EQ(Text([&](char* out) { return FormatSigned(out, value); }), expected);
        const auto magnitude = static_cast<std::uint64_t>(value < 0 ? -value : value);
        std::snprintf(expected, sizeof expected, "%" PRIu64, magnitude);
        ASSERT_EQ(Text([&](char* out) { return FormatUnsigned(out, magnitude); }), expected);
        std::snprintf(expected, sizeof expected, "%06" PRIu64, magnitude);
        ASSERT_EQ(Text([&](char* out) { return FormatZeroPadded(out, magnitude, 6); }), expected);
    }
    EXPECT_EQ(Text([](char* out) { return FormatScaled(out, -1, 3); }), "-0.001");
    EXPECT_EQ(Text([](char* out) { return FormatScaled(out, 0, 3); }), "0.000");
    // -9999 and 10000 lie on either side of the 10^4 border, where the whole part grows to two
    // digits.
    EXPECT_EQ(Text([](char* out) { return FormatScaled(out, -9999, 3); }), "-9.999");
    EXPECT_EQ(Text([](char* out) { return FormatScaled(out, 10000, 3); }), "10.000");
}
