#pragma once
// Writes the PDF survey report of recordings: judges them as kelsit-cli check
// does, plans the pages and paints them into a temporary file beside the
// report, which is flushed and renamed over it only when complete. Paints
// with the viewer's widgets: call it on the thread of the application object.

#include "survey/Finding.h"

#include <string>
#include <vector>

namespace kelsit::viewer {

struct ReportRequest {
    std::vector<std::string> paths;     // recordings, and folders searched for them
    std::vector<std::string> baselines; // the baseline survey's recordings and folders, if any
    survey::CheckThresholds thresholds;
    std::string output; // the report's path
};

struct ReportOutcome {
    bool written = false;
    std::vector<std::string> problems; // one line each, naming the file
};

ReportOutcome WriteSurveyReport(const ReportRequest& request);

} // namespace kelsit::viewer
