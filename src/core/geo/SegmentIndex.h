#pragma once
// Linear referencing on a polyline in plane metres: the nearest point of the
// line to a point, as its measure (metres along the line from its first
// vertex) and offset. A uniform grid over the segments finds the few near a
// point, so a line of 20,000 vertices locates a point in a microsecond or so
// rather than by scanning every segment.

#include "geo/RoutePlace.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kelsit::geo {

struct PlanarPoint {
    double x = 0;
    double y = 0;
};

class SegmentIndex {
  public:
    SegmentIndex() = default;
    // At least two vertices, consecutive ones distinct.
    explicit SegmentIndex(std::vector<PlanarPoint> vertices);

    double Length() const { return m_measures.empty() ? 0.0 : m_measures.back(); }
    std::size_t SegmentCount() const { return m_vertices.empty() ? 0 : m_vertices.size() - 1; }

    // The nearest place; with a hint, the place among the line's local nearest
    // points (one for each stretch of the line passing by: a leg, a corner,
    // an end) within nearMetres of the nearest's offset whose measure is
    // nearest the hint (on a tie, the nearer of them).
    RoutePlace Locate(PlanarPoint point, std::optional<double> hint, double nearMetres) const;
    // The same answer from every segment, without the grid: for points far
    // from the line, where the grid would visit more cells than there are segments.
    RoutePlace LocateByScan(PlanarPoint point, std::optional<double> hint, double nearMetres) const;

  private:
    struct Candidate {
        double measure = 0;
        double offset = 0;
    };
    // The segment's nearest point; with onlyLocal, only when it is a local
    // nearest point of the line.
    std::optional<Candidate> LocalNearest(std::size_t segment, PlanarPoint point,
                                          bool onlyLocal = true) const;
    static RoutePlace Choose(const std::vector<Candidate>& candidates, std::optional<double> hint,
                             double nearMetres);
    std::int64_t CellX(double x) const;
    std::int64_t CellY(double y) const;
    static std::uint64_t CellKey(std::int64_t cellX, std::int64_t cellY);
    // Adds the segments listed in the cell (none for an empty one).
    void Gather(std::int64_t cellX, std::int64_t cellY, PlanarPoint point,
                std::vector<Candidate>& into) const;

    std::vector<PlanarPoint> m_vertices;
    std::vector<double> m_measures; // at each vertex
    // The grid: m_cellKeys sorted; cell k lists m_entries[m_cellStarts[k], m_cellStarts[k + 1]).
    double m_cellSize = 1;
    PlanarPoint m_origin;
    std::vector<std::uint64_t> m_cellKeys;
    std::vector<std::uint32_t> m_cellStarts;
    std::vector<std::uint32_t> m_entries;
};

} // namespace kelsit::geo
