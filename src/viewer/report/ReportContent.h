#pragma once
// What a survey report says, as plain text: the first page's facts (station
// series, chainage, dates, notes), the criterion and every threshold the
// judgement used, the verdict, the summary table and each survey's table of
// findings. Numbers are formatted by core, the same in every locale; the
// pages only lay this out.

#include "survey/SurveyCheck.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelsit::viewer {

struct ReportTable {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    std::vector<bool> strong; // per row: a survey's total, or a finding that fails
};

struct ReportFact {
    std::string name; // "Station series"; empty on a long list's further lines
    std::string value;
};

// A stretch of chainage (metres).
struct ChainageStretch {
    double from = 0;
    double to = 0;
};

struct ReportSurvey {
    std::uint32_t stationSeries = 0;
    std::string title; // "Station series 0000042"
    // What its recordings cover, in order: overlapping spans are one stretch.
    std::vector<ChainageStretch> covered;
    std::vector<std::size_t> recordings; // indices into the checked recordings, in chainage order
    ReportTable findings;
};

struct ReportContent {
    std::string title;
    std::string documentTitle; // the PDF's: the series and dates
    std::string subject;       // the PDF's
    bool againstBaseline = false;
    std::vector<ReportFact> facts;
    std::vector<std::string> thresholds; // one line each, the criterion first
    std::string verdict;
    ReportTable summary; // per survey its total row, then one row per recording
    std::vector<ReportSurvey> surveys;
};

// "0000042", as the stored copies' names and kelsit-cli check write a series.
std::string SeriesText(std::uint32_t series);
// "2014-04-19 14:56:07" (UTC) of a logger time.
std::string ReportTime(std::uint64_t loggerTime);
// "1500.0-2300.0"; "?" for an end that is not known.
std::string ChainageRange(const std::optional<double>& from, const std::optional<double>& to);
// The thresholds' lines: "Criterion: Off at or below -0.850 V", ...
std::vector<std::string> ThresholdLines(const survey::CheckThresholds& thresholds);

// result: the recordings not judged are named among the facts.
// baselines: the names of the baseline files, if any.
// chainage: how the recordings were placed along the line, named on the first page.
ReportContent MakeReportContent(const survey::CheckResult& result, const survey::CheckThresholds& thresholds,
                                const std::vector<std::string>& baselines = {},
                                const survey::ChainageOptions& chainage = {});

} // namespace kelsit::viewer
