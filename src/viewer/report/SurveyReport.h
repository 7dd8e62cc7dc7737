#pragma once
// Writes the PDF survey report of recordings: judges them as kelsit-cli check
// does (a file that cannot be opened or read, or a folder that cannot be
// listed, leaves no report; a file without a recording in it is named in the
// report and on its own line), plans the pages, makes each survey's drawings, then paints the pages
// into a temporary file beside the report, which is flushed and renamed over
// it only when complete. The preparation runs on any thread; the painting
// uses the viewer's plot and map widgets and so runs on the thread of the
// application object.

#include "export/ExportFile.h"
#include "report/ReportContent.h"
#include "report/ReportFigures.h"
#include "report/ReportPages.h"
#include "survey/Finding.h"

#include <memory>
#include <string>
#include <vector>

namespace kelsit::viewer {

struct ReportRequest {
    std::vector<std::string> paths;     // recordings, and folders searched for them
    std::vector<std::string> baselines; // the baseline survey's recordings and folders, if any
    survey::CheckThresholds thresholds;
    std::string output; // the report's path
    survey::ChainageOptions chainage; // how the recordings are placed along the line
};

struct ReportOutcome {
    bool written = false;
    std::vector<std::string> problems; // one line each, naming the file
    // Recordings that hold no recording to judge (an empty file, a header cut
    // short), one line each: the report names them and is written all the same.
    std::vector<std::string> notJudged;
};

// All but the painting. Nothing to paint when outcome has problems.
struct PreparedReport {
    ReportOutcome outcome;
    double criterion = 0;
    ExportFile file; // created: the destination takes a file
    ReportContent content;
    std::vector<ReportPage> pages;
    std::vector<SurveyFigures> figures; // one per survey of content
};

std::unique_ptr<PreparedReport> PrepareSurveyReport(const ReportRequest& request);

// Paints the prepared report and puts it in place.
ReportOutcome FinishSurveyReport(PreparedReport& prepared);

// Both, one after the other.
ReportOutcome WriteSurveyReport(const ReportRequest& request);

} // namespace kelsit::viewer
