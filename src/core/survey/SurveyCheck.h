#pragma once
// A survey is the recordings of one station series, put in order of chainage.
// Beyond each recording's own findings it can have stretches that no
// recording covers and stretches that two cover, and one verdict for all.

#include "survey/Finding.h"
#include "survey/RecordingCheck.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelsit::survey {

struct SurveyCheck {
    std::uint32_t stationSeries = 0;
    std::optional<double> chainageFrom; // metres
    std::optional<double> chainageTo;
    double coveredMetres = 0;            // the chainage covered by any recording, overlaps once
    double meetsMetres = 0;              // the recordings' own, at most the covered length
    bool withBaseline = false;           // a baseline of this station series was given
    double meetsPolarisationMetres = 0;  // as meetsMetres, for the polarisation shift ...
    double protectedMetres = 0;          // ... and for either rule
    std::vector<std::size_t> recordings; // indices into the checked recordings, in chainage order
    std::vector<Finding> findings;
};

struct CheckResult {
    std::vector<RecordingCheck> recordings; // in the order given
    std::vector<SurveyCheck> surveys;       // by station series
    bool unreadable = false;                // a file could not be judged
    bool pass = true;                       // no finding that fails (survey/Verdict.h says more)
    // Folders searched for the recordings that could not be read, whole or in
    // part: for the caller that searched them to fill in.
    std::vector<std::string> unreadableFolders;
};

// Judges the recordings at paths on up to threads threads (0: one per processor),
// against the baseline of each station series when baselines are given, each
// placed along the line by a plan made for them all (ChainagePlan.h).
CheckResult CheckSurvey(const std::vector<std::string>& paths, const CheckThresholds& thresholds,
                        unsigned threads = 0, const std::vector<Baseline>* baselines = nullptr,
                        const ChainageOptions& chainage = {});

// Groups already judged recordings into surveys and gives the verdict.
void JudgeSurveys(CheckResult& result, const CheckThresholds& thresholds);

} // namespace kelsit::survey
