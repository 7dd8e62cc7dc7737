// kelsit-cli calibrate: the calibration tool's request file, from a script.

#include "Commands.h"
#include "Diagnostics.h"
#include "LoggerRootOption.h"
#include "OptionParser.h"
#include "base/NumberReading.h"
#include "base/UserTexts.h"
#include "io/SmallFileWrite.h"
#include "logger/CalibrationFile.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace kelsit::cli {
namespace {

constexpr std::int32_t kMaxSourceMillivolts = 250000;

// The meter range a RANGE word names: 0 for 6 V up to 3 for 150 V.
std::optional<int> ParseRange(const std::string& volts) {
    // The position in the table is the range number, so the order must stay. The word has to match
    // exactly: "20" gives 1, while "20.0" or "20V" gives nothing.
    const char* const kRanges[] = {"6", "20", "60", "150"};
    for (int range = 0; range < 4; ++range) {
        if (volts == kRanges[range])
            return range;
    }
    return std::nullopt;
}

// Reads the voltage as a 64-bit number and checks the limit before narrowing, so a huge value is
// refused rather than wrapped into range. 250000 passes, 250001 does not.
std::optional<std::int32_t> ParseMillivolts(const std::string& text) {
    const std::optional<std::uint64_t> value = ReadWholeNumber(text);
    if (!value || *value > kMaxSourceMillivolts)
        return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

// What the parser fills in. ac and dc are optional so that an option given with a bad word still
// counts as chosen; the voltage stays text, so the default and a typed value take the same path
// through ParseMillivolts.
struct CalibrateOptions {
    bool allRanges = false;
    bool withAc = false;
    std::optional<std::string> ac;
    std::optional<std::string> dc;
    std::string sourceMillivolts = "4000";
    std::optional<std::string> loggerRoot;
};

// The calibration tool's choice as the index of its radio button: AC and DC of
// each range in turn (0 to 7), all ranges 8; nullopt with a usage error reported.
std::optional<int> CalibrationType(const OptionParser& parser, const CalibrateOptions& options) {
    // Counts the choices given, so none and several each get their own message. Giving both --ac 6
    // and --dc 6 counts 2 and is refused.
    const int chosen = (options.allRanges ? 1 : 0) + (options.ac ? 1 : 0) + (options.dc ? 1 : 0);
    if (chosen != 1) {
        parser.UsageError(chosen == 0 ? "choose what to calibrate: --all-ranges, --ac RANGE or --dc RANGE"
                                      : "choose only one of --all-ranges, --ac and --dc");
        return std::nullopt;
    }
    // Comes after the count, so a lone --with-ac is told to choose a calibration first.
    if (options.withAc && !options.allRanges) {
        parser.UsageError("--with-ac goes with --all-ranges only");
        return std::nullopt;
    }
    if (options.allRanges)
        return 8;
    // Exactly one of the two is set by now, so dc holds a word whenever ac does not.
    const std::string& word = options.ac ? *options.ac : *options.dc;
    const std::optional<int> range = ParseRange(word);
    if (!range) {
        parser.UsageError("RANGE '" + word + "' is not 6, 20, 60 or 150");
        return std::nullopt;
    }
    // Two buttons per range, AC first: --ac 20 is range 1 and gives 2, --dc 20 gives 3, and --dc
    // 150 gives 7, just below the 8 for all ranges.
    return *range * 2 + (options.ac ? 0 : 1);
}

} // namespace

// Checks the whole command line before it looks for the logger, so a usage error leaves the drive
// without a request. Only then does it find the logger, write the file and report.
int RunCalibrate(const Arguments& arguments) {
    CalibrateOptions options;
    OptionParser parser("calibrate",
                        "(--all-ranges [--with-ac] | --ac RANGE | --dc RANGE) [--source-mv MV] "
                        "[--logger-root DIR]",
                        "Writes the calibration request state/recal.bin onto the RKM1 logger, as the\n"
                        "calibration tool's Save Calibration File does; the logger calibrates once\n"
                        "its USB connection is unplugged. The state folder is never made, and a link,\n"
                        "FIFO or device in the way is refused.");
    // Parse writes through these bindings, so options has to live until it has returned.
    parser.Flag("--all-ranges", options.allRanges, "all ranges from the logger's internal DC source")
        .Flag("--with-ac", options.withAc, "with --all-ranges: perform AC calibration too")
        .Value("--ac", "RANGE", options.ac, "AC calibration of one range: 6, 20, 60 or 150 (volts)")
        .Value("--dc", "RANGE", options.dc, "DC calibration of one range: 6, 20, 60 or 150 (volts)")
        .Value("--source-mv", "MV", options.sourceMillivolts,
               "external calibration voltage in millivolts, 0 to 250000 (default 4000)");
    AddLoggerRootOption(parser, options.loggerRoot);
    parser.Notes("Prints the path written. Exit status: 0 written and flushed, 1 the logger is not\n"
                 "found or the file cannot be written, 2 usage error.");
    Arguments operands;
    if (auto status = parser.Parse(arguments, operands))
        return *status;
    if (!operands.empty())
        return parser.UsageError("unexpected argument '" + operands[0] + "'");
    // CalibrationType has already told the user what is wrong, so only the status is left to
    // return.
    const std::optional<int> type = CalibrationType(parser, options);
    if (!type)
        return kExitUsage;
    const std::optional<std::int32_t> millivolts = ParseMillivolts(options.sourceMillivolts);
    if (!millivolts)
        return parser.UsageError("--source-mv: '" + options.sourceMillivolts + "' is not from 0 to 250000");
    if (!LoggerRootIsUsable(parser, options.loggerRoot))
        return kExitUsage;

    // A missing logger is a failure, not a usage error: the command line was right, and the same
    // command can succeed once the logger is attached.
    const std::optional<std::string> root = LocateLoggerOrReport(options.loggerRoot);
    if (!root)
        return kExitFailed;
    const std::string path = CalibrationFilePath(*root);
    // The AC flag can be 1 only together with type 8, because CalibrationType refuses --with-ac
    // beside a single range.
    const SmallFileWriteResult written =
        WriteCalibrationFile(path, CalibrationModeCode(*type, options.withAc ? 1 : 0), *millivolts);
    // Anything but Written is a failure. Two lines tell of it: the general message, which sets a
    // failed write apart from the other outcomes, then the detail for this path.
    if (written.outcome != SmallFileWrite::Written) {
        PrintDiagnostic(written.outcome == SmallFileWrite::WriteFailed ? kSaveDataErrorMessage
                                                                       : kSaveFileErrorMessage);
        PrintDiagnostic(DescribeSmallFileWrite(written, path));
        return kExitFailed;
    }
    // Reached only after a successful write, so a script can take the first line of the output as
    // the path.
    std::printf("%s\n%s\n", path.c_str(), kCalibrationSavedMessage);
    return kExitOk;
}

} // namespace kelsit::cli
