#include "base/GrowingTimeText.h"
#include "base/SplitMix64.h"
#include "base/TimeConversions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

using namespace kelsit;

namespace {

std::string Printf(const char* format, auto value) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// Each time through one pair of texts, as a file's lines go, against printf.
void ExpectPrintfTexts(const std::vector<std::uint64_t>& times) {
    LineTimeTexts texts;
    for (const std::uint64_t time : times) {
        char buffer[2 * kMaxNumberText];
        const std::string ms(buffer, texts.milliseconds.Format(buffer, time));
        ASSERT_EQ(ms, Printf("%" PRIu64, time)) << time;
        const double serial = ToExcelDate(time);
        const std::string date(buffer, texts.serialDate.Format(buffer, time));
        ASSERT_EQ(date, Printf("%#.8f", serial)) << time;
    }
}

} // namespace

// The remembered high digits are replaced whenever they change: at the
// borders of 10^8 ms and of days, going back, and below 10^8 where there are none.
TEST(GrowingTimeText, SequencesAcrossTheirBorders) {
    const std::vector<std::vector<std::uint64_t>> sequences = {
        {0, 1, 99999999, 100000000, 100000001, 99999999, 5, 0},
        {86399999, 86400000, 86399999, 172800000, 451234567890, 451299999999, 451300000000, 451234567890},
        {1, 451234567890, 7, 18446744073709551615ull, 10000000000000000000ull, 99999999999ull, 100000000ull},
        {8639999999999999999ull, 8640000000000000000ull, 123456789012345678ull, 86400000},
        // Within the last 10^8 ms below 2^64 and then below 10^8, as a clock wrapping around.
        {18446744073700000000ull, 18446744073709551614ull, 18446744073709551615ull, 0, 1, 90448383, 90448384,
         99999999, 18446744073709551615ull, 42591},
    };
    for (const std::vector<std::uint64_t>& times : sequences)
        ExpectPrintfTexts(times);
}

// Times in any order from the top of the 64 bits down: the last block of
// 10^8 ms, from 18446744073700000000, ends after 9551616 ms at 2^64 - 1, and
// no time after it shares its high digits, small ones least of all.
TEST(GrowingTimeText, TimesAfterTheLargestAndBackOverPowersOfTen) {
    struct Case {
        std::uint64_t time;
        const char* milliseconds;
        const char* serialDate;
    };
    const Case cases[] = {
        {18446744073709551615ull, "18446744073709551615", "213504018860.60128784"},
        {0, "0", "36526.00000000"},
        {1, "1", "36526.00000001"},
        {42591, "42591", "36526.00049295"},
        {86400000, "86400000", "36527.00000000"},
        {18446744073709551615ull, "18446744073709551615", "213504018860.60128784"},
        {90448383, "90448383", "36527.04685628"},
        {90448384, "90448384", "36527.04685630"},
        {18446744073709551614ull, "18446744073709551614", "213504018860.60128784"},
        {99999999, "99999999", "36527.15740740"},
        {18446744073700000000ull, "18446744073700000000", "213504018860.49072266"},
        {18446744073699999999ull, "18446744073699999999", "213504018860.49072266"},
        {10000000000000000000ull, "10000000000000000000", "115740777266.74073792"},
        {9999999999999999999ull, "9999999999999999999", "115740777266.74073792"},
        {10000000000000000001ull, "10000000000000000001", "115740777266.74073792"},
        {1000000000000, "1000000000000", "48100.07407407"},
        {999999999999, "999999999999", "48100.07407406"},
        {100000000, "100000000", "36527.15740741"},
        {99999999, "99999999", "36527.15740740"},
    };
    LineTimeTexts texts;
    for (const Case& c : cases) {
        char buffer[kMaxNumberText];
        EXPECT_EQ(std::string(buffer, texts.milliseconds.Format(buffer, c.time)), c.milliseconds);
        EXPECT_EQ(std::string(buffer, texts.serialDate.Format(buffer, c.time)), c.serialDate);
    }
}

// A recording's times: mostly growing by a few hundred ms, now and then a
// jump of hours either way, from several starting points.
TEST(GrowingTimeText, RandomWalksMatchPrintf) {
    SplitMix64 random(29);
    for (std::uint64_t start : {0ull, 99990000ull, 451234567890ull, 1200798847000ull, 999999999999999ull}) {
        std::vector<std::uint64_t> times;
        std::uint64_t time = start;
        for (int i = 0; i < 200000; ++i) {
            const std::uint64_t step = random.Next();
            if (step % 1000 == 0)
                time = step % 2 ? time + step % 86400000ull
                                : time - std::min<std::uint64_t>(time, step % 86400000ull);
            else
                time += step % 1500;
            times.push_back(time);
        }
        ExpectPrintfTexts(times);
    }
}

// The serial date's decimals come from whole numbers: times whose exact date
// lies on a rounding border (125 * ms % 108 == 54) take printf's side of the
// double, as do times from the exact limit on; every millisecond across that
// limit and across midnight.
TEST(GrowingTimeText, SerialDatesAtRoundingTiesAndTheExactLimit) {
    auto tieAfter = [](std::uint64_t time) {
        while (time * 125 % 108 != 54)
            ++time;
        return time;
    };
    const std::uint64_t limit = SerialDateText::kExactLimit;
    std::vector<std::uint64_t> ties;
    for (std::uint64_t start : {std::uint64_t{0}, std::uint64_t{451234567890}, std::uint64_t{1200798847000},
                                limit - 86400000, limit - 200}) {
        const std::uint64_t tie = tieAfter(start);
        for (std::uint64_t time : {tie - 1, tie, tie + 1, tie + 108, tie + 86400000})
            ties.push_back(time);
    }
    ExpectPrintfTexts(ties);
    ExpectPrintfTexts({limit - 1, limit, limit + 1, limit - 1, 451234567890ull, limit + 86400000});

    std::vector<std::uint64_t> acrossLimit;
    for (std::uint64_t time = limit - 150000; time < limit + 50000; ++time)
        acrossLimit.push_back(time);
    ExpectPrintfTexts(acrossLimit);
    std::vector<std::uint64_t> acrossMidnight;
    for (std::uint64_t time = 5222 * 86400000ull - 100000; time < 5222 * 86400000ull + 100000; ++time)
        acrossMidnight.push_back(time);
    ExpectPrintfTexts(acrossMidnight);
}

// Dates and times of the UTC columns, against printf: within a minute, across
// minutes and days, going back, and the widest numbers.
TEST(GrowingTimeText, SixDigitTextsMatchPrintf) {
    const std::vector<std::vector<std::uint32_t>> sequences = {
        {145607, 145608, 145659, 145700, 145701, 145659, 0, 1, 99, 100, 235959, 0},
        {190414, 190414, 200414, 10100, 311299, 311299, 10100},
        {999999, 1000000, 999999, 999900, 4294967295u, 100, 4294967295u},
    };
    for (const std::vector<std::uint32_t>& values : sequences) {
        SixDigitText text;
        for (const std::uint32_t value : values) {
            char buffer[kMaxNumberText];
            ASSERT_EQ(std::string(buffer, text.Format(buffer, value)),
                      Printf("%06lu", static_cast<unsigned long>(value)))
                << value;
        }
    }
    SixDigitText text;
    SplitMix64 random(7);
    std::uint32_t value = 0;
    for (int i = 0; i < 300000; ++i) {
        const std::uint64_t step = random.Next();
        value =
            step % 100 == 0 ? static_cast<std::uint32_t>(step >> 40) % 1200000 : (value + step % 3) % 1000000;
        char buffer[kMaxNumberText];
        ASSERT_EQ(std::string(buffer, text.Format(buffer, value)),
                  Printf("%06lu", static_cast<unsigned long>(value)))
            << value;
    }
}
