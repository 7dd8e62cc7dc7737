/*
 * Turns the program's arguments into a CommandLine. ReadOptionWords sorts the words by the option
 * kinds the lambda gives it, and the loop copies the options it found into the result. Whatever
 * cannot be used ends up as text in error, not as an exception or a message.
 */
#include "CommandLine.h"

#include "base/OptionWords.h"

#include <optional>
#include <string_view>

namespace kelsit::gui {

const char* const kUsageText = "Usage: kelsit [--logger-root DIR]\n"
                               "\n"
                               "Extracts and converts the recordings of an RKM1 logger, edits its\n"
                               "schedules and requests a calibration.\n"
                               "\n"
                               "  --logger-root DIR  treat DIR as the logger's drive (a copy of its card)\n"
                               "  --help             show this text\n"
                               "  --version          show the version\n";

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine result;
    const OptionWords read = ReadOptionWords(args, [](std::string_view name) -> std::optional<OptionKind> {
        if (name == "--help" || name == "-h" || name == "--version")
            return OptionKind::Flag;
        if (name == "--logger-root")
            return OptionKind::Value;
        // No kind means the name is not an option of this program.
        return std::nullopt;
    });
    // If --logger-root is repeated, the later entry in read.options replaces the earlier one.
    for (const OptionWord& option : read.options) {
        if (option.name == "--version")
            result.version = true;
        else if (option.name == "--logger-root")
            result.loggerRoot = option.value;
        else
            result.help = true;
    }
    // --logger-root is the one option of kind Value, so the message can name it outright. A
    // reading problem takes precedence over a stray operand.
    if (read.problem == OptionProblem::MissingValue)
        result.error = "--logger-root needs a folder";
    else if (read.problem != OptionProblem::None)
        result.error = "unknown argument '" + read.problemWord + "'";
    else if (!read.operands.empty())
        result.error = "unknown argument '" + read.operands.front() + "'";
    return result;
}

} // namespace kelsit::gui
