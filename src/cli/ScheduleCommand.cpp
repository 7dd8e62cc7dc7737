// kelsit-cli schedule show and write: a schedule file's fields under the
// editor's captions, and a schedule written onto the logger as the editor saves it.

#include "Commands.h"
#include "Diagnostics.h"
#include "LoggerRootOption.h"
#include "OptionParser.h"
#include "base/UserTexts.h"
#include "io/SmallFileWrite.h"
#include "logger/ScheduleFile.h"
#include "logger/ScheduleRanges.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>

namespace kelsit::cli {

namespace {

// Indexed by the stored meter range, 0 to 3, so the order of the texts must not change.
const char* const kMeterRanges[] = {"+/-6V peak (+/-12V peak)", "+/-20V peak", "+/-60V peak", "+/-150V peak"};

// A count on the schedule clock is a plain calendar value: break it down as UTC.
std::string CalendarText(std::int64_t count) {
    std::tm tm{};
    const std::time_t seconds = static_cast<std::time_t>(count);
    // Local time would shift the value by the machine's time zone. 86400 gives "1970-01-02
    // 00:00:00"; a count whose year does not fit in tm makes gmtime_r fail and is shown as the
    // bare number.
    if (gmtime_r(&seconds, &tm) == nullptr)
        return std::to_string(count);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

// The note comes from the file: keep its control bytes from steering the terminal.
std::string PrintableNote(const std::string& note) {
    std::string text;
    // The unsigned type matters: where char is signed, bytes from 0x80 up would be negative, fall
    // below 0x20 and be escaped, which would break up UTF-8 text.
    for (unsigned char c : note) {
        // A line feed becomes \x0A, so the note stays on its line. The backslash is doubled so
        // that a note containing the typed characters \x0A can be told from one with the real
        // byte.
        if (c < 0x20 || c == 0x7F || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, c == '\\' ? "\\\\" : "\\x%02X", c);
            text += escaped;
        } else {
            text += static_cast<char>(c);
        }
    }
    return text;
}

const char* YesNo(bool value) {
    return value ? "yes" : "no";
}

void PrintSchedule(const ScheduleSettings& s) {
    std::printf("Schedule Start: %s\n", CalendarText(s.scheduleStart).c_str());
    std::printf("Schedule End: %s\n", CalendarText(s.scheduleEnd).c_str());
    std::printf("Cycle Time(ms): %u\n", s.cycleTimeMs);
    std::printf("Off Time(ms): %u\n", s.offTimeMs);
    std::printf("Daily: %s\n", YesNo(s.daily));
    std::printf("Schedule Enabled: %s\n", YesNo(s.scheduleEnabled));
    std::printf("Datalogger Enabled: %s\n", YesNo(s.dataloggerEnabled));
    std::printf("Station Series Number: %u\n", s.stationSeriesNumber);
    std::printf("Chainage(meters): %u\n", s.chainageMeters);
    std::printf("On Offset(ms): %u\n", s.onOffsetMs);
    std::printf("Off Offset(ms): %u\n", s.offOffsetMs);
    std::printf("Fast Acquisition Inteval(minutes): %u\n", s.fastAcquisitionMinutes);
    // The range test guards the table lookup: a value such as -1 or 4 from the file prints "none"
    // instead of reading outside the array.
    std::printf("Meter Range: %s\n",
                s.meterRange >= 0 && s.meterRange <= 3 ? kMeterRanges[s.meterRange] : "none");
    std::printf("Digital Filter Enabled: %s\n", YesNo(s.digitalFilterEnabled));
    std::printf("Bluetooth Enabled: %s\n", YesNo(s.bluetoothEnabled));
    std::printf("Cycle Starts With On Time: %s\n", YesNo(s.cycleStartsWithOnTime));
    std::printf("Notes: %s\n", PrintableNote(s.notes).c_str());
}

// Reads a schedule file as the editor's Open File does; on failure says why, in
// the editor's words first, and gives nullopt.
std::optional<ScheduleSettings> ReadScheduleOrReport(const std::string& path) {
    ScheduleSettings settings;
    const ScheduleReadOutcome outcome = ReadScheduleFile(path, settings);
    // Saved at once, because building and printing the first message can change errno before the
    // reason for a failed opening is printed.
    const int openError = errno;
    switch (outcome) {
    case ScheduleReadOutcome::Read:
        return settings;
    // Each failure prints two messages, the general one and then the detail with the path, and
    // leaves the switch for the shared nullopt at the end.
    case ScheduleReadOutcome::NotRegularFile:
        PrintDiagnostic(kScheduleReadErrorMessage);
        PrintDiagnostic("'" + path + "' is not a regular file");
        break;
    case ScheduleReadOutcome::CannotOpen:
        PrintDiagnostic(kScheduleReadErrorMessage);
        PrintFileDiagnostic("cannot open", path, openError);
        break;
    case ScheduleReadOutcome::ReadShort:
        PrintDiagnostic(kScheduleReadErrorMessage);
        PrintDiagnostic("'" + path + "' is shorter than a schedule file (105 bytes)");
        break;
    case ScheduleReadOutcome::NotScheduleFile:
        PrintDiagnostic(kInvalidScheduleFileMessage);
        PrintDiagnostic("'" + path + "' does not begin with DRKS: not a schedule file");
        break;
    }
    return std::nullopt;
}

int RunScheduleShow(const Arguments& arguments) {
    OptionParser parser("schedule show", "FILE",
                        "Prints every field of the schedule file FILE (sch0.bin to sch7.bin).");
    parser.Notes("Exit status: 0 shown, 1 the file cannot be read or is no schedule file, 2 usage error.");
    Arguments operands;
    if (auto status = parser.Parse(arguments, operands))
        return *status;
    // Exactly one file is taken, so the two ways to miss that get separate messages.
    if (operands.size() != 1)
        return parser.UsageError(operands.empty() ? "no schedule file given" : "more than one file given");
    const std::optional<ScheduleSettings> settings = ReadScheduleOrReport(operands[0]);
    if (!settings)
        return kExitFailed;
    PrintSchedule(*settings);
    return kExitOk;
}

// The schedule number: one digit, 0 (manual) to 7.
std::optional<std::uint8_t> ParseSlot(const std::string& text) {
    // Exactly one character is allowed, so an empty text, "07" and "+1" are refused, as is "8".
    // For "5" the result is '5' - '0' = 5.
    if (text.size() != 1 || text[0] < '0' || text[0] > '7')
        return std::nullopt;
    return static_cast<std::uint8_t>(text[0] - '0');
}

// Goes from the cheapest check to the only step that changes anything: command line, then FILE and
// its numbers, then the search for the logger, then the write. A bad FILE is thus reported without
// a logger attached, and nothing is written before the checks have passed.
int RunScheduleWrite(const Arguments& arguments) {
    std::optional<std::string> loggerRoot;
    OptionParser parser("schedule write", "SLOT FILE [--logger-root DIR]",
                        "Writes the schedule in FILE onto the logger as schedule/schSLOT.bin (SLOT 0,\n"
                        "the manual schedule, to 7), as the schedule editor's Save Schedule does:\n"
                        "FILE is read as 'schedule show' reads it, its numbers held to the editor's\n"
                        "ranges, brought into the stored ranges and written whole over the old file,\n"
                        "spare bits and reserved bytes as 0. The schedule folder is never made, and\n"
                        "a link, FIFO or device in the way is refused.");
    AddLoggerRootOption(parser, loggerRoot);
    parser.Notes("Prints the path written. Exit status: 0 written and flushed, 1 FILE is no\n"
                 "schedule or holds a number out of the editor's range, the logger is not found\n"
                 "or the file cannot be written, 2 usage error.");
    Arguments operands;
    if (auto status = parser.Parse(arguments, operands))
        return *status;
    if (operands.size() != 2)
        return parser.UsageError(operands.size() < 2 ? "give the schedule number SLOT and the FILE"
                                                     : "unexpected argument '" + operands[2] + "'");
    const std::optional<std::uint8_t> slot = ParseSlot(operands[0]);
    if (!slot)
        return parser.UsageError("SLOT '" + operands[0] + "' is not a schedule number from 0 to 7");
    if (!LoggerRootIsUsable(parser, loggerRoot))
        return kExitUsage;

    const std::optional<ScheduleSettings> settings = ReadScheduleOrReport(operands[1]);
    if (!settings)
        return kExitFailed;
    // A number the editor would refuse is refused here too, not stored as given.
    if (const std::optional<ScheduleNumberRange> outside = FirstNumberOutOfRange(*settings)) {
        PrintDiagnostic("'" + operands[1] + "': " + outside->caption + " is " +
                        std::to_string((*settings).*outside->field) + ", not from " +
                        std::to_string(outside->low) + " to " + std::to_string(outside->high) +
                        ": nothing written");
        return kExitFailed;
    }
    const std::optional<std::string> root = LocateLoggerOrReport(loggerRoot);
    if (!root)
        return kExitFailed;
    // The slot number alone decides the file name on the logger; the name of FILE plays no part.
    const std::string target = ScheduleFilePath(*root, ScheduleFileName(*slot));
    const SmallFileWriteResult written = WriteScheduleFile(target, *settings);
    if (written.outcome != SmallFileWrite::Written) {
        // A failed write of the data gets its own general message, and other failures share the
        // one about the file. The second diagnostic then gives the detail for the target.
        PrintDiagnostic(written.outcome == SmallFileWrite::WriteFailed ? kSaveDataErrorMessage
                                                                       : kSaveFileErrorMessage);
        PrintDiagnostic(DescribeSmallFileWrite(written, target));
        return kExitFailed;
    }
    // Printed only after a successful write, so a path on the output means that the file was
    // written.
    std::printf("%s\n", target.c_str());
    return kExitOk;
}

// Ties the word on the command line to its function. Functions listed here receive the arguments
// after that word and return the exit status.
struct SubCommand {
    std::string_view name;
    int (*run)(const Arguments&);
};
// A new sub-command needs a row here and a line in the help text of RunSchedule, which is written
// by hand.
const SubCommand kSubCommands[] = {{"show", RunScheduleShow}, {"write", RunScheduleWrite}};

} // namespace

int RunSchedule(const Arguments& arguments) {
    OptionParser parser("schedule", "SUBCOMMAND [ARGUMENT]...",
                        "Works on the logger's schedule files. Sub-commands:\n"
                        "  show FILE         print every field of a schedule file\n"
                        "  write SLOT FILE   write a schedule onto the logger as schedule/schSLOT.bin");
    parser.Notes("kelsit-cli schedule SUBCOMMAND --help shows a sub-command's options.");
    // Options before the sub-command word are the schedule command's own; the rest are the sub-command's.
    auto word = std::find_if(arguments.begin(), arguments.end(),
                             [](const std::string& argument) { return !argument.starts_with("-"); });
    Arguments operands;
    if (auto status = parser.Parse(Arguments(arguments.begin(), word), operands))
        return *status;
    // Tested after Parse, so --help or an unknown option is answered before a missing sub-command
    // is complained about.
    if (word == arguments.end())
        return parser.UsageError("no sub-command given");
    for (const SubCommand& sub : kSubCommands) {
        // The sub-command word itself is dropped, so each function sees its arguments just as a
        // top-level command would.
        if (sub.name == *word)
            return sub.run(Arguments(word + 1, arguments.end()));
    }
    return parser.UsageError("unknown sub-command '" + *word + "'");
}

} // namespace kelsit::cli
