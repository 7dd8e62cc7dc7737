/*
 * Holds the shared parts of an export: checking option texts, choosing stems and suffixes, running
 * the writer for a format and wording titles and notes. ExportRecording goes through ExportRun,
 * which asks ExportStem for a name and comes back here to WriteExport; that calls a writer and
 * turns its result into an outcome. The map writers take their titles and descriptions from here,
 * so a change in the wording shows in both KML and GPX.
 */
#include "export/RecordingExport.h"

#include "base/IsoTime.h"
#include "base/NumberFormat.h"
#include "base/TimeConversions.h"
#include "export/ExportRun.h"
#include "export/ExportText.h"
#include "export/ExportWriters.h"
#include "recording/OutputNames.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace kelsit {
namespace {

// "0000042_001500_20140419_145607.RKM", or with a variant "_2" before ".RKM".
bool IsStoredCopyName(std::string_view name) {
    if (!name.ends_with(kCopySuffix))
        return false;
    name.remove_suffix(kCopySuffix.size());
    // Counts the digit groups closed by an underscore; the last group stays open.
    // 0000042_001500_20140419_145607 ends with groups 3 and digits 6, and a variant _2 makes it 4
    // and 1. A doubled or leading underscore finds digits at 0 and fails.
    int groups = 0;
    std::size_t digits = 0;
    for (const char c : name) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            ++digits;
        } else if (c == '_' && digits > 0) {
            ++groups;
            digits = 0;
        } else {
            return false;
        }
    }
    return digits > 0 && (groups == 3 || groups == 4);
}

} // namespace

std::optional<ExportFormat> ParseExportFormat(std::string_view name) {
    if (name == "kml")
        return ExportFormat::Kml;
    if (name == "gpx")
        return ExportFormat::Gpx;
    if (name == "xlsx")
        return ExportFormat::Xlsx;
    if (name == "csv")
        return ExportFormat::Csv;
    return std::nullopt;
}

std::optional<CsvTimeStyle> ParseCsvTimeStyle(std::string_view name) {
    if (name == "iso")
        return CsvTimeStyle::Iso;
    if (name == "spreadsheet")
        return CsvTimeStyle::Spreadsheet;
    return std::nullopt;
}

std::string CheckCsvDelimiter(char delimiter, bool decimalComma) {
    const auto c = static_cast<unsigned char>(delimiter);
    if (delimiter == '"' || delimiter == '\r' || delimiter == '\n')
        return "the delimiter cannot be a quote or a line end";
    // Tab is the one control character let through. The unsigned copy is needed because isalnum is
    // undefined for negative values.
    if (std::isalnum(c) || delimiter == '.' || delimiter == '-' || delimiter == ':' || delimiter == '+' ||
        delimiter == ' ' || c >= 0x80 || (c < 0x20 && delimiter != '\t'))
        return "the delimiter cannot be a letter, digit, space or a character of numbers and times";
    if (decimalComma && delimiter == ',')
        return "with a decimal comma the delimiter cannot be a comma (use ';')";
    return {};
}

std::string ExportStem(const std::string& sourcePath, const HeaderRecord& header, NameStampZone nameStamps) {
    // The file name alone decides what is a stored copy, so such a file keeps its name even if its
    // header would give another.
    const std::string name = std::filesystem::path(sourcePath).filename().string();
    if (IsStoredCopyName(name))
        return name.substr(0, name.size() - kCopySuffix.size());
    return MakeNameStem("", header, MakeNameStamp(header.fileStartDate, nameStamps));
}

std::vector<std::string> ExportSuffixes(ExportFormat format) {
    switch (format) {
    case ExportFormat::Kml:
        return {".kml"};
    case ExportFormat::Gpx:
        return {".gpx"};
    case ExportFormat::Xlsx:
        return {".xlsx"};
    case ExportFormat::Csv:
        return {"_tidy_header.csv", "_tidy_cycles.csv", "_tidy_waveform.csv", "_tidy_gps.csv"};
    }
    // Reached only by a value outside the enum.
    return {};
}

std::shared_ptr<const std::map<std::string, std::shared_ptr<const survey::RecordingPlan>>>
PlanExports(const std::vector<std::string>& paths, const survey::CheckThresholds& thresholds,
            const survey::ChainageOptions& chainage) {
    auto plans = std::make_shared<std::map<std::string, std::shared_ptr<const survey::RecordingPlan>>>();
    const survey::ChainagePlans planned = survey::PlanChainage(paths, thresholds, chainage);
    // planned runs parallel to paths. The key is the path exactly as given, so Export finds the
    // plan only with the same spelling; a path given twice keeps its last plan.
    for (std::size_t i = 0; i < paths.size(); ++i)
        (*plans)[paths[i]] = planned[i];
    return plans;
}

ExportResult ExportRecording(const std::string& sourcePath, const std::string& destinationPrefix,
                             const ExportOptions& options) {
    return ExportRun(destinationPrefix, options).Export(sourcePath);
}

void WriteExport(const ExportJob& job, ExportResult& result) {
    WriterResult written;
    // The failing call's errno survives the clean-up (close and unlink leave it
    // alone when they succeed), so it gives the reason of a failed write.
    errno = 0;
    switch (job.options.format) {
    case ExportFormat::Kml:
        written = WriteKml(job);
        break;
    case ExportFormat::Gpx:
        written = WriteGpx(job);
        break;
    case ExportFormat::Xlsx:
        written = WriteXlsx(job);
        break;
    case ExportFormat::Csv:
        written = WriteTidyCsv(job);
        break;
    }
    // Taken before the outcome is looked at, so files that a failed writer lists are reported too.
    result.files = std::move(written.files);
    // The writer's own pass is what went into the files.
    if (written.read)
        result.read = *written.read;
    if (!written.ok) {
        result.outcome = ExportOutcome::WriteFailed;
        result.failedFile = std::move(written.failedFile);
        result.systemError = errno;
    } else {
        // Judged by the read just set, so damage met in the writer's pass counts even if the first
        // pass was whole.
        result.outcome = result.read.Whole() ? ExportOutcome::Written : ExportOutcome::WrittenPartly;
    }
}

std::string DamageNote(const RecordingRead& read) {
    if (read.Whole())
        return {};
    return "Source file " + DescribeRead(read) + "; only the records before that point are exported.";
}

// The limits make one unit a ten-millionth of a degree. Widening before abs keeps the lowest
// 32-bit value from overflowing.
bool OnTheMap(const GpsPointRecord& fix) {
    return std::abs(static_cast<std::int64_t>(fix.latitude)) <= 900000000 &&
           std::abs(static_cast<std::int64_t>(fix.longitude)) <= 1800000000;
}

// %07lu pads with zeros, 42 to 0000042, and the casts match %lu whatever the header's integer
// types are.
std::string FixTitle(const HeaderRecord& header, std::uint64_t time) {
    char text[64];
    std::snprintf(text, sizeof text, "%07lu ch %lu m ", static_cast<unsigned long>(header.stationSeries),
                  static_cast<unsigned long>(header.chainage));
    return text + IsoUtc(time);
}

// Rounds to tenths as a whole number, which FormatScaled writes with one decimal: 1513.04 becomes
// 15130 and then 1513.0.
std::string MetresText(double metres) {
    char text[kMaxNumberText];
    return std::string(text, FormatScaled(text, std::llround(metres * 10), 1));
}

// Tests whether a chainage is present, not its value, so a chainage of 0 is still shown.
std::string PointTitle(const HeaderRecord& header, const std::optional<double>& chainage,
                       std::uint64_t time) {
    char series[32];
    std::snprintf(series, sizeof series, "%07lu ", static_cast<unsigned long>(header.stationSeries));
    return series + (chainage ? "ch " + MetresText(*chainage) + " m " : std::string()) + IsoUtc(time);
}

std::string RecordingDescription(const ExportJob& job, const RecordingRead& read) {
    const HeaderRecord& header = *job.summary.header;
    std::string text = "Station series " + std::to_string(header.stationSeries) + ", chainage " +
                       std::to_string(header.chainage) + " m, recording started " +
                       IsoUtc(header.fileStartDate) + ".";
    // The notes go through ExportText because their bytes come from the data file and may not be
    // UTF-8.
    if (const std::string_view notes = header.Notes(); !notes.empty())
        text += " Notes: " + ExportText(notes);
    if (const std::string note = DamageNote(read); !note.empty())
        text += " " + note;
    return text;
}

} // namespace kelsit
