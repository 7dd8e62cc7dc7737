#pragma once
// Exports of one data file for tools beyond the CSV outputs: a workbook
// (XLSX), tidy CSV tables, a KML map and a GPX track. They are written next to
// nothing else, under names of their own, each complete or not at all; a
// damaged file exports the records before the damage and says so.

#include "base/TimeConversions.h"
#include "recording/DataFileRecords.h"
#include "recording/RecordingReader.h"
#include "survey/ChainagePlan.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelsit {

enum class ExportFormat { Kml, Gpx, Xlsx, Csv };

// "kml", "gpx", "xlsx", "csv".
std::optional<ExportFormat> ParseExportFormat(std::string_view name);

constexpr double kDefaultCriterion = -0.85; // volts

// How tidy CSV writes a time, always UTC: ISO 8601 ("2014-04-19T14:56:07.890Z"),
// which scripts read and spreadsheets keep as text, or the form spreadsheets
// take for a date and time in every locale ("2014-04-19 14:56:07.890").
enum class CsvTimeStyle { Iso, Spreadsheet };

// "iso", "spreadsheet".
std::optional<CsvTimeStyle> ParseCsvTimeStyle(std::string_view name);

struct ExportOptions {
    ExportFormat format = ExportFormat::Csv;
    // Map styles: an Off potential more negative than this meets the criterion.
    double criterion = kDefaultCriterion;
    // Tidy CSV: the field separator and the decimal sign.
    char delimiter = ',';
    bool decimalComma = false;
    CsvTimeStyle csvTimes = CsvTimeStyle::Iso;
    // The zone of the date and time in the names of files that are not stored copies.
    NameStampZone nameStamps = NameStampZone::Local;
    // Where each recording lies along the line, by source path, as planned for
    // all that are exported together; one not among them is planned alone.
    std::shared_ptr<const std::map<std::string, std::shared_ptr<const survey::RecordingPlan>>> plans;
};

// The plans of the recordings at paths, planned together, for ExportOptions::plans.
std::shared_ptr<const std::map<std::string, std::shared_ptr<const survey::RecordingPlan>>>
PlanExports(const std::vector<std::string>& paths, const survey::CheckThresholds& thresholds,
            const survey::ChainageOptions& chainage);

// Why a delimiter cannot be used (empty when it can): it must not be a
// character that numbers, times or quoting use.
std::string CheckCsvDelimiter(char delimiter, bool decimalComma);

enum class ExportOutcome {
    Written,          // the whole recording
    WrittenPartly,    // the records before the damage (see read)
    SourceUnreadable, // no header could be read: nothing written
    WriteFailed,      // a write, flush or rename failed: see failedFile
};

struct ExportResult {
    ExportOutcome outcome = ExportOutcome::SourceUnreadable;
    RecordingRead read;             // how far the source was read
    std::vector<std::string> files; // the files put in place
    std::string failedFile;         // the file that could not be written
    std::string stem;               // the stem of the files' names (no folder)
    // The stem an earlier recording of the same run took, so that this one is
    // named with a variant of it (ExportRun); empty when it has its own.
    std::string takenStem;
    int systemError = 0; // the system's reason for WriteFailed (errno), 0 when unknown
};

// The names' stem: a stored copy's own name without ".RKM", else the stem
// the converter would give the file's copy.
std::string ExportStem(const std::string& sourcePath, const HeaderRecord& header, NameStampZone nameStamps);

// Exports the recording at sourcePath into destinationPrefix, a folder path
// ending in "/", as a run of one (ExportRun). The source is only read.
ExportResult ExportRecording(const std::string& sourcePath, const std::string& destinationPrefix,
                             const ExportOptions& options);

// The suffixes of each format's files after the stem.
std::vector<std::string> ExportSuffixes(ExportFormat format);

} // namespace kelsit
