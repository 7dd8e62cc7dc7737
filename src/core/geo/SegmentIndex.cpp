#include "geo/SegmentIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace kelsit::geo {

namespace {

// Cells are counted in 32 bits each way; a point further out than that is
// clamped to the border cell, which only makes the search give up sooner.
constexpr std::int64_t kCellLimit = std::int64_t{1} << 30;

double Dot(double ax, double ay, double bx, double by) {
    return ax * bx + ay * by;
}

} // namespace

SegmentIndex::SegmentIndex(std::vector<PlanarPoint> vertices) : m_vertices(std::move(vertices)) {
    m_measures.reserve(m_vertices.size());
    double measure = 0;
    m_measures.push_back(measure);
    for (std::size_t i = 1; i < m_vertices.size(); ++i) {
        measure += std::hypot(m_vertices[i].x - m_vertices[i - 1].x, m_vertices[i].y - m_vertices[i - 1].y);
        m_measures.push_back(measure);
    }
    const std::size_t segments = SegmentCount();
    if (segments == 0)
        return;

    // Cells four mean segments long and at least 25 m: a fix within a few
    // tens of metres of the line is settled by the cells around its own (the
    // benchmark's fixes: 0.6 us in metres with these, 1.1 us with cells one
    // segment long), a cell holds few segments, and a segment of any length
    // is split into cell-long pieces no more numerous than the segments, so
    // the grid stays within a few entries a segment.
    m_cellSize = std::max(4 * Length() / static_cast<double>(segments), 25.0);
    m_origin = m_vertices.front();
    for (const PlanarPoint& v : m_vertices) {
        m_origin.x = std::min(m_origin.x, v.x);
        m_origin.y = std::min(m_origin.y, v.y);
    }

    std::vector<std::pair<std::uint64_t, std::uint32_t>> listed;
    listed.reserve(segments * 4);
    for (std::size_t i = 0; i < segments; ++i) {
        const PlanarPoint a = m_vertices[i];
        const PlanarPoint b = m_vertices[i + 1];
        const double length = m_measures[i + 1] - m_measures[i];
        const auto pieces =
            std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(length / m_cellSize)));
        for (std::size_t k = 0; k < pieces; ++k) {
            const double t0 = static_cast<double>(k) / static_cast<double>(pieces);
            const double t1 = static_cast<double>(k + 1) / static_cast<double>(pieces);
            const double x0 = a.x + (b.x - a.x) * t0, x1 = a.x + (b.x - a.x) * t1;
            const double y0 = a.y + (b.y - a.y) * t0, y1 = a.y + (b.y - a.y) * t1;
            for (std::int64_t cx = CellX(std::min(x0, x1)); cx <= CellX(std::max(x0, x1)); ++cx)
                for (std::int64_t cy = CellY(std::min(y0, y1)); cy <= CellY(std::max(y0, y1)); ++cy)
                    listed.emplace_back(CellKey(cx, cy), static_cast<std::uint32_t>(i));
        }
    }
    std::sort(listed.begin(), listed.end());
    listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
    m_entries.reserve(listed.size());
    for (const auto& [key, segment] : listed) {
        if (m_cellKeys.empty() || m_cellKeys.back() != key) {
            m_cellKeys.push_back(key);
            m_cellStarts.push_back(static_cast<std::uint32_t>(m_entries.size()));
        }
        m_entries.push_back(segment);
    }
    m_cellStarts.push_back(static_cast<std::uint32_t>(m_entries.size()));
}

std::int64_t SegmentIndex::CellX(double x) const {
    const double cell = std::floor((x - m_origin.x) / m_cellSize);
    return static_cast<std::int64_t>(std::clamp(cell, -double(kCellLimit), double(kCellLimit)));
}

std::int64_t SegmentIndex::CellY(double y) const {
    const double cell = std::floor((y - m_origin.y) / m_cellSize);
    return static_cast<std::int64_t>(std::clamp(cell, -double(kCellLimit), double(kCellLimit)));
}

std::uint64_t SegmentIndex::CellKey(std::int64_t cellX, std::int64_t cellY) {
    return (std::uint64_t{static_cast<std::uint32_t>(cellX)} << 32) | static_cast<std::uint32_t>(cellY);
}

std::optional<SegmentIndex::Candidate> SegmentIndex::LocalNearest(std::size_t segment, PlanarPoint point,
                                                                  bool onlyLocal) const {
    const PlanarPoint a = m_vertices[segment];
    const PlanarPoint b = m_vertices[segment + 1];
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double squared = Dot(dx, dy, dx, dy);
    // Two vertices a hair apart in degrees may meet in metres.
    double along = squared > 0 ? Dot(point.x - a.x, point.y - a.y, dx, dy) / squared : 0.0;
    // At a vertex the nearest point is the line's own only if the neighbouring
    // segment does not come nearer: otherwise that segment holds it, and a
    // vertex taken here would be a second, false candidate on the same stretch.
    if (along <= 0) {
        if (onlyLocal && segment > 0) {
            const PlanarPoint before = m_vertices[segment - 1];
            if (Dot(point.x - a.x, point.y - a.y, a.x - before.x, a.y - before.y) < 0)
                return std::nullopt;
        }
        along = 0;
    } else if (along >= 1) {
        if (onlyLocal && segment + 2 < m_vertices.size()) {
            const PlanarPoint after = m_vertices[segment + 2];
            if (Dot(point.x - b.x, point.y - b.y, after.x - b.x, after.y - b.y) > 0)
                return std::nullopt;
        }
        along = 1;
    }
    const double length = m_measures[segment + 1] - m_measures[segment];
    return Candidate{m_measures[segment] + along * length,
                     std::hypot(point.x - (a.x + along * dx), point.y - (a.y + along * dy))};
}

void SegmentIndex::Gather(std::int64_t cellX, std::int64_t cellY, PlanarPoint point,
                          std::vector<Candidate>& into) const {
    const std::uint64_t key = CellKey(cellX, cellY);
    const auto found = std::lower_bound(m_cellKeys.begin(), m_cellKeys.end(), key);
    if (found == m_cellKeys.end() || *found != key)
        return;
    const auto cell = static_cast<std::size_t>(found - m_cellKeys.begin());
    for (std::uint32_t e = m_cellStarts[cell]; e < m_cellStarts[cell + 1]; ++e)
        if (const auto candidate = LocalNearest(m_entries[e], point))
            into.push_back(*candidate);
}

RoutePlace SegmentIndex::Choose(const std::vector<Candidate>& candidates, std::optional<double> hint,
                                double nearMetres) {
    const auto nearest =
        std::min_element(candidates.begin(), candidates.end(),
                         [](const Candidate& l, const Candidate& r) { return l.offset < r.offset; });
    Candidate chosen = *nearest;
    if (hint) {
        const double within = nearest->offset + nearMetres;
        for (const Candidate& c : candidates) {
            if (c.offset > within)
                continue;
            const double gap = std::abs(c.measure - *hint);
            const double chosenGap = std::abs(chosen.measure - *hint);
            if (gap < chosenGap || (gap == chosenGap && c.offset < chosen.offset))
                chosen = c;
        }
    }
    return RoutePlace{chosen.measure, chosen.offset};
}

RoutePlace SegmentIndex::Locate(PlanarPoint point, std::optional<double> hint, double nearMetres) const {
    if (SegmentCount() == 0)
        return {};
    nearMetres = std::max(nearMetres, 0.0);
    // Reused by each thread, so a lookup allocates nothing once warm.
    thread_local std::vector<Candidate> candidates;
    candidates.clear();
    const std::int64_t cx = CellX(point.x);
    const std::int64_t cy = CellY(point.y);
    const double wanted = hint ? nearMetres : 0.0;
    double nearest = std::numeric_limits<double>::infinity();
    std::size_t visited = 0;
    // Rings of cells around the point's own, until every segment that could
    // hold a place to choose has been seen.
    for (std::int64_t r = 0;; ++r) {
        const std::size_t before = candidates.size();
        if (r == 0) {
            Gather(cx, cy, point, candidates);
            visited += 1;
        } else {
            for (std::int64_t d = -r; d <= r; ++d) {
                Gather(cx + d, cy - r, point, candidates);
                Gather(cx + d, cy + r, point, candidates);
            }
            for (std::int64_t d = -r + 1; d <= r - 1; ++d) {
                Gather(cx - r, cy + d, point, candidates);
                Gather(cx + r, cy + d, point, candidates);
            }
            visited += static_cast<std::size_t>(8 * r);
        }
        for (std::size_t i = before; i < candidates.size(); ++i)
            nearest = std::min(nearest, candidates[i].offset);
        // Every point of the line within `reach` of the point lies in the cells seen.
        const double reach = std::min(std::min(point.x - (m_origin.x + double(cx - r) * m_cellSize),
                                               m_origin.x + double(cx + r + 1) * m_cellSize - point.x),
                                      std::min(point.y - (m_origin.y + double(cy - r) * m_cellSize),
                                               m_origin.y + double(cy + r + 1) * m_cellSize - point.y));
        if (nearest + wanted <= reach)
            break;
        // A cell's lookup costs about what eight segments' nearest points do:
        // far from the line, looking at every segment is the quicker.
        if (visited * 8 > SegmentCount())
            return LocateByScan(point, hint, nearMetres);
    }
    return Choose(candidates, hint, nearMetres);
}

RoutePlace SegmentIndex::LocateByScan(PlanarPoint point, std::optional<double> hint,
                                      double nearMetres) const {
    if (SegmentCount() == 0)
        return {};
    std::vector<Candidate> candidates;
    for (const bool onlyLocal : {true, false}) {
        for (std::size_t i = 0; i < SegmentCount(); ++i)
            if (const auto candidate = LocalNearest(i, point, onlyLocal))
                candidates.push_back(*candidate);
        // Rounding at a vertex the point all but sits on could make both its
        // segments leave it to the other; then every segment's nearest point counts.
        if (!candidates.empty())
            break;
    }
    return Choose(candidates, hint, std::max(nearMetres, 0.0));
}

} // namespace kelsit::geo
