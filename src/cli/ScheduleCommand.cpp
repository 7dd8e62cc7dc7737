// kelsit-cli schedule show: a schedule file's fields under the editor's captions.

#include "Commands.h"
#include "LocalTimeSetting.h"
#include "ScheduleFile.h"

#include <cstdio>
#include <ctime>
#include <string>

namespace kelsit::cli {

namespace {

const char* const kMeterRanges[] = {"+/-6V peak (+/-12V peak)", "+/-20V peak", "+/-60V peak", "+/-150V peak"};

void PrintScheduleUsage(std::FILE* out) {
    std::fprintf(out, "Usage: kelsit-cli schedule show FILE\n"
                      "Prints every field of the schedule file FILE (sch0.bin to sch7.bin).\n");
}

// A count on the schedule clock is a plain calendar value: break it down as UTC.
std::string CalendarText(std::int64_t count) {
    std::tm tm{};
    if (!BreakDownUtcTime(static_cast<std::time_t>(count), tm))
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
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        PrintScheduleUsage(stdout);
        return kExitOk;
    }
    if (arguments.size() != 1 || arguments[0].starts_with("-")) {
        PrintScheduleUsage(stderr);
        return kExitUsage;
    }
    ScheduleSettings settings;
    switch (ReadScheduleFile(arguments[0], settings)) {
    case ScheduleReadOutcome::Read:
        PrintSchedule(settings);
        return kExitOk;
    case ScheduleReadOutcome::NotRegularFile:
        std::fprintf(stderr, "Error reading file! %s is not a regular file.\n", arguments[0].c_str());
        return kExitFailed;
    case ScheduleReadOutcome::CannotOpen:
    case ScheduleReadOutcome::ReadShort:
        std::fprintf(stderr, "Error reading file!\n");
        return kExitFailed;
    case ScheduleReadOutcome::NotScheduleFile:
        std::fprintf(stderr, "Invalid file!\n");
        return kExitFailed;
    }
    return kExitFailed;
}

} // namespace

int RunSchedule(const Arguments& arguments) {
    if (!arguments.empty() && (arguments[0] == "--help" || arguments[0] == "-h")) {
        PrintScheduleUsage(stdout);
        return kExitOk;
    }
    if (!arguments.empty() && arguments[0] == "show")
        return RunScheduleShow(Arguments(arguments.begin() + 1, arguments.end()));
    PrintScheduleUsage(stderr);
    return kExitUsage;
}

} // namespace kelsit::cli
