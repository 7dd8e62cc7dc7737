#pragma once
// The millisecond times and serial dates of a file's lines only grow, so their
// high digits stay the same for many lines in a row: they are formatted once
// and copied while they last. The texts are those of FormatUnsigned and
// FormatEightDecimals(ToExcelDate()) for any order of values; only the speed
// depends on it. Callers leave the room NumberFormat.h asks for.

#include "base/NumberFormat.h"
#include "base/TimeConversions.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace kelsit {

// "%I64u" of a logger time: the digits above the last eight change once a
// day or so (10^8 ms).
class MillisecondText {
  public:
    KELSIT_DIGITS_INLINE char* Format(char* out, std::uint64_t value) {
        const std::uint64_t low = value - m_highStart; // wraps to a large number below the start
        if (low < m_span) {
            std::memcpy(out, m_highText, kCopied);
            return detail::LastDigitsOfEight(out + m_highLength, static_cast<std::uint32_t>(low), 8);
        }
        return FormatElsewhere(out, value);
    }

  private:
    static constexpr std::uint64_t kLowPart = 100000000u;
    static constexpr std::size_t kCopied = 16; // the high part has at most 12 digits

    [[gnu::noinline]] char* FormatElsewhere(char* out, std::uint64_t value) {
        const std::uint64_t high = value / kLowPart;
        if (high == 0)
            return FormatUnsigned(out, value); // no leading zeros to keep, nothing to remember
        m_highStart = high * kLowPart;
        // The last high part, 184467440737, ends at 2^64 - 1: a full span would
        // wrap around and take 0 to 90448383 for its own.
        m_span = std::min(kLowPart, 0 - m_highStart);
        m_highLength = static_cast<std::size_t>(FormatUnsigned(m_highText, high) - m_highText);
        return Format(out, value);
    }

    std::uint64_t m_highStart = 0;
    std::uint64_t m_span = 0; // 0: nothing remembered yet
    std::size_t m_highLength = 0;
    char m_highText[kMaxNumberText] = {};
};

// "%#.8f" of a logger time's serial date: the whole days and the point change
// once a day. The eight decimals come from the time in whole numbers: a day's
// 10^8th parts are milliseconds * 125 / 108, and that quotient, rounded to the
// nearest, is what printf shows of the double. The double is within 2.2e-11
// of the exact value while the time is below kExactLimit, and the exact value
// is at least 1/108 of a 10^8th part (9.3e-11) away from a rounding border,
// unless it lies on one: those times, 1 in 108, take their decimals from the
// double.
class SerialDateText {
  public:
    KELSIT_DIGITS_INLINE char* Format(char* out, std::uint64_t loggerTime) {
        const std::uint64_t intoDay = loggerTime - m_dayStart; // wraps to a large number before the day
        if (intoDay < m_span) {
            // ms * 125 / 108 is ms + ms * 17 / 108, which stays in 32 bits.
            const auto ms = static_cast<std::uint32_t>(intoDay);
            const std::uint32_t quotient = ms * 17u / 108u;
            const std::uint32_t remainder = ms * 17u - quotient * 108u;
            if (remainder == 54u) [[unlikely]]
                return FormatTie(out, loggerTime);
            std::memcpy(out, m_wholeText, kCopied);
            return detail::LastDigitsOfEight(out + m_wholeLength, ms + quotient + (remainder > 54u), 8);
        }
        return FormatElsewhere(out, loggerTime);
    }

    // About 278 years after 2000: beyond it the double's error may reach a
    // rounding border, and every date is formatted from the double.
    static constexpr std::uint64_t kExactLimit = 1ull << 43;

  private:
    static constexpr std::uint64_t kDay = 86400000u; // ms
    static constexpr std::size_t kCopied = 16;       // at most 6 digits and the point below the limit

    // The decimals of a time on a rounding border, from the double; a border
    // lies below the day's last decimals (99999998.84), so the whole days stay.
    [[gnu::noinline]] char* FormatTie(char* out, std::uint64_t loggerTime) const {
        std::uint64_t rounded = 0;
        detail::RoundToEightDecimals(ToExcelDate(loggerTime), rounded); // below the limit: always done
        std::memcpy(out, m_wholeText, kCopied);
        return detail::LastDigitsOfEight(out + m_wholeLength,
                                         static_cast<std::uint32_t>(rounded % 100000000u), 8);
    }

    [[gnu::noinline]] char* FormatElsewhere(char* out, std::uint64_t loggerTime) {
        if (loggerTime >= kExactLimit)
            return FormatEightDecimals(out, ToExcelDate(loggerTime));
        const std::uint64_t intoDay = loggerTime % kDay;
        m_dayStart = loggerTime - intoDay;
        m_span = kDay;
        char* end = FormatUnsigned(m_wholeText, loggerTime / kDay + kExcelDayOfLoggerEpoch);
        *end++ = '.';
        m_wholeLength = static_cast<std::size_t>(end - m_wholeText);
        return Format(out, loggerTime);
    }

    static constexpr std::uint64_t kExcelDayOfLoggerEpoch = 36526; // 2000-01-01

    std::uint64_t m_dayStart = 0;
    std::uint64_t m_span = 0; // 0: nothing remembered yet
    std::size_t m_wholeLength = 0;
    char m_wholeText[kMaxNumberText] = {};
};

// "%06lu" of a UTC date (DDMMYY) or time (HHMMSS) number of consecutive
// lines: the first four digits change once a minute at most, the last two
// are looked up.
class SixDigitText {
  public:
    KELSIT_DIGITS_INLINE char* Format(char* out, std::uint32_t value) {
        const std::uint32_t high = value / 100u;
        if (high != m_high) [[unlikely]] {
            if (value >= 1000000u)
                return FormatZeroPadded(out, value, 6);
            m_high = high;
            const std::uint32_t digits = detail::FourDigits(high) | 0x30303030u;
            std::memcpy(m_highText, &digits, 4);
        }
        std::memcpy(out, m_highText, 4);
        std::memcpy(out + 4, detail::kTwoDigits + 2 * (value - high * 100u), 2);
        return out + 6;
    }

  private:
    std::uint32_t m_high = UINT32_MAX; // nothing remembered yet
    char m_highText[4] = {};
};

// The time columns of one file's lines.
struct LineTimeTexts {
    MillisecondText milliseconds;
    SerialDateText serialDate;
};

} // namespace kelsit
