#include "base/MinMaxEnvelope.h"

#include <algorithm>
#include <cmath>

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

MinMaxEnvelope::MinMaxEnvelope(std::size_t fanOut) : m_fanOut(std::max<std::size_t>(fanOut, 2)) {}

void MinMaxEnvelope::Append(float value) {
    const std::size_t index = m_values.size();
    m_values.push_back(value);
    for (std::size_t level = 0;; ++level) {
        if (level == m_levels.size()) {
            // A new level once the one below needs a second block: it starts as
            // one block covering everything so far.
            const std::size_t blockSize = level == 0 ? m_fanOut : m_blockSizes.back() * m_fanOut;
            if (index < blockSize / m_fanOut)
                return;
            ValueRange all;
            if (level == 0) {
                for (float v : m_values)
                    all.Include(v);
            } else {
                for (const ValueRange& block : m_levels.back())
                    all.Include(block);
            }
            m_levels.push_back({all});
            m_blockSizes.push_back(blockSize);
            continue;
        }
        const std::size_t block = index / m_blockSizes[level];
        std::vector<ValueRange>& blocks = m_levels[level];
        if (block == blocks.size())
            blocks.emplace_back();
        blocks[block].Include(value);
        if (blocks.size() == 1 && level + 1 == m_levels.size())
            return;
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
            range.Include(m_levels[level - 1][i / size]);
            i += size;
        }
    }
    return range;
}

std::vector<ValueRange> ColumnRanges(std::span<const double> xs, const MinMaxEnvelope& envelope, double x0,
                                     double x1, std::size_t columns) {
    std::vector<ValueRange> result(columns);
    const std::size_t count = std::min(xs.size(), envelope.Size());
    if (columns == 0 || !(x1 > x0) || count == 0)
        return result;
    const std::span<const double> positions = xs.first(count);
    const double width = (x1 - x0) / static_cast<double>(columns);
    auto from = std::lower_bound(positions.begin(), positions.end(), x0);
    for (std::size_t column = 0; column < columns; ++column) {
        const double right = column + 1 == columns ? x1 : x0 + width * static_cast<double>(column + 1);
        auto to = std::lower_bound(from, positions.end(), right);
        result[column] = envelope.Over(static_cast<std::size_t>(from - positions.begin()),
                                       static_cast<std::size_t>(to - positions.begin()));
        from = to;
    }
    return result;
}

} // namespace kelsit
