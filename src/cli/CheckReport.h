#pragma once
// How kelsit-cli check shows its judgement: lines for a person, or one JSON
// document for a script.

#include "survey/SurveyCheck.h"

#include <optional>
#include <string>

namespace kelsit::cli {

// The rules the survey was judged by (volts).
struct CheckRules {
    double criterion = -0.85;
    std::optional<double> polarisationShift; // only when a baseline was given
};

// Findings, then a summary per recording and per survey, then the verdict.
std::string CheckText(const survey::CheckResult& result, const CheckRules& rules);

std::string CheckJson(const survey::CheckResult& result, const CheckRules& rules);

} // namespace kelsit::cli
