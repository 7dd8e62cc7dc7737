/*
 * Checks how a polyline index places a point on a route, as a measure along the line and an offset
 * from it. The first test uses an L-shape small enough to work out by hand. The second takes the
 * full scan as its reference: grid and scan get the same point, hint and near distance, so a
 * difference comes from the search alone.
 */
#include "geo/SegmentIndex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <vector>

namespace {

using kelsit::geo::PlanarPoint;
using kelsit::geo::RoutePlace;
using kelsit::geo::SegmentIndex;

TEST(SegmentIndexTest, MeasuresAndOffsetsOnAnLShape) {
    const SegmentIndex index({{0, 0}, {30, 0}, {30, 40}});
    EXPECT_DOUBLE_EQ(index.Length(), 70);
    struct Case {
        PlanarPoint point;
        double measure;
        double offset;
    };
    // The legs cover measures 0 to 30 and 30 to 70. {33, 20} lies beside the second leg, so its
    // measure is 30 + 20 = 50. {-3, -4} lies before the start, so it is held at 0 with offset 5,
    // the root of 9 + 16.
    const std::vector<Case> cases = {
        {{10, 3}, 10, 3},  {{33, 20}, 50, 3}, {{-3, -4}, 0, 5},
        {{30, 45}, 70, 5}, {{34, -3}, 30, 5}, {{28, 1}, 28, 1},
    };
    for (const Case& c : cases) {
        const RoutePlace place = index.Locate(c.point, std::nullopt, 10);
        EXPECT_NEAR(place.measure, c.measure, 1e-9) << c.point.x << ", " << c.point.y;
        EXPECT_NEAR(place.offset, c.offset, 1e-9) << c.point.x << ", " << c.point.y;
    }
}

// A tangled walk (it crosses itself, doubles back and has a few long
// straights among short steps) and points near it and far from it: the grid
// must find the same place as looking at every segment, with and without a hint.
TEST(SegmentIndexTest, GridFindsWhatAScanOfEverySegmentFinds) {
    // The fixed seed repeats the walk and the queries, so a failing i can be run again.
    std::mt19937_64 random(20261218);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<PlanarPoint> vertices = {{500000, 5760000}};
    double heading = 0;
    for (int i = 0; i < 3000; ++i) {
        heading += (unit(random) - 0.5) * 1.5;
        // Steps 499, 999 and so on to 2999 are the long ones, six in all.
        const double step = i % 500 == 499 ? 3000.0 : 1 + 30 * unit(random);
        vertices.push_back(
            {vertices.back().x + step * std::cos(heading), vertices.back().y + step * std::sin(heading)});
    }
    const SegmentIndex index(vertices);
    std::uniform_int_distribution<std::size_t> pick(0, vertices.size() - 1);
    for (int i = 0; i < 3000; ++i) {
        const PlanarPoint near = vertices[pick(random)];
        // This is a full width: 40 keeps the point within 20 of the vertex on each axis.
        const double spread = i % 10 == 0 ? 5000 : 40;
        const PlanarPoint point{near.x + (unit(random) - 0.5) * spread,
                                near.y + (unit(random) - 0.5) * spread};
        const std::optional<double> hint =
            i % 3 == 0 ? std::nullopt : std::optional<double>(unit(random) * index.Length());
        const double nearMetres = i % 2 == 0 ? 10 : 60;
        const RoutePlace grid = index.Locate(point, hint, nearMetres);
        const RoutePlace scan = index.LocateByScan(point, hint, nearMetres);
        ASSERT_NEAR(grid.offset, scan.offset, 1e-6) << i;
        ASSERT_NEAR(grid.measure, scan.measure, 1e-6) << i;
    }
}

} // namespace
