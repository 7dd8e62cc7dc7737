// kelsit-cli export: a recording as a workbook, tidy CSV tables, a KML map or a
// GPX track, for spreadsheets, scripts and mapping tools.

#include "ChainageOption.h"
#include "Commands.h"
#include "Diagnostics.h"
#include "LoggerRootOption.h"
#include "OptionParser.h"
#include "StandardOutput.h"
#include "export/ExportRun.h"
#include "export/RecordingExport.h"
#include "survey/ThresholdRanges.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace kelsit::cli {
namespace {

// Accepts the two characters backslash and t, or the word tab, because a real tab is awkward to
// type in a shell. Otherwise exactly one byte is needed, so a character that UTF-8 encodes in
// several bytes is refused.
std::optional<char> ParseDelimiter(const std::string& text) {
    if (text == "\\t" || text == "tab")
        return '\t';
    if (text.size() != 1)
        return std::nullopt;
    return text[0];
}

// Reports one file's export; false when it was not written whole.
bool Report(const std::string& file, const ExportResult& result) {
    for (const std::string& written : result.files)
        std::printf("%s\n", written.c_str());
    // Standard output is flushed before anything goes to standard error, so the file names come
    // out ahead of the messages about them when both streams share a terminal or log.
    FlushStandardOutput();
    if (const std::string note = VariantNote(result); !note.empty())
        PrintDiagnostic(file + ": " + note);
    // Only Written counts as success; a partly written export has its files listed above and still
    // fails the command.
    switch (result.outcome) {
    case ExportOutcome::Written:
        return true;
    case ExportOutcome::WrittenPartly:
        PrintDiagnostic(file + ": " + DescribeRead(result.read) + "; exported the records before it");
        return false;
    case ExportOutcome::SourceUnreadable:
        PrintDiagnostic(file + ": " + DescribeRead(result.read) + "; nothing exported");
        return false;
    case ExportOutcome::WriteFailed:
        // A systemError of 0 carries no errno text, so a general reason stands in for it.
        PrintDiagnostic("cannot write '" + result.failedFile + "': " +
                        (result.systemError != 0 ? std::string(std::strerror(result.systemError))
                                                 : std::string("the disk is full or not writable")) +
                        "; nothing of it was kept");
        return false;
    }
    // Reached only by a value outside the four cases, which counts as not written whole.
    return false;
}

} // namespace

int RunExport(const Arguments& arguments) {
    ExportOptions options;
    // These words are collected as typed and checked after Parse, so a usage error ends the
    // command before a file is exported.
    std::string format;
    std::string delimiter;
    std::string timeStyle;
    std::string destination;
    bool decimalComma = false;
    bool utc = false;
    std::optional<std::string> loggerRoot;
    OptionParser parser("export",
                        "--format kml|gpx|xlsx|csv [--criterion VOLTS] [--delimiter C] [--decimal-comma] "
                        "[--time-style iso|spreadsheet] [--utc] [--logger-root DIR] [CHAINAGE OPTION]... "
                        "--to DIR FILE...",
                        "Exports each data file or stored copy FILE into DIR, named after the stored\n"
                        "copy's name stem: STEM.xlsx (sheets Header, Cycles, Waveform, GPS), the tidy\n"
                        "tables STEM_tidy_header.csv, _tidy_cycles.csv, _tidy_waveform.csv and\n"
                        "_tidy_gps.csv, STEM.kml or STEM.gpx. FILE is only read; the converter's\n"
                        "CSV files are never touched.");
    parser.Value("--format", "FORMAT", format, "kml, gpx, xlsx or csv")
        .Value("--to", "DIR", destination, "destination folder (must exist); not on the logger's drive")
        .Decimal(
            "--criterion", "VOLTS", [&options](double volts) { options.criterion = volts; },
            survey::kCriterionRange, "KML: Off at or below this meets it (default -0.85)")
        .Value("--delimiter", "C", delimiter, "CSV: field separator, one character or 'tab' (default ',')")
        .Flag("--decimal-comma", decimalComma, "CSV: decimal comma, for a comma locale (delimiter ';')")
        .Value("--time-style", "STYLE", timeStyle,
               "CSV: times (UTC) as iso (default) or spreadsheet (see below)")
        .Flag("--utc", utc, "names of files that are not stored copies: date and time in UTC");
    AddLoggerRootOption(parser, loggerRoot);
    survey::ChainageWords chainageWords;
    AddChainageOptions(parser, chainageWords);
    parser.Notes("CSV times are ISO 8601, 2014-04-19T14:56:07.890Z, which spreadsheets keep as\n"
                 "text; --time-style spreadsheet writes 2014-04-19 14:56:07.890 instead, which\n"
                 "they read as a date and time in any locale (UTC, as the column titles say).\n"
                 "A damaged FILE exports the records before the damage and says so.\n"
                 "A FILE whose stem an earlier, different FILE of the same command took is\n"
                 "exported as STEM_2, STEM_3, ..., with a line saying so.\n"
                 "Exit status: 0 all exported whole, 1 a file damaged, unreadable or not\n"
                 "written (or DIR is on the logger's drive: then nothing is written), 2 usage error.");
    std::vector<std::string> files;
    if (auto status = parser.Parse(arguments, files))
        return *status;

    // A missing --format reaches here as an empty string, which the message below tells apart from
    // an unknown name.
    const std::optional<ExportFormat> parsedFormat = ParseExportFormat(format);
    if (!parsedFormat)
        return parser.UsageError(format.empty() ? "no format: give --format kml, gpx, xlsx or csv"
                                                : "unknown format '" + format + "'");
    options.format = *parsedFormat;
    options.decimalComma = decimalComma;
    // The default separator follows the decimal sign: with a decimal comma, 1,5 would split in two
    // at a comma separator. An explicit --delimiter overrides it below, so --decimal-comma with
    // --delimiter tab gives a tab.
    options.delimiter = decimalComma ? ';' : ',';
    if (!delimiter.empty()) {
        const std::optional<char> c = ParseDelimiter(delimiter);
        if (!c)
            return parser.UsageError("--delimiter needs one character");
        options.delimiter = *c;
    }
    // Checked on the final pair, whether the separator was typed or defaulted, and for the other
    // formats too.
    if (const std::string problem = CheckCsvDelimiter(options.delimiter, decimalComma); !problem.empty())
        return parser.UsageError(problem);
    if (!timeStyle.empty()) {
        const std::optional<CsvTimeStyle> style = ParseCsvTimeStyle(timeStyle);
        if (!style)
            return parser.UsageError("--time-style is iso or spreadsheet, not '" + timeStyle + "'");
        options.csvTimes = *style;
    }
    if (destination.empty())
        return parser.UsageError("no destination folder: give --to DIR");
    if (files.empty())
        return parser.UsageError("no data file given");
    if (!LoggerRootIsUsable(parser, loggerRoot))
        return kExitUsage;
    survey::ChainageOptions chainage;
    if (const auto status = ReadChainageOptions(parser, chainageWords, chainage))
        return *status;
    // Comes before the folder check and the exports, so a destination on the logger ends the
    // command with nothing written.
    if (DestinationIsOnLogger(loggerRoot, destination))
        return kExitFailed;
    std::error_code error;
    // With an error_code this call does not throw; a missing folder and a failed lookup both come
    // back as false and are reported the same way.
    if (!std::filesystem::is_directory(destination, error)) {
        PrintFileDiagnostic("not a folder", destination, 0);
        return kExitFailed;
    }
    // The destination is not empty here, so back() is valid. The run gets a folder ending in a
    // slash: out becomes out/, and out/ stays as it is.
    if (destination.back() != '/')
        destination += '/';
    options.nameStamps = utc ? NameStampZone::Utc : NameStampZone::Local;

    // The files given are placed along the line together, as check places them.
    options.plans = PlanExports(files, {}, chainage);
    int status = kExitOk;
    // Built once the options are complete, plans included, and shared by the files in the order
    // given.
    ExportRun run(destination, options);
    for (const std::string& file : files) {
        // The XLSX library prints its own "[ERROR]" lines; they come out as ours.
        CapturedStandardError libraryMessages;
        const ExportResult result = run.Export(file);
        // Release comes before Report, whose own diagnostics would otherwise be caught too and
        // printed with the kelsit-cli prefix twice.
        libraryMessages.Release();
        // A failed file sets the exit status and the loop goes on; a later success does not reset
        // it.
        if (!Report(file, result))
            status = kExitFailed;
    }
    return status;
}

} // namespace kelsit::cli
