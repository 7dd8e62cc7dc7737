// kelsit-cli list: what recordings there are, on the logger or under folders,
// at a glance, and whether each is already stored in a destination folder.

#include "Commands.h"
#include "Diagnostics.h"
#include "LoggerRootOption.h"
#include "OptionParser.h"
#include "base/IsoTime.h"
#include "base/TimeConversions.h"
#include "base/UserTexts.h"
#include "convert/CopyName.h"
#include "logger/LoggerDataFiles.h"
#include "logger/LoggerDrive.h"
#include "recording/OutputNames.h"
#include "recording/RecordingSummary.h"
#include "recording/SummarizeEach.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>

namespace kelsit::cli {
namespace {

struct ListedRecording {
    RecordingSummary summary;
    std::optional<CopyPlace> stored; // with --to: where the converter would store it
};

std::string FirmwareText(std::uint16_t hundredths) {
    char text[16];
    std::snprintf(text, sizeof text, "%u.%02u", hundredths / 100u, hundredths % 100u);
    return text;
}

// "ok", "damaged at byte N", "cannot open", ...
std::string StatusText(const RecordingRead& read) {
    switch (read.outcome) {
    case ReadOutcome::Complete:
        return "ok";
    case ReadOutcome::Damaged:
        return "damaged at byte " + std::to_string(read.stop->offset);
    case ReadOutcome::ReadError:
        return "read error at byte " + std::to_string(read.stop->offset);
    case ReadOutcome::Stopped:
        return "stopped";
    case ReadOutcome::CannotOpen:
        return "cannot open";
    case ReadOutcome::NotRegularFile:
        return "not a file";
    }
    return {};
}

void PrintTableHeader(bool withStored) {
    std::printf("%-8s %-9s %-24s %12s %9s %6s %-8s %12s %s%-24s %s\n", "SERIES", "CHAINAGE", "START (UTC)",
                "DURATION", "CYCLES", "GPS", "FIRMWARE", "SIZE", withStored ? "STORED " : "", "STATUS",
                "FILE");
}

void PrintTableRow(const ListedRecording& listed, bool withStored) {
    const RecordingSummary& s = listed.summary;
    std::string stored;
    if (listed.stored)
        stored = listed.stored->alreadyStored ? "yes    " : "no     ";
    else if (withStored)
        stored = "-      ";
    if (!s.header) {
        std::printf("%-8s %-9s %-24s %12s %9s %6s %-8s %12llu %s%-24s %s\n", "-", "-", "-", "-", "-", "-",
                    "-", static_cast<unsigned long long>(s.read.fileSize), stored.c_str(),
                    StatusText(s.read).c_str(), s.path.c_str());
        return;
    }
    std::printf("%07lu  %-9lu %-24s %12s %9llu %6llu %-8s %12llu %s%-24s %s\n",
                static_cast<unsigned long>(s.header->stationSeries),
                static_cast<unsigned long>(s.header->chainage), IsoUtc(s.header->fileStartDate).c_str(),
                DurationText(s.Duration()).c_str(), static_cast<unsigned long long>(s.cycles),
                static_cast<unsigned long long>(s.gpsFixes), FirmwareText(s.header->firmwareVersion).c_str(),
                static_cast<unsigned long long>(s.read.fileSize), stored.c_str(), StatusText(s.read).c_str(),
                s.path.c_str());
}

nlohmann::ordered_json JsonRecording(const ListedRecording& listed) {
    const RecordingSummary& s = listed.summary;
    nlohmann::ordered_json item;
    item["file"] = s.path;
    item["size"] = s.read.fileSize;
    item["status"] = StatusText(s.read);
    if (s.read.stop) {
        item["damage"] = {
            {"offset", s.read.stop->offset}, {"code", s.read.stop->code}, {"reason", s.read.stop->reason}};
    }
    if (s.header) {
        item["station_series"] = s.header->stationSeries;
        item["chainage_m"] = s.header->chainage;
        item["start_utc"] = IsoUtc(s.header->fileStartDate);
        item["firmware"] = FirmwareText(s.header->firmwareVersion);
        item["duration_ms"] = s.Duration();
        item["data_points"] = s.dataPoints;
        item["cycles"] = s.cycles;
        item["wave_bursts"] = s.waveBursts;
        item["wave_points"] = s.wavePoints;
        item["gps_fixes"] = s.gpsFixes;
        item["first_time_utc"] = s.firstTime ? nlohmann::ordered_json(IsoUtc(*s.firstTime)) : nullptr;
        item["last_time_utc"] = s.lastTime ? nlohmann::ordered_json(IsoUtc(*s.lastTime)) : nullptr;
    }
    if (listed.stored) {
        item["stored"] = listed.stored->alreadyStored;
        item["stored_as"] = listed.stored->stem + std::string(kCopySuffix);
    }
    return item;
}

} // namespace

int RunList(const Arguments& arguments) {
    std::optional<std::string> loggerRoot;
    std::string destination;
    bool json = false;
    bool utc = false;
    OptionParser parser("list", "[--logger-root DIR] [FOLDER|FILE]... [--to DEST] [--json] [--utc]",
                        "Lists recordings: with no FOLDER or FILE, the attached logger's data files in\n"
                        "the order an extraction takes them; otherwise the data files and stored\n"
                        "copies (*.rkm, *.RKM) found under each FOLDER, and each FILE.");
    AddLoggerRootOption(parser, loggerRoot);
    parser.Value("--to", "DEST", destination, "also tell whether each is already stored in DEST")
        .Flag("--json", json, "print one JSON document instead of a table")
        .Flag("--utc", utc, "name stamps for --to in UTC instead of local time, as convert --utc")
        .Notes("Exit status: 0 every file read whole, 1 a file damaged or unreadable, or\n"
               "the logger not found, 2 usage error.");
    std::vector<std::string> paths;
    if (auto status = parser.Parse(arguments, paths))
        return *status;
    if (!LoggerRootIsUsable(parser, loggerRoot))
        return kExitUsage;
    const NameStampZone nameStamps = utc ? NameStampZone::Utc : NameStampZone::Local;

    RecordingList list;
    if (paths.empty()) {
        LoggerDrive drive(MakeLoggerDriveTable(loggerRoot));
        drive.Locate();
        if (!drive.m_found) {
            PrintDiagnostic(kLoggerNotFoundMessage);
            return kExitFailed;
        }
        list = ListLoggerDataFiles(drive.m_rootPath);
    } else {
        list = FindRecordings(paths);
    }
    std::string prefix = destination;
    if (!prefix.empty() && prefix.back() != '/')
        prefix += '/';

    int status = kExitOk;
    for (const std::string& folder : list.unreadable) {
        PrintFileDiagnostic("cannot read folder", folder, 0);
        status = kExitFailed;
    }
    nlohmann::ordered_json recordings = nlohmann::ordered_json::array();
    if (!json)
        PrintTableHeader(!prefix.empty());
    SummarizeEach(list.files, 0, [&](const RecordingSummary& summary) {
        ListedRecording listed{summary, std::nullopt};
        if (!summary.read.Whole())
            status = kExitFailed;
        const HeaderRecord* header = summary.header ? &*summary.header : nullptr;
        if (!prefix.empty() && header)
            listed.stored = ChooseCopyStem(
                MakeNameStem(prefix, *header, MakeNameStamp(header->fileStartDate, nameStamps)),
                summary.path);
        if (json) {
            recordings.push_back(JsonRecording(listed));
        } else {
            PrintTableRow(listed, !prefix.empty());
            std::fflush(stdout);
        }
    });
    if (json) {
        const nlohmann::ordered_json document = {{"recordings", recordings}};
        std::printf("%s\n",
                    document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace).c_str());
    }
    return status;
}

} // namespace kelsit::cli
