#pragma once
// The texts that sum up a run of the viewer: an export of the selected
// recordings, and an extraction while it runs and once it has ended. Plain
// functions of the core's results, so they are checked without a window.

#include "export/RecordingExport.h"
#include "jobs/SelectionExtraction.h"

#include <QString>

#include <utility>
#include <vector>

namespace kelsit::viewer {

// What the user is told at the end of a run.
struct RunReport {
    QString status;    // the status line: one line
    QString message;   // the message box
    bool warn = false; // something went wrong: a warning, not a plain notice
};

// The exported recordings (path, result) written into folder.
using ExportResults = std::vector<std::pair<QString, ExportResult>>;
RunReport ExportReport(const QString& folder, const ExportResults& results);

// The extraction's results, one per chosen file.
RunReport ExtractionReport(const std::vector<SelectionFileResult>& results);

// The progress bar's position, 0 ... 1000: the file in work counts as far as
// its copy has come, so a large file moves the bar too.
int ExtractionPermille(const SelectionProgress& progress);
// "Extracting file 2 of 3 (1.2 MB of 4.0 MB): /media/RKM1/DATA/3.RKM"
QString ExtractionProgressText(const SelectionProgress& progress);

} // namespace kelsit::viewer
