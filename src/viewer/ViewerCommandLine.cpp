/*
 * Reads the viewer's arguments into a ViewerCommandLine and writes its help text. ReadOptionWords
 * splits the arguments, asking KindOf whether a name is a flag or takes a value;
 * ParseViewerCommandLine then stores each option, looks at the splitting problem and last checks
 * whether the options go together. Errors are not printed here: the first one found is left as
 * text in the result. The threshold and chainage options come from the survey lists, for parsing
 * and help alike.
 */
#include "ViewerCommandLine.h"

#include "base/NumberReading.h"
#include "base/OptionWords.h"
#include "survey/ThresholdOptions.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

namespace kelsit::viewer {
namespace {

// Ends with the heading of the threshold options, because ViewerUsageText appends their lines
// directly after it.
const char* const kUsage =
    "Usage: kelsit-viewer [--logger-root DIR] [FILE|FOLDER]...\n"
    "       kelsit-viewer --plot FILE --to OUT.png|OUT.svg|OUT.pdf [--width W] [--height H]\n"
    "       kelsit-viewer --report [--criterion V] [THRESHOLD OPTION]...\n"
    "                     [CHAINAGE OPTION]... [--baseline FILE|FOLDER] --to OUT.pdf FILE|FOLDER...\n"
    "\n"
    "Shows RKM1 recordings: the attached logger's, and the data files and stored\n"
    "copies given or dropped on the window. With --plot, draws the potentials over\n"
    "time of one recording into a picture without a display and exits. With\n"
    "--report, judges the recordings as kelsit-cli check does and writes the survey\n"
    "report as an A4 PDF: the summary, then per survey its profile along chainage,\n"
    "its map and its findings.\n"
    "\n"
    "  --logger-root DIR  treat DIR as the logger's drive (a copy of its card)\n"
    "  --plot FILE        the recording to draw\n"
    "  --to OUT           the picture; its extension chooses PNG, SVG or PDF\n"
    "  --report           write the survey report of FILE|FOLDER... into --to\n"
    "  --baseline PATH    for the report: also judge against this baseline survey\n"
    "  --width W          picture width, 100 to 20000 (default 1200)\n"
    "  --height H         picture height, 80 to 20000 (default 600)\n"
    "  --help             show this text\n"
    "  --version          show the version\n"
    "\n"
    "The report's thresholds, as kelsit-cli check takes them:\n";

const char* const kExitStatus = "\n"
                                "Exit status of --plot and --report: 0 written, 1 not written (a file or\n"
                                "folder unreadable, the output not writable), 2 usage error. A file that\n"
                                "holds no recording (an empty one, as the logger leaves on power loss) does\n"
                                "not stop the report: the report and a line on standard error name it.\n";

// Changes value only on success, so a refused size leaves the default in place. low must not be
// negative, since the comparison is unsigned.
bool ParseSize(const std::string& text, int low, int high, int& value) {
    const std::optional<std::uint64_t> parsed = ReadWholeNumber(text);
    if (!parsed || *parsed < static_cast<std::uint64_t>(low) || *parsed > static_cast<std::uint64_t>(high))
        return false;
    value = static_cast<int>(*parsed);
    return true;
}

// The picture's format comes from its extension alone: .png, .svg or .pdf, in any case.
bool IsPictureName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "out.d/plot" has no extension, while
    // "out.d/plot.PNG" is accepted.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    std::string suffix = path.substr(dot + 1);
    // tolower is undefined for negative values other than EOF, which a plain char of a non-ASCII
    // name can be; hence the cast.
    for (char& c : suffix)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return suffix == "png" || suffix == "svg" || suffix == "pdf";
}

bool EndsInPdf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Needs at least one character before the extension: "a.pdf" passes, ".pdf" alone does not,
    // not even inside a folder.
    if (name.size() <= 4)
        return false;
    std::string suffix = name.substr(name.size() - 4);
    for (char& c : suffix)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return suffix == ".pdf";
}

// The pointer leads to an entry of the list that ThresholdOptions gives, so that list must outlive
// the call. Null means that the name is no threshold option.
const survey::ThresholdOption* ThresholdOptionNamed(std::string_view name) {
    for (const survey::ThresholdOption& option : survey::ThresholdOptions())
        if (name == option.name)
            return &option;
    return nullptr;
}

const survey::ChainageOption* ChainageOptionNamed(std::string_view name) {
    for (const survey::ChainageOption& option : survey::ChainageOptionList())
        if (name == option.name)
            return &option;
    return nullptr;
}

// Called as soon as any option of the report was given, with or without --report itself. The
// checks run from the general to the particular and the first failure is returned; empty means
// that the report can be made.
std::string ReportOptionsError(const ViewerCommandLine& r) {
    if (!r.report)
        return "the threshold options (--criterion ...), the chainage options (--direction ...) and "
               "--baseline "
               "go with --report";
    if (!r.plotFile.empty())
        return "--report and --plot go apart";
    if (r.plotOutput.empty())
        return "--report needs --to OUT.pdf";
    if (!EndsInPdf(r.plotOutput))
        return "--to: the report's name must end in .pdf";
    if (r.paths.empty())
        return "--report needs the recordings: FILE or FOLDER";
    return {};
}

// What each option's value is, for "--to needs an output file".
const char* ValueWanted(std::string_view name) {
    if (name == "--logger-root")
        return "a folder";
    if (name == "--plot")
        return "a data file";
    if (name == "--to")
        return "an output file";
    if (ThresholdOptionNamed(name))
        return "a number";
    if (name == "--baseline")
        return "a file or folder";
    if (const survey::ChainageOption* option = ChainageOptionNamed(name))
        return option->valueName;
    if (name == "--width" || name == "--height")
        return "a number";
    return nullptr;
}

std::optional<OptionKind> KindOf(std::string_view name) {
    if (name == "--help" || name == "-h" || name == "--version" || name == "--report")
        return OptionKind::Flag;
    if (ValueWanted(name))
        return OptionKind::Value;
    return std::nullopt;
}

} // namespace

std::string ViewerUsageText() {
    std::string text = kUsage;
    for (const survey::ThresholdOption& option : survey::ThresholdOptions()) {
        char line[160];
        // Pads the name and its value word to 18 columns, so the help texts line up. snprintf cuts
        // a line at 159 characters, and the line end would be lost with the rest, so the help
        // texts have to stay short.
        std::snprintf(line, sizeof line, "  %-18s %s\n",
                      (std::string(option.name) + " " + option.valueName).c_str(), option.help);
        text += line;
    }
    text += "\nThe report's chainage options, as kelsit-cli check takes them:\n";
    for (const survey::ChainageOption& option : survey::ChainageOptionList())
        text += "  " + std::string(option.name) + " " + option.valueName + "\n      " + option.help + "\n";
    return text + kExitStatus;
}

ViewerCommandLine ParseViewerCommandLine(const std::vector<std::string>& args) {
    ViewerCommandLine result;
    const OptionWords read = ReadOptionWords(args, KindOf);
    // Options are applied in the order given: a repeated one replaces the earlier value, except
    // --baseline, which collects. --help and --version end nothing here, so the result can hold
    // help and an error together, and the caller chooses between them.
    for (const OptionWord& option : read.options) {
        const std::string& arg = option.name;
        const std::string& value = option.value;
        if (arg == "--help" || arg == "-h") {
            result.help = true;
        } else if (arg == "--version") {
            result.version = true;
        } else if (arg == "--report") {
            result.report = true;
        } else if (arg == "--logger-root") {
            result.loggerRoot = value;
        } else if (arg == "--plot") {
            result.plotFile = value;
        } else if (arg == "--to") {
            result.plotOutput = value;
        } else if (const survey::ThresholdOption* threshold = ThresholdOptionNamed(arg)) {
            // SetThreshold returns the reason for a refusal, or nothing once it has stored the
            // value. A refusal ends the parsing here, before the splitting problem is looked at.
            if (const auto refused = survey::SetThreshold(*threshold, value, result.thresholds)) {
                result.error = "option '" + arg + "': '" + value + "' " + *refused;
                return result;
            }
            result.thresholdGiven = true;
        } else if (arg == "--baseline") {
            result.baselines.push_back(value);
        } else if (const survey::ChainageOption* chainage = ChainageOptionNamed(arg)) {
            // word is a pointer to the member of result.chainage that belongs to this option. The
            // text is stored as given, without a check at this point.
            result.chainage.*chainage->word = value;
            result.chainageGiven = true;
        } else if (arg == "--width" || arg == "--height") {
            const bool width = arg == "--width";
            // The last argument selects the field itself, not a copy, so ParseSize writes straight
            // into the result. Width starts at 100 and height at 80.
            if (!ParseSize(value, width ? 100 : 80, 20000, width ? result.width : result.height)) {
                result.error = arg + " must be a whole number from " + (width ? "100" : "80") + " to 20000";
                return result;
            }
        }
    }
    switch (read.problem) {
    case OptionProblem::None:
        break;
    case OptionProblem::UnknownOption:
        result.error = "unknown option '" + read.problemName + "'";
        return result;
    case OptionProblem::FlagWithValue:
        result.error = read.problemName + " takes no value";
        return result;
    case OptionProblem::MissingValue:
        // ValueWanted must not be null here, which holds as long as a missing value is reported
        // only for names that KindOf calls a value option: "--baseline needs a file or folder".
        result.error = read.problemName + " needs " + ValueWanted(read.problemName);
        return result;
    }
    result.paths = read.operands;
    if (!result.error.empty())
        return result;
    // A report uses --to without --plot, so it has its own checks and skips those of the picture
    // below.
    if (result.report || result.thresholdGiven || result.chainageGiven || !result.baselines.empty())
        result.error = ReportOptionsError(result);
    else if (result.plotFile.empty() != result.plotOutput.empty())
        result.error = "--plot and --to go together";
    else if (!result.plotFile.empty() && !result.paths.empty())
        result.error = "--plot draws one recording: '" + result.paths.front() + "' is one too many";
    else if (!result.plotOutput.empty() && !IsPictureName(result.plotOutput))
        result.error = "--to: the picture's name must end in .png, .svg or .pdf";
    return result;
}

} // namespace kelsit::viewer
