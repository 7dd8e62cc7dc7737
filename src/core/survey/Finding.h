#pragma once
// What judging a survey on site finds: each finding a kind, the moments and
// chainages where it begins and ends, and a short detail. The thresholds have
// defaults suited to a walked survey with a one-second interrupter.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelsit::survey {

enum class FindingKind {
    RecordingGap,
    GpsGap,
    RejectedFix,
    StandingStill,
    BelowCriterion,
    NoInterruption,
    Spike,
    Damaged,
    CoverageGap,
    Overlap,
    BelowPolarisation, // Off less than 100 mV below the baseline's (only with a baseline)
    Unprotected,       // neither the criterion nor the shift met (only with a baseline)
    Travelling,        // faster than a walk: readings not judged, nothing covered
    OffRoute,          // farther from the pipeline's route than allowed: likewise
    StationMismatch,   // the walk between two test posts disagrees with their stationing
    NoContact,         // On and Off alike and near zero: the reference cell off the soil or a lead open
    AcHazard,          // AC high enough to be a touch hazard for the crew
    Overprotection,    // Off so negative that the coating may disbond
};

// Which rule says a place is protected: the criterion alone, or, against a
// baseline, the criterion or the polarisation shift, whichever is met.
enum class ProtectionRule {
    Criterion,
    CriterionOrShift,
};

// value with the given decimals, the same in every locale ("-0.850").
std::string DecimalText(double value, int decimals);

constexpr std::size_t kFindingKinds = static_cast<std::size_t>(FindingKind::Overprotection) + 1;

// "recording-gap", "gps-gap", ...
std::string_view KindName(FindingKind kind);

// Many findings of the kind: "recording gaps", "rejected fixes", ...
std::string_view KindPlural(FindingKind kind);

// Findings that make a survey fail; the others are warnings. Under
// CriterionOrShift a place missing one rule may meet the other: then only
// unprotected fails, and below-criterion and below-polarisation are warnings.
bool Fails(FindingKind kind, ProtectionRule rule = ProtectionRule::Criterion);

struct Finding {
    FindingKind kind = FindingKind::RecordingGap;
    std::uint64_t from = 0; // logger time
    std::uint64_t to = 0;
    std::optional<double> fromChainage; // metres; unknown without accepted fixes around
    std::optional<double> toChainage;
    std::string detail;
    // Findings of its kind beyond the first ones of a recording that this one
    // stands for (see FindingFlood.h); 0 for a finding of its own.
    std::uint64_t grouped = 0;

    // How many findings it counts as.
    std::uint64_t Count() const { return grouped == 0 ? 1 : grouped; }
};

struct CheckThresholds {
    double criterion = -0.85;           // volts
    double polarisationShift = -0.100;  // volts: Off minus the baseline's Off at or below this
    double gapCycles = 3;               // recording gap: more than this many cycle durations ...
    double gapMinSeconds = 10;          // ... and more than this
    double gpsGapSeconds = 60;          // no accepted fix while cycles go on
    double stillMetres = 3;             // accepted fixes within this ...
    double stillSeconds = 60;           // ... for at least this long
    double travelMetresPerSecond = 3;   // travelling: faster than this ...
    double travelSeconds = 20;          // ... for longer than this
    std::uint64_t belowRunCycles = 3;   // consecutive cycles missing the criterion
    std::uint64_t belowMergeCycles = 3; // runs fewer meeting cycles apart are one
    std::uint64_t deadCycles = 10;      // consecutive cycles with On and Off ...
    double deadVolts = 0.010;           // ... closer than this
    double spikeVolts = 0.1;            // Off off both neighbours by more than this ...
    double spikeAgreeVolts = 0.02;      // ... while they agree within this
    double coverageGapMetres = 5;       // between one recording's end and the next's start
    double overlapMetres = 5;           // of chainage two recordings both cover
    double noContactMinVolts = -0.300;  // no contact: On and Off alike, both from this ...
    double noContactMaxVolts = 0.100;   // ... to this
    double acHazardVolts = 15;          // On or Off AC at or above this
    double overprotectionVolts = -1.200; // Off below this for belowRunCycles cycles
};

} // namespace kelsit::survey
