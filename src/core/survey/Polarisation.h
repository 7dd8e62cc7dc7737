#pragma once
// The second protection criterion: polarisation of at least 100 mV. The shift
// at a chainage is the Off potential minus the Off potential a baseline survey
// (depolarised, or taken before the protection was switched on) had at the
// same chainage, interpolated along the baseline. Where the baseline has no
// reading within kBaselineReachMetres there is no shift to judge.

#include <cstdint>
#include <optional>
#include <vector>

namespace kelsit::survey {

constexpr double kPolarisationShiftVolts = -0.100;
constexpr double kBaselineReachMetres = 5.0;

// A shift at or below the required one meets it (-0.100 V meets -0.100 V),
// with the same microvolt allowance as MeetsCriterion.
bool MeetsPolarisation(double shiftVolts, double requiredShiftVolts = kPolarisationShiftVolts);

// One stretch of a baseline survey without a break: Off potentials (volts) at
// ascending chainages (metres).
struct BaselineRun {
    std::vector<double> chainage;
    std::vector<float> off;
};

// A baseline survey of one station series along the line.
struct Baseline {
    std::uint32_t stationSeries = 0;
    std::vector<BaselineRun> runs;
};

// The baseline's Off at chainage: interpolated between the readings around it
// when the nearer is within kBaselineReachMetres, else the nearest reading
// within that reach; the mean where runs overlap; none without a reading in reach.
std::optional<double> BaselineOffAt(const Baseline& baseline, double chainage);

// offVolts minus the baseline's Off at chainage; none where the baseline has none.
std::optional<double> PolarisationShift(const Baseline& baseline, double chainage, double offVolts);

// The baseline of the station series, if one was given.
const Baseline* FindBaseline(const std::vector<Baseline>& baselines, std::uint32_t stationSeries);

} // namespace kelsit::survey
