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
        const std::string date(buffer, texts.serialDate.Format(buffer, serial));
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
    };
    for (const std::vector<std::uint64_t>& times : sequences)
        ExpectPrintfTexts(times);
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
