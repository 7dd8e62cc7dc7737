#pragma once
// How kelsit-cli check shows its judgement: lines for a person, or one JSON
// document for a script.

#include "survey/SurveyCheck.h"

#include <string>

namespace kelsit::cli {

// Findings, then a summary per recording and per survey, then the verdict.
std::string CheckText(const survey::CheckResult& result, double criterion);

std::string CheckJson(const survey::CheckResult& result, double criterion);

} // namespace kelsit::cli
