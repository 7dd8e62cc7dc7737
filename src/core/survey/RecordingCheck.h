#pragma once
// Judges one recording in one streaming pass: its findings, the length along
// the line it covers and how much of that meets the criterion (and, against a
// baseline, the polarisation shift), and its Off potentials. Memory holds at
// most the first kMostFindingsOfAKind findings of each kind, one finding that
// stands for the rest of each (FindingFlood.h), and nothing that grows with
// the file.

#include "recording/DataFileRecords.h"
#include "recording/RecordingReader.h"
#include "survey/ChainagePlan.h"
#include "survey/Finding.h"
#include "survey/Polarisation.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelsit::survey {

struct RecordingCheck {
    std::string path;
    RecordingRead read;
    std::optional<HeaderRecord> header; // none: the file could not be judged at all
    std::uint64_t cycles = 0;
    // Chainage of the first and the last accepted fix; none without any.
    std::optional<double> chainageFrom;
    std::optional<double> chainageTo;
    double coveredMetres = 0;          // chainage passed on the judged ways between accepted fixes
    std::vector<ChainageSpan> covered; // the stretches it covers, in order
    Direction direction = Direction::Ascending;
    DirectionBasis directionBasis = DirectionBasis::Default;
    ChainageBasis chainageBasis = ChainageBasis::Measure;
    std::vector<std::string> postsPassed; // the test posts it passed, by name
    double meetsMetres = 0;       // of which the cycles' Off met the criterion
    // With a baseline of its station series: the length where the polarisation
    // shift met its rule, and where either rule did (else the criterion's length).
    bool withBaseline = false;
    double meetsPolarisationMetres = 0;
    double protectedMetres = 0;
    std::optional<double> minOff; // volts
    std::optional<double> meanOff;
    std::optional<double> maxOff;
    std::optional<double> meanIrDrop; // On minus Off DC
    // Earliest and latest time of a cycle or fix.
    std::optional<std::uint64_t> firstTime;
    std::optional<std::uint64_t> lastTime;
    std::vector<Finding> findings;

    // Read far enough to judge: a header, and no failure of the system's reads.
    bool Judged() const { return header && read.outcome != ReadOutcome::ReadError; }
    ProtectionRule Rule() const {
        return withBaseline ? ProtectionRule::CriterionOrShift : ProtectionRule::Criterion;
    }
};

// Consecutive cycles further apart than this (ms) are a recording gap.
std::uint64_t RecordingGapLimit(const HeaderRecord& header, const CheckThresholds& thresholds);

// Whether a cycle at time, after one at previous, ends a recording gap. Apart,
// not previous plus the limit: that sum wraps near the end of the 64-bit clock.
inline bool IsRecordingGap(std::uint64_t previous, std::uint64_t time, std::uint64_t limit) {
    return time > previous && time - previous > limit;
}

// With baselines, the one of the recording's station series (if any) gives
// each cycle its polarisation shift. Without a plan the recording is planned alone.
RecordingCheck CheckRecording(const std::string& path, const CheckThresholds& thresholds,
                              const ReadOptions& options = {},
                              const std::vector<Baseline>* baselines = nullptr,
                              std::shared_ptr<const RecordingPlan> plan = nullptr);

} // namespace kelsit::survey
