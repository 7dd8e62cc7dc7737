#include "base/MinMaxEnvelope.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace kelsit {

void ValueRange::Include(float value) {
    if (std::isnan(value))
        return;
    if (empty) {
        min = max = value;
        empty = false;
        return;
    }
    min = std::min(min, value);
    max = std::max(max, value);
}

void ValueRange::Include(const ValueRange& other) {
    if (other.empty)
        return;
    Include(other.min);
    Include(other.max);
}

MinMaxEnvelope::MinMaxEnvelope(std::size_t fanOut)
    : m_fanOut(std::max<std::size_t>(fanOut, 2)), m_untilBlockCloses(m_fanOut) {}

namespace {

using Extremes = MinMaxEnvelope::Extremes;

// The extremes of values, NaN skipped: a comparison with NaN is false, so a
// gap never replaces an extreme. Same result as Include of each value in turn,
// without its branches; only gaps leave infinity above minus infinity.
Extremes ExtremesOf(std::span<const float> values) {
    float min = std::numeric_limits<float>::infinity();
    float max = -std::numeric_limits<float>::infinity();
    for (const float v : values) {
        min = v < min ? v : min;
        max = v > max ? v : max;
    }
    return {min, max};
}

// The extremes of blocks: the same as Include of each in turn, without its
// branches. A block's max is never below its min, so the least of the mins
// and the greatest of the maxes are what Include of each block's min and then
// its max gives; a block without a number changes neither.
Extremes ExtremesOf(std::span<const Extremes> blocks) {
    float min = std::numeric_limits<float>::infinity();
    float max = -std::numeric_limits<float>::infinity();
    for (const Extremes& b : blocks) {
        min = b.min < min ? b.min : min;
        max = b.max > max ? b.max : max;
    }
    return {min, max};
}

} // namespace

void MinMaxEnvelope::AddLevel() {
    const std::size_t blockSize = m_levels.empty() ? m_fanOut : m_blockSizes.back() * m_fanOut;
    m_levels.emplace_back().reserve(m_reserved / blockSize);
    m_blockSizes.push_back(blockSize);
    m_untilAboveCloses.push_back(m_fanOut);
}

void MinMaxEnvelope::CloseBlocks() {
    m_untilBlockCloses = m_fanOut;
    Extremes block = ExtremesOf(std::span(m_values).last(m_fanOut));
    for (std::size_t level = 0;; ++level) {
        if (level == m_levels.size())
            AddLevel();
        std::vector<Extremes>& blocks = m_levels[level];
        blocks.push_back(block);
        // The block above closes with the last of its fanOut blocks here.
        if (--m_untilAboveCloses[level] != 0)
            return;
        m_untilAboveCloses[level] = m_fanOut;
        block = ExtremesOf(std::span<const Extremes>(blocks).last(m_fanOut));
    }
}

ValueRange MinMaxEnvelope::Over(std::size_t begin, std::size_t end) const {
    ValueRange range;
    end = std::min(end, m_values.size());
    std::size_t i = begin;
    while (i < end) {
        // The largest whole block that starts at i and ends inside the range.
        std::size_t level = m_levels.size();
        while (level > 0) {
            const std::size_t size = m_blockSizes[level - 1];
            if (i % size == 0 && i + size <= end)
                break;
            --level;
        }
        if (level == 0) {
            range.Include(m_values[i]);
            ++i;
        } else {
            const std::size_t size = m_blockSizes[level - 1];
            range.Include(m_levels[level - 1][i / size].Range());
            i += size;
        }
    }
    return range;
}

std::vector<ValueRange> ColumnRanges(std::span<const double> xs, const MinMaxEnvelope& envelope, double x0,
                                     double x1, std::size_t columns, std::size_t firstIndex) {
    std::vector<ValueRange> result(columns);
    const std::size_t values = envelope.Size() > firstIndex ? envelope.Size() - firstIndex : 0;
    const std::size_t count = std::min(xs.size(), values);
    if (columns == 0 || !(x1 > x0) || count == 0)
        return result;
    const std::span<const double> positions = xs.first(count);
    const double width = (x1 - x0) / static_cast<double>(columns);
    auto from = std::lower_bound(positions.begin(), positions.end(), x0);
    for (std::size_t column = 0; column < columns; ++column) {
        const double right = column + 1 == columns ? x1 : x0 + width * static_cast<double>(column + 1);
        auto to = std::lower_bound(from, positions.end(), right);
        result[column] = envelope.Over(firstIndex + static_cast<std::size_t>(from - positions.begin()),
                                       firstIndex + static_cast<std::size_t>(to - positions.begin()));
        from = to;
    }
    return result;
}

} // namespace kelsit
