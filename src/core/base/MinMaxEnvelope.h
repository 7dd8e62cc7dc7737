#pragma once
// A min/max summary of a long series of values, for drawing millions of points
// at any zoom: every level holds the minimum and maximum of fixed blocks of the
// level below, so the exact extremes of any index range are found by visiting a
// few dozen blocks. Built in one pass as values arrive; NaN marks a gap (a
// value that was not measured) and never counts as an extreme.

#include "base/HugePages.h"

#include <cstddef>
#include <span>
#include <vector>

namespace kelsit {

struct ValueRange {
    float min = 0;
    float max = 0;
    bool empty = true;

    void Include(float value);
    void Include(const ValueRange& other);
};

class MinMaxEnvelope {
  public:
    // fanOut: values per block of the first level, and blocks per block above.
    explicit MinMaxEnvelope(std::size_t fanOut = 16);

    // Room for count values, on huge pages where the system offers them, and
    // for their blocks: no level is copied as it grows.
    void Reserve(std::size_t count) {
        ReserveOnHugePages(m_values, count);
        m_reserved = count;
    }
    // Called for every value of a recording: the levels are only touched when
    // a block of the first level is complete. Always inlined: as a call it
    // costs as much as the rest of a cycle's work.
    [[gnu::always_inline]] void Append(float value) {
        m_values.push_back(value);
        if (--m_untilBlockCloses == 0)
            CloseBlocks();
    }

    std::size_t Size() const { return m_values.size(); }
    float Value(std::size_t index) const { return m_values[index]; }
    std::size_t LevelCount() const { return m_levels.size(); }
    // The whole blocks of a level so far, how many values each covers, and the extremes of one.
    std::size_t BlockCount(std::size_t level) const { return m_levels[level].size(); }
    std::size_t BlockSize(std::size_t level) const { return m_blockSizes[level]; }
    ValueRange Block(std::size_t level, std::size_t index) const { return m_levels[level][index].Range(); }

    // Extremes of the values with index in [begin, end); empty when none is a number.
    ValueRange Over(std::size_t begin, std::size_t end) const;

    // A block's extremes in 8 bytes, not a ValueRange's 12: the levels of a
    // long recording's series are held for as long as it is open. A block
    // without a number has min > max (infinity and minus infinity), which no
    // block with one can have.
    struct Extremes {
        float min;
        float max;
        ValueRange Range() const { return min > max ? ValueRange{} : ValueRange{min, max, false}; }
    };

  private:
    void CloseBlocks();
    void AddLevel();

    std::size_t m_fanOut;
    std::vector<float> m_values;
    // m_levels[k][b]: extremes of values [b * m_blockSizes[k], (b + 1) * m_blockSizes[k]).
    // Only whole blocks are kept: a block is summed up once, when its last
    // value arrives, and Over never needs one that is still filling.
    std::vector<std::vector<Extremes>> m_levels;
    std::vector<std::size_t> m_blockSizes;
    std::size_t m_untilBlockCloses; // values still to come before the next first-level block closes
    std::vector<std::size_t>
        m_untilAboveCloses; // per level: its blocks still to come before the one above closes
    std::size_t m_reserved = 0;
};

// The view [x0, x1) cut into `columns` equal columns over a series whose
// positions xs are in ascending order (the envelope's index firstIndex + i
// sits at xs[i]): the extremes of the values inside each column. One pair per
// pixel column, exact at every zoom, found in about columns * log(size) steps.
std::vector<ValueRange> ColumnRanges(std::span<const double> xs, const MinMaxEnvelope& envelope, double x0,
                                     double x1, std::size_t columns, std::size_t firstIndex = 0);

} // namespace kelsit
