/*
 * Turns an Off potential into a shift against an earlier survey and judges that shift. The
 * baseline's search tree finds the runs whose reach holds the chainage, RunOffAt interpolates
 * within each, and BaselineOffAt averages what they give before PolarisationShift subtracts it. If
 * no run gives a value, the empty optional is handed up, and IsProtected then relies on the
 * criterion alone.
 */
#include "survey/Polarisation.h"

#include "survey/Criterion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace kelsit::survey {
namespace {

std::optional<double> RunOffAt(const BaselineRun& run, double chainage) {
    const std::vector<double>& c = run.chainage;
    if (c.empty() || chainage < c.front() - kBaselineReachMetres ||
        chainage > c.back() + kBaselineReachMetres)
        return std::nullopt;
    const auto after = std::lower_bound(c.begin(), c.end(), chainage);
    const std::size_t b = static_cast<std::size_t>(after - c.begin());
    if (b == c.size())
        return run.off.back();
    if (b == 0 || c[b] == chainage)
        return run.off[b];
    const std::size_t a = b - 1;
    // Inside a wide gap only the edges count: between readings at 100 and 120 m, 104 m
    // interpolates with a share of 0.2, while 110 m is 10 m from both and gives nothing.
    if (std::min(chainage - c[a], c[b] - chainage) > kBaselineReachMetres)
        return std::nullopt;
    const double share = (chainage - c[a]) / (c[b] - c[a]);
    return run.off[a] + share * (static_cast<double>(run.off[b]) - run.off[a]);
}

} // namespace

bool MeetsPolarisation(double shiftVolts, double requiredShiftVolts) {
    return shiftVolts <= requiredShiftVolts + kCriterionToleranceVolts;
}

bool IsProtected(double offVolts, const std::optional<double>& shiftVolts, double criterionVolts,
                 double requiredShiftVolts) {
    return MeetsCriterion(offVolts, criterionVolts) ||
           (shiftVolts && MeetsPolarisation(*shiftVolts, requiredShiftVolts));
}

Baseline::Baseline(std::uint32_t stationSeries, std::vector<BaselineRun> runs)
    : m_stationSeries(stationSeries), m_runs(std::move(runs)) {
    for (std::size_t i = 0; i < m_runs.size(); ++i) {
        const std::vector<double>& c = m_runs[i].chainage;
        if (!c.empty())
            m_reaches.push_back({c.front() - kBaselineReachMetres, c.back() + kBaselineReachMetres, 0, i});
    }
    // Must precede Index: VisitReaching skips the right half of a range by start order. Each reach
    // keeps its run's index because m_runs stays unsorted.
    std::stable_sort(m_reaches.begin(), m_reaches.end(),
                     [](const Reach& a, const Reach& b) { return a.from < b.from; });
    Index(0, m_reaches.size());
}

// Fills `furthest` from the leaves up; the midpoint formula must stay the same as in
// VisitReaching, or lookups would prune wrong subtrees.
double Baseline::Index(std::size_t lo, std::size_t hi) {
    if (lo >= hi)
        return -std::numeric_limits<double>::infinity();
    const std::size_t mid = lo + (hi - lo) / 2;
    Reach& reach = m_reaches[mid];
    reach.furthest = std::max({reach.to, Index(lo, mid), Index(mid + 1, hi)});
    return reach.furthest;
}

std::optional<double> BaselineOffAt(const Baseline& baseline, double chainage) {
    double sum = 0;
    int count = 0;
    baseline.ForEachReaching(chainage, [&](const BaselineRun& run) {
        if (const std::optional<double> off = RunOffAt(run, chainage)) {
            sum += *off;
            ++count;
        }
    });
    // A visited run may still give nothing, in a wide gap between its readings.
    if (count == 0)
        return std::nullopt;
    return sum / count;
}

std::optional<double> PolarisationShift(const Baseline& baseline, double chainage, double offVolts) {
    const std::optional<double> base = BaselineOffAt(baseline, chainage);
    if (!base)
        return std::nullopt;
    return offVolts - *base;
}

const Baseline* FindBaseline(const std::vector<Baseline>& baselines, std::uint32_t stationSeries) {
    // With duplicates the first wins; the pointer refers into the caller's vector.
    for (const Baseline& baseline : baselines)
        if (baseline.StationSeries() == stationSeries)
            return &baseline;
    return nullptr;
}

} // namespace kelsit::survey
