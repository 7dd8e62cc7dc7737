#pragma once
// A survey as one profile along the pipeline: the recordings of one station
// series in chainage order, each with its span and the potentials along its
// chainage, the stretches no recording covers and those two cover. Every
// recording is read in one streaming pass (and a second reader just ahead of
// it for the fixes); its cycles are folded into bins of chainage (min, max and
// mean), so memory holds the bins and nothing that grows with the file.

#include "recording/DataFileRecords.h"
#include "recording/RecordingReader.h"
#include "survey/ChainagePlan.h"
#include "survey/Finding.h"
#include "survey/Polarisation.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelsit::survey {

// A quantity over the cycles of one bin (volts).
struct ProfileValue {
    float min = 0;
    float max = 0;
    float mean = 0;
};

// The cycles whose chainage fell into one bin.
struct ProfilePoint {
    double chainage = 0; // metres: the mean chainage of the bin's cycles
    std::uint32_t cycles = 0;
    ProfileValue on;                   // On DC
    ProfileValue off;                  // Off DC
    ProfileValue irDrop;               // On minus Off DC
    std::optional<ProfileValue> shift; // Off minus the baseline's Off; only where the baseline covers
};

// Points in ascending chainage with no break between them. A run ends at a
// recording gap (no cycles for longer than the recording-gap limit), where the
// chainage is unknown (before the first or after the last accepted fix) and
// where consecutive cycles lie more than the coverage-gap length apart.
struct ProfileRun {
    std::vector<ProfilePoint> points;
};

// An accepted fix on the map, with its chainage.
struct ProfileFix {
    double latitude = 0; // degrees
    double longitude = 0;
    double chainage = 0; // metres
};

// A stretch of chainage (metres).
struct ProfileStretch {
    double from = 0;
    double to = 0;
};

struct ProfileRecording {
    std::string path;
    std::string fileName; // the last component of path, for labels
    RecordingRead read;
    std::optional<HeaderRecord> header; // none: not even a header could be read
    std::uint32_t stationSeries = 0;
    // The span: chainage of the first and last cycle placed along the line;
    // none when no cycle could be placed (no accepted fix).
    std::optional<double> chainageFrom;
    std::optional<double> chainageTo;
    std::optional<std::uint64_t> firstTime; // logger time of the first and last cycle
    std::optional<std::uint64_t> lastTime;
    std::uint64_t cycles = 0;       // all cycles read
    std::uint64_t placedCycles = 0; // of which had a chainage and are in the runs
    double binMetres = 0;           // the bin width its points were folded with
    std::vector<ProfileRun> runs;
    // Runs of cycles failing the protection rule (see ProfileOptions), as for
    // the below-criterion finding: at least belowRunCycles, merged when fewer
    // than belowMergeCycles meeting cycles apart.
    std::vector<ProfileStretch> failing;
    // The accepted fixes, one a bin at most (thinned like the points), for the map.
    std::vector<ProfileFix> track;

    // Read far enough to draw: a header, and no failure of the system's reads.
    bool Readable() const { return header && read.outcome != ReadOutcome::ReadError; }
};

struct SurveyProfile {
    std::uint32_t stationSeries = 0;
    std::vector<ProfileRecording> recordings; // by chainage of their span's start; unplaced ones last
    std::vector<ProfileStretch> gaps;         // not covered, longer than thresholds.coverageGapMetres
    std::vector<ProfileStretch> overlaps;     // covered twice, longer than thresholds.overlapMetres
    std::optional<double> chainageFrom;       // over all the recordings' spans
    std::optional<double> chainageTo;
    bool withBaseline = false; // the points carry a shift where the baseline covers
};

struct ProfileOptions {
    CheckThresholds thresholds; // criterion, gap limits, run lengths
    double binMetres = 1.0;     // cycles within one bin of chainage become one point
    // A recording with more points than this has its bins widened (doubled
    // until it fits), so plots and reports stay light.
    std::size_t maxPointsPerRecording = 8192;
    // Baselines by station series; a series without one has no shift. With a
    // baseline, a cycle fails where it meets neither the criterion nor the
    // polarisation shift (where the baseline has no reading, the criterion alone).
    const std::vector<Baseline>* baselines = nullptr;
    ChainageOptions chainage; // how the recordings are placed along the line
    unsigned threads = 0;     // 0: one per processor
    ReadOptions read;     // stop flag and progress, polled while reading each file
};

struct ProfileResult {
    std::vector<SurveyProfile> surveys;       // by station series, ascending
    std::vector<ProfileRecording> unreadable; // could not be read far enough to draw
};

// One recording's profile; without a plan it is placed alone.
ProfileRecording ProfileOneRecording(const std::string& path, const ProfileOptions& options,
                                     std::shared_ptr<const RecordingPlan> plan = nullptr);

// Groups profiled recordings into surveys by station series, orders them by
// chainage and finds the gaps and overlaps between them.
ProfileResult AssembleProfiles(std::vector<ProfileRecording> recordings, const ProfileOptions& options);

// Profiles the recordings at paths on options.threads threads and assembles them.
ProfileResult BuildSurveyProfiles(const std::vector<std::string>& paths, const ProfileOptions& options);

// A baseline from a survey's profile: each run's bin means of Off.
Baseline BaselineFromProfile(const SurveyProfile& profile);

// The baselines of the recording files at paths (a folder's files listed by
// the caller), one per station series; options.baselines is not used.
std::vector<Baseline> LoadBaselines(const std::vector<std::string>& paths, const ProfileOptions& options);

} // namespace kelsit::survey
