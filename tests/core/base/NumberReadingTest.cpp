/*
 * Checks how text becomes numbers, against tables of input and expected result in which nullopt
 * stands for refused text. One helper walks the decimal table and is run twice, in the process's
 * own locale and in a decimal-comma one, so both must read alike. The later tests take up the ends
 * and wording of a range, then the readers that also give a reason when they refuse.
 */
#include "base/NumberReading.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

using namespace kelsit;

namespace {

// The text is a std::string so that a row can hold a NUL byte: the two-byte "1\0" must be refused,
// not read as 1 up to the NUL.
struct DecimalCase {
    std::string text;
    std::optional<double> value;
};

// Plain decimals only: what strtod would also take (hexadecimal, exponents,
// spaces, '+', infinity) is a typo here.
const DecimalCase kDecimalCases[] = {
    {"-0.85", -0.85},
    {"0", 0.0},
    {"3", 3.0},
    {"120", 120.0},
    {".5", 0.5},
    {"-.5", -0.5},
    {"5.", 5.0},
    {"-0", -0.0},
    {"0010.250", 10.25},
    {"", std::nullopt},
    {"-", std::nullopt},
    {".", std::nullopt},
    {"-.", std::nullopt},
    {"0x10", std::nullopt},
    {"1e1", std::nullopt},
    {"1e-1", std::nullopt},
    {"1E1", std::nullopt},
    {"1e300", std::nullopt},
    {" -0.9", std::nullopt},
    {"-0.9 ", std::nullopt},
    {"\t1", std::nullopt},
    {"+1", std::nullopt},
    {"--1", std::nullopt},
    {"1.2.3", std::nullopt},
    {"1,5", std::nullopt},
    {"inf", std::nullopt},
    {"-inf", std::nullopt},
    {"nan", std::nullopt},
    {"infinity", std::nullopt},
    {"one", std::nullopt},
    {"1 2", std::nullopt},
    {std::string("1\0", 2), std::nullopt},
    {"1" + std::string(400, '0'), std::nullopt}, // past a double
};

struct WholeCase {
    std::string text;
    std::optional<std::uint64_t> value;
};

// 18446744073709551615 is 2^64 - 1, the largest value that fits; one more must be refused, not
// wrap to 0. Leading zeros stay decimal, and a sign is refused even where the value would fit, as
// in "-0".
const WholeCase kWholeCases[] = {
    {"0", 0},
    {"16", 16},
    {"007", 7},
    {"18446744073709551615", std::numeric_limits<std::uint64_t>::max()},
    {"18446744073709551616", std::nullopt},
    {"", std::nullopt},
    {"0x10", std::nullopt},
    {"1e1", std::nullopt},
    {"-1", std::nullopt},
    {"-0", std::nullopt},
    {"+1", std::nullopt},
    {" 1", std::nullopt},
    {"1 ", std::nullopt},
    {"1.0", std::nullopt},
    {"1.", std::nullopt},
};

void ExpectDecimals() {
    for (const DecimalCase& c : kDecimalCases) {
        SCOPED_TRACE("'" + c.text + "'");
        const std::optional<double> read = ReadDecimal(c.text);
        // Stops at the first row where only one side has a value, since the comparison below
        // dereferences both.
        ASSERT_EQ(read.has_value(), c.value.has_value());
        if (read)
            EXPECT_EQ(*read, *c.value);
    }
}

} // namespace

TEST(NumberReading, ReadsPlainDecimalsOnly) {
    ExpectDecimals();
}

TEST(NumberReading, ReadsTheSameUnderADecimalCommaLocale) {
    // Copied into a string because a later setlocale call may overwrite the text the returned
    // pointer refers to.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    // A refused locale leaves the current one in place, so the skip has nothing to restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no de_DE.UTF-8 locale";
    ExpectDecimals();
    // Reached even when a row fails: an ASSERT in the helper returns from the helper only, so the
    // locale does not leak into later tests.
    std::setlocale(LC_NUMERIC, before.c_str());
}

TEST(NumberReading, ReadsDigitsOnlyAsAWholeNumber) {
    for (const WholeCase& c : kWholeCases) {
        SCOPED_TRACE("'" + c.text + "'");
        EXPECT_EQ(ReadWholeNumber(c.text), c.value);
    }
}

TEST(NumberReading, RangesHoldTheirEndsAndNameThemPlainly) {
    const NumberRange range{0.1, 1e6};
    EXPECT_TRUE(range.Holds(0.1));
    EXPECT_TRUE(range.Holds(1e6));
    EXPECT_FALSE(range.Holds(0.09));
    EXPECT_FALSE(range.Holds(1000000.5));
    // NaN compares false with both ends, so a test for "neither below nor above" would let it in.
    EXPECT_FALSE(range.Holds(std::numeric_limits<double>::quiet_NaN()));
    // The upper end must come out in plain digits; "%g" would print 1e+06.
    EXPECT_EQ(RangeText(range), "from 0.1 to 1000000");
    EXPECT_EQ(RangeText({-10, 10}), "from -10 to 10");
    EXPECT_EQ(RangeText({0.001, 86400}), "from 0.001 to 86400");
}

// One wording of a refusal for every program: the value within its range, or why not.
TEST(NumberReading, RefusalsSayWhy) {
    const struct {
        const char* text;
        bool whole;
        // Only a whole-number row may leave this empty; the decimal reader is given *c.range.
        std::optional<NumberRange> range;
        const char* reason; // empty: read
    } cases[] = {
        {"-0.9", false, NumberRange{-10, 10}, ""},
        {"0x10", false, NumberRange{-10, 10}, "is not a plain decimal number from -10 to 10"},
        {"-10.5", false, NumberRange{-10, 10}, "is not from -10 to 10"},
        {"12", true, NumberRange{1, 1e6}, ""},
        {"1.5", true, NumberRange{1, 1e6}, "is not a whole number from 1 to 1000000"},
        {"0", true, NumberRange{1, 1e6}, "is not from 1 to 1000000"},
        {"-3", true, std::nullopt, "is not a whole number from 0 up"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Fresh for each row, so the comparison below also shows that a successful read leaves no
        // reason behind.
        std::string reason;
        const bool read = c.whole ? ReadWholeNumberIn(c.text, c.range, reason).has_value()
                                  : ReadDecimalIn(c.text, *c.range, reason).has_value();
        EXPECT_EQ(read, std::string(c.reason).empty());
        EXPECT_EQ(reason, c.reason);
    }
}
