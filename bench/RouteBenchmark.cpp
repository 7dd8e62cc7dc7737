// Locating GPS fixes on a pipeline route of 20,000 vertices (200 km, a vertex
// every 10 m, winding), as the chainage of each fix of a check does: without
// a hint, with the fix before's measure as a hint, and, as the yardstick the
// grid is there to beat, by looking at every segment; and what a thread's
// first fix costs it.
//
// Measured on a loaded two-core machine: 0.74 us a fix without a hint, 1.0 us
// with one (it looks 10 m further for the other legs), of which the grid in
// metres is 0.54 us and the projection the rest; scanning every segment took
// 69-76 us. Fixes 0.5-3 km off the route: 150 us when the grid searched
// until it had visited as many cells as it holds, 80 us now that it gives way
// to the scan sooner. A thread's own projection, made on its first fix, took 1.1 ms.
//
// Run: build/bin/RouteBenchmark [benchmark options]

#include "geo/Route.h"
#include "geo/SegmentIndex.h"
#include "geo/UtmProjection.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using kelsit::geo::LatLon;
using kelsit::geo::PlanarPoint;
using kelsit::geo::Route;
using kelsit::geo::SegmentIndex;

constexpr int kVertices = 20000;
constexpr double kSpacingMetres = 10;
constexpr std::size_t kFixes = 4096;

// Metres east and north of 52 N 13.6 E in degrees, near enough for a benchmark.
LatLon Degrees(double east, double north) {
    constexpr double metresPerDegree = 111200;
    return LatLon{52.0 + north / metresPerDegree,
                  13.6 + east / (metresPerDegree * std::cos(52.0 * std::numbers::pi / 180.0))};
}

struct Walk {
    std::vector<PlanarPoint> route; // metres
    std::vector<PlanarPoint> fixes; // metres, within 15 m of the route
    std::vector<double> hints;      // the measure near each fix
};

const Walk& TheWalk() {
    static const Walk walk = [] {
        Walk w;
        double heading = 0;
        PlanarPoint at{0, 0};
        for (int i = 0; i < kVertices; ++i) {
            w.route.push_back(at);
            heading = 0.6 * std::sin(i / 300.0) + 0.2 * std::sin(i / 17.0);
            at = {at.x + kSpacingMetres * std::cos(heading), at.y + kSpacingMetres * std::sin(heading)};
        }
        std::mt19937_64 random(18);
        std::uniform_int_distribution<int> vertex(0, kVertices - 1);
        std::uniform_real_distribution<double> off(-15, 15);
        for (std::size_t i = 0; i < kFixes; ++i) {
            const int v = vertex(random);
            w.fixes.push_back({w.route[v].x + off(random), w.route[v].y + off(random)});
            w.hints.push_back(v * kSpacingMetres);
        }
        return w;
    }();
    return walk;
}

const Route& TheRoute() {
    static const Route route = [] {
        std::vector<LatLon> vertices;
        for (const PlanarPoint& p : TheWalk().route)
            vertices.push_back(Degrees(p.x, p.y));
        auto made = Route::FromVertices(std::move(vertices));
        if (!made)
            std::abort();
        return *made;
    }();
    return route;
}

const std::vector<LatLon>& FixDegrees() {
    static const std::vector<LatLon> fixes = [] {
        std::vector<LatLon> out;
        for (const PlanarPoint& p : TheWalk().fixes)
            out.push_back(Degrees(p.x, p.y));
        return out;
    }();
    return fixes;
}

void BM_LocateWithoutHint(benchmark::State& state) {
    const Route& route = TheRoute();
    const auto& fixes = FixDegrees();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(route.Locate(fixes[i]));
        i = (i + 1) % fixes.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LocateWithoutHint);

void BM_LocateWithHint(benchmark::State& state) {
    const Route& route = TheRoute();
    const auto& fixes = FixDegrees();
    const auto& hints = TheWalk().hints;
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(route.Locate(fixes[i], hints[i]));
        i = (i + 1) % fixes.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LocateWithHint);

// Fixes half a kilometre to three kilometres off the route (a crew's drive to
// the next test post), where the grid gives way to a scan.
void BM_LocateFarFromRoute(benchmark::State& state) {
    const Route& route = TheRoute();
    const auto& fixes = FixDegrees();
    std::vector<LatLon> far;
    for (std::size_t i = 0; i < fixes.size(); ++i)
        far.push_back({fixes[i].latitude + (0.005 + 0.022 * double(i % 16) / 16) * (i % 2 ? 1 : -1),
                       fixes[i].longitude});
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(route.Locate(far[i]));
        i = (i + 1) % far.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LocateFarFromRoute);

// The grid's part alone, in metres, and the scan it replaces.
void BM_GridInMetres(benchmark::State& state) {
    const SegmentIndex index(TheWalk().route);
    const auto& fixes = TheWalk().fixes;
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(index.Locate(fixes[i], std::nullopt, 10));
        i = (i + 1) % fixes.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GridInMetres);

void BM_ScanEverySegment(benchmark::State& state) {
    const SegmentIndex index(TheWalk().route);
    const auto& fixes = TheWalk().fixes;
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(index.LocateByScan(fixes[i], std::nullopt, 10));
        i = (i + 1) % fixes.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScanEverySegment);

// What a thread pays once, on its first fix: its own PROJ context and transform.
void BM_MakeProjection(benchmark::State& state) {
    for (auto _ : state) {
        std::string error;
        benchmark::DoNotOptimize(kelsit::geo::UtmProjection::Create(TheRoute().UtmEpsg(), error));
    }
}
BENCHMARK(BM_MakeProjection)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
