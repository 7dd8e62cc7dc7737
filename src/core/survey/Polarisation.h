#pragma once
// The second protection criterion: polarisation of at least 100 mV. The shift
// at a chainage is the Off potential minus the Off potential a baseline survey
// (depolarised, or taken before the protection was switched on) had at the
// same chainage, interpolated along the baseline. Where the baseline has no
// reading within kBaselineReachMetres there is no shift to judge.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kelsit::survey {

constexpr double kPolarisationShiftVolts = -0.100;
constexpr double kBaselineReachMetres = 5.0;

// A shift at or below the required one meets it (-0.100 V meets -0.100 V),
// with the same microvolt allowance as MeetsCriterion.
bool MeetsPolarisation(double shiftVolts, double requiredShiftVolts = kPolarisationShiftVolts);

// Whether a place is protected, as the verdict against a baseline counts it:
// its Off meets the criterion, or its shift meets the polarisation rule; with
// no shift (the baseline has no reading there) the criterion alone decides.
bool IsProtected(double offVolts, const std::optional<double>& shiftVolts, double criterionVolts,
                 double requiredShiftVolts = kPolarisationShiftVolts);

// One stretch of a baseline survey without a break: Off potentials (volts) at
// ascending chainages (metres).
struct BaselineRun {
    std::vector<double> chainage;
    std::vector<float> off;
};

// A baseline survey of one station series along the line. Its runs are
// looked up by chainage (each cycle of a check asks for one): the stretches
// they reach are kept in order of their start as a search tree, so a lookup
// takes the logarithm of the number of runs, not the number.
class Baseline {
  public:
    Baseline() = default;
    Baseline(std::uint32_t stationSeries, std::vector<BaselineRun> runs);

    std::uint32_t StationSeries() const { return m_stationSeries; }
    const std::vector<BaselineRun>& Runs() const { return m_runs; }

    // Calls visit(run) for each run whose reach (its first chainage less
    // kBaselineReachMetres to its last plus that) holds chainage, in order of the reach's start.
    template <typename Visit> void ForEachReaching(double chainage, Visit&& visit) const {
        VisitReaching(chainage, 0, m_reaches.size(), visit);
    }

  private:
    struct Reach {
        double from = 0;
        double to = 0;
        double furthest = 0; // the furthest `to` in the subtree this reach is the root of
        std::size_t run = 0;
    };
    // The reaches [lo, hi) form a subtree whose root is the middle one.
    double Index(std::size_t lo, std::size_t hi);
    template <typename Visit>
    void VisitReaching(double chainage, std::size_t lo, std::size_t hi, Visit& visit) const {
        if (lo >= hi)
            return;
        const std::size_t mid = lo + (hi - lo) / 2;
        const Reach& reach = m_reaches[mid];
        if (!(reach.furthest >= chainage))
            return;
        VisitReaching(chainage, lo, mid, visit);
        if (!(reach.from <= chainage))
            return; // the reaches after it start later still
        if (chainage <= reach.to)
            visit(m_runs[reach.run]);
        VisitReaching(chainage, mid + 1, hi, visit);
    }

    std::uint32_t m_stationSeries = 0;
    std::vector<BaselineRun> m_runs;
    std::vector<Reach> m_reaches;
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
