// kelsit-cli schedule show: a schedule file's fields under the editor's captions.

#include "Commands.h"
#include "Diagnostics.h"
#include "OptionParser.h"
#include "base/UserTexts.h"
#include "logger/ScheduleFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>

namespace kelsit::cli {

namespace {

const char* const kMeterRanges[] = {"+/-6V peak (+/-12V peak)", "+/-20V peak", "+/-60V peak", "+/-150V peak"};

// A count on the schedule clock is a plain calendar value: break it down as UTC.
std::string CalendarText(std::int64_t count) {
    std::tm tm{};
    const std::time_t seconds = static_cast<std::time_t>(count);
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
    for (unsigned char c : note) {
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
    std::printf("Meter Range: %s\n",
                s.meterRange >= 0 && s.meterRange <= 3 ? kMeterRanges[s.meterRange] : "none");
    std::printf("Digital Filter Enabled: %s\n", YesNo(s.digitalFilterEnabled));
    std::printf("Bluetooth Enabled: %s\n", YesNo(s.bluetoothEnabled));
    std::printf("Cycle Starts With On Time: %s\n", YesNo(s.cycleStartsWithOnTime));
    std::printf("Notes: %s\n", PrintableNote(s.notes).c_str());
}

int RunScheduleShow(const Arguments& arguments) {
    OptionParser parser("schedule show", "FILE",
                        "Prints every field of the schedule file FILE (sch0.bin to sch7.bin).");
    parser.Notes("Exit status: 0 shown, 1 the file cannot be read or is no schedule file, 2 usage error.");
    Arguments operands;
    if (auto status = parser.Parse(arguments, operands))
        return *status;
    if (operands.size() != 1)
        return parser.UsageError(operands.empty() ? "no schedule file given" : "more than one file given");
    const std::string& path = operands[0];
    ScheduleSettings settings;
    const ScheduleReadOutcome outcome = ReadScheduleFile(path, settings);
    const int openError = errno;
    switch (outcome) {
    case ScheduleReadOutcome::Read:
        PrintSchedule(settings);
        return kExitOk;
    case ScheduleReadOutcome::NotRegularFile:
        PrintDiagnostic(kScheduleReadErrorMessage);
        PrintDiagnostic("'" + path + "' is not a regular file");
        return kExitFailed;
    case ScheduleReadOutcome::CannotOpen:
        PrintDiagnostic(kScheduleReadErrorMessage);
        PrintFileDiagnostic("cannot open", path, openError);
        return kExitFailed;
    case ScheduleReadOutcome::ReadShort:
        PrintDiagnostic(kScheduleReadErrorMessage);
        PrintDiagnostic("'" + path + "' is shorter than a schedule file (105 bytes)");
        return kExitFailed;
    case ScheduleReadOutcome::NotScheduleFile:
        PrintDiagnostic("Invalid file!");
        PrintDiagnostic("'" + path + "' does not begin with DRKS: not a schedule file");
        return kExitFailed;
    }
    return kExitFailed;
}

struct SubCommand {
    std::string_view name;
    int (*run)(const Arguments&);
};
const SubCommand kSubCommands[] = {{"show", RunScheduleShow}};

} // namespace

int RunSchedule(const Arguments& arguments) {
    OptionParser parser("schedule", "SUBCOMMAND [ARGUMENT]...",
                        "Works on the logger's schedule files. Sub-commands:\n"
                        "  show FILE   print every field of a schedule file");
    parser.Notes("kelsit-cli schedule SUBCOMMAND --help shows a sub-command's options.");
    // Options before the sub-command word are the schedule command's own; the rest are the sub-command's.
    auto word = std::find_if(arguments.begin(), arguments.end(),
                             [](const std::string& argument) { return !argument.starts_with("-"); });
    Arguments operands;
    if (auto status = parser.Parse(Arguments(arguments.begin(), word), operands))
        return *status;
    if (word == arguments.end())
        return parser.UsageError("no sub-command given");
    for (const SubCommand& sub : kSubCommands) {
        if (sub.name == *word)
            return sub.run(Arguments(word + 1, arguments.end()));
    }
    return parser.UsageError("unknown sub-command '" + *word + "'");
}

} // namespace kelsit::cli
