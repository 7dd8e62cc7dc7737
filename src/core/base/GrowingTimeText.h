#pragma once
// The millisecond times and serial dates of a file's lines only grow, so their
// high digits stay the same for many lines in a row: they are formatted once
// and copied while they last. The texts are those of FormatUnsigned and
// FormatEightDecimals for any order of values; only the speed depends on it.
// Callers leave the room NumberFormat.h asks for.

#include "base/NumberFormat.h"

#include <cstdint>
#include <cstring>

namespace kelsit {

// "%I64u" of a logger time: the digits above the last eight change once a
// day or so (10^8 ms).
class MillisecondText {
  public:
    KELSIT_DIGITS_INLINE char* Format(char* out, std::uint64_t value) {
        const std::uint64_t high = value / kLowPart;
        const auto low = static_cast<std::uint32_t>(value - high * kLowPart);
        if (high == 0)
            return FormatUnsigned(out, low); // no leading zeros to keep
        if (high != m_high)
            Remember(high);
        std::memcpy(out, m_highText, kCopied);
        return detail::LastDigitsOfEight(out + m_highLength, low, 8);
    }

  private:
    static constexpr std::uint64_t kLowPart = 100000000u;
    static constexpr std::size_t kCopied = 16; // the high part has at most 12 digits

    void Remember(std::uint64_t high) {
        m_high = high;
        m_highLength = static_cast<std::size_t>(FormatUnsigned(m_highText, high) - m_highText);
    }

    std::uint64_t m_high = 0; // 0: nothing remembered yet
    std::size_t m_highLength = 0;
    char m_highText[kMaxNumberText] = {};
};

// "%#.8f" of a serial date: the whole days and the point change once a day.
class SerialDateText {
  public:
    KELSIT_DIGITS_INLINE char* Format(char* out, double value) {
        std::uint64_t rounded = 0;
        if (!detail::RoundToEightDecimals(value, rounded))
            return FormatEightDecimals(out, value);
        const std::uint64_t whole = rounded / kFractionPart;
        if (whole != m_whole)
            Remember(whole);
        std::memcpy(out, m_wholeText, kCopied);
        return detail::LastDigitsOfEight(out + m_wholeLength,
                                         static_cast<std::uint32_t>(rounded - whole * kFractionPart), 8);
    }

  private:
    static constexpr std::uint64_t kFractionPart = 100000000u;
    static constexpr std::size_t kCopied = 16; // at most 11 digits and the point

    void Remember(std::uint64_t whole) {
        m_whole = whole;
        char* end = FormatUnsigned(m_wholeText, whole);
        *end++ = '.';
        m_wholeLength = static_cast<std::size_t>(end - m_wholeText);
    }

    std::uint64_t m_whole = UINT64_MAX; // nothing remembered yet
    std::size_t m_wholeLength = 0;
    char m_wholeText[kMaxNumberText] = {};
};

// The time columns of one file's lines.
struct LineTimeTexts {
    MillisecondText milliseconds;
    SerialDateText serialDate;
};

} // namespace kelsit
