#pragma once
// The options of the kelsit-viewer program.

#include "survey/ChainageOptionWords.h"
#include "survey/Finding.h"

#include <string>
#include <vector>

namespace kelsit::viewer {

struct ViewerCommandLine {
    bool help = false;
    bool version = false;
    std::string loggerRoot;         // empty: locate the logger among the removable drives
    std::vector<std::string> paths; // files and folders to open
    std::string plotFile;           // --plot: render this recording's plot and exit
    std::string plotOutput;         // --to: the picture or the report
    bool report = false;            // --report: write the PDF survey report of paths and exit
    survey::CheckThresholds thresholds; // --criterion V and the other threshold options, for the report
    bool thresholdGiven = false;
    std::vector<std::string> baselines; // --baseline FILE|FOLDER, for the report
    survey::ChainageWords chainage;     // --direction, --stations, --route ..., for the report
    bool chainageGiven = false;
    int width = 1200;               // --width, pixels (points for SVG and PDF)
    int height = 600;               // --height
    std::string error;              // not empty when the arguments cannot be used
};

// args: the arguments after the program name.
ViewerCommandLine ParseViewerCommandLine(const std::vector<std::string>& args);

std::string ViewerUsageText();

} // namespace kelsit::viewer
