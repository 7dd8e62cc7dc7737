// kelsit-cli list: what recordings there are, on the logger or under folders,
// at a glance, and whether each is already stored in a destination folder.

#include "Commands.h"
#include "Diagnostics.h"
#include "LoggerRootOption.h"
#include "OptionParser.h"
#include "RecordingJson.h"
#include "StandardOutput.h"
#include "TerminalText.h"
#include "base/IsoTime.h"
#include "base/TimeConversions.h"
#include "base/UserTexts.h"
#include "convert/CopyName.h"
#include "logger/LoggerDataFiles.h"
#include "recording/OutputNames.h"
#include "recording/RecordingSummary.h"
#include "recording/SummarizeEach.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace kelsit::cli {
namespace {

// Both printers take this pair, so the table and the JSON show the same findings. stored stays
// empty without --to, and also for a recording without a header, since the copy's name is built
// from the header.
struct ListedRecording {
    RecordingSummary summary;
    std::optional<CopyPlace> stored; // with --to: where the converter would store it
};

// The version is one integer in hundredths: 305 gives 305 / 100 = 3 and 305 % 100 = 5, shown as
// "3.05". The zero padding keeps that apart from 350, which gives "3.50".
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
        // stop is dereferenced here and for ReadError, so a read with either outcome must carry
        // one.
        return "damaged at byte " + std::to_string(read.stop->offset);
    case ReadOutcome::ReadError:
        return "read error at byte " + std::to_string(read.stop->offset);
    case ReadOutcome::Stopped:
        return "stopped";
    case ReadOutcome::CannotOpen:
        // An error number of 0 means that no system reason was recorded, and strerror would word
        // it as a success, so the plain text is used then.
        return read.systemError != 0 ? std::string("cannot open: ") + std::strerror(read.systemError)
                                     : "cannot open";
    case ReadOutcome::NotRegularFile:
        return "not a file";
    }
    return {};
}

void PrintTableHeader(bool withStored) {
    // These widths must stay in step with both formats in PrintTableRow. The stored column has no
    // width of its own: "STORED " and the three texts used in the rows are each padded to seven
    // characters.
    std::printf("%-8s %-9s %-24s %12s %9s %6s %-8s %12s %s%-24s %s\n", "SERIES", "CHAINAGE", "START (UTC)",
                "DURATION", "CYCLES", "GPS", "FIRMWARE", "SIZE", withStored ? "STORED " : "", "STATUS",
                "FILE");
}

void PrintTableRow(const ListedRecording& listed, bool withStored) {
    const RecordingSummary& s = listed.summary;
    std::string stored;
    // With --to, a dash means that there was no header to build a copy's name from, so nothing
    // could be looked up. Without --to the text stays empty and the column vanishes.
    if (listed.stored)
        stored = listed.stored->alreadyStored ? "yes    " : "no     ";
    else if (withStored)
        stored = "-      ";
    // Without a header, only what the read itself gives can be shown: size, status and path. The
    // dashes keep the columns lined up.
    if (!s.header) {
        std::printf("%-8s %-9s %-24s %12s %9s %6s %-8s %12llu %s%-24s %s\n", "-", "-", "-", "-", "-", "-",
                    "-", static_cast<unsigned long long>(s.read.fileSize), stored.c_str(),
                    StatusText(s.read).c_str(), TerminalText(s.path).c_str());
        return;
    }
    // Seven digits and two spaces fill the same nine columns as "%-8s " in the heading, so series
    // 1234 prints as 0001234. The casts make each argument match its format whatever the width of
    // the field's type.
    std::printf("%07lu  %-9lu %-24s %12s %9llu %6llu %-8s %12llu %s%-24s %s\n",
                static_cast<unsigned long>(s.header->stationSeries),
                static_cast<unsigned long>(s.header->chainage), IsoUtc(s.header->fileStartDate).c_str(),
                DurationText(s.Duration()).c_str(), static_cast<unsigned long long>(s.cycles),
                static_cast<unsigned long long>(s.gpsFixes), FirmwareText(s.header->firmwareVersion).c_str(),
                static_cast<unsigned long long>(s.read.fileSize), stored.c_str(), StatusText(s.read).c_str(),
                TerminalText(s.path).c_str());
}

Json JsonRecording(const ListedRecording& listed) {
    const RecordingSummary& s = listed.summary;
    Json item;
    AddFile(item, s.path);
    // The JSON object keeps a key where it was first set, so size stands ahead of status; AddRead
    // sets it again to the same value without moving it.
    item["size"] = s.read.fileSize;
    item["status"] = StatusText(s.read);
    AddRead(item, s.read);
    // These keys are left out, not set to null, when there is no header, so a script must test
    // that they are there.
    if (s.header) {
        item["station_series"] = s.header->stationSeries;
        item["chainage_m"] = s.header->chainage;
        item["start_utc"] = IsoUtc(s.header->fileStartDate);
        item["firmware"] = FirmwareText(s.header->firmwareVersion);
        AddCounts(item, s);
    }
    // stored_as is given whether or not the copy exists; stored tells which. Both keys are missing
    // when no lookup was made.
    if (listed.stored) {
        item["stored"] = listed.stored->alreadyStored;
        item["stored_as"] = listed.stored->stem + std::string(kCopySuffix);
    }
    return item;
}

} // namespace

// Chooses the files from the logger or from the operands, then prints or collects each recording
// as its summary arrives. A bad folder or file only turns the exit status to failed; the rest are
// still listed.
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
        .Flag("--json", json,
              "print one JSON document instead of a table: per recording its state (whole,\n"
              "damaged, read_error, stopped, cannot_open, not_a_file) with its damage or\n"
              "error, and file_escaped (bytes as \\xNN) for a path that is not UTF-8")
        .Flag("--utc", utc, "name stamps for --to in UTC instead of local time, as convert --utc")
        .Notes("On a terminal, control characters in names are shown as \\xNN.\n"
               "Without a logger, --json gives an empty list and the reason.\n"
               "Exit status: 0 every file read whole, 1 a file damaged or unreadable, or\n"
               "the logger not found, 2 usage error.");
    std::vector<std::string> paths;
    if (auto status = parser.Parse(arguments, paths))
        return *status;
    if (!LoggerRootIsUsable(parser, loggerRoot))
        return kExitUsage;
    const NameStampZone nameStamps = utc ? NameStampZone::Utc : NameStampZone::Local;

    RecordingList list;
    // The logger is searched for only when no operand is given, so listing folders works without
    // one.
    if (paths.empty()) {
        const std::optional<std::string> root = LocateLoggerOrReport(loggerRoot);
        if (!root) {
            // A script reading the JSON learns why the list is empty.
            if (json)
                std::printf(
                    "%s\n",
                    JsonText({{"recordings", Json::array()}, {"error", kLoggerNotFoundMessage}}).c_str());
            return kExitFailed;
        }
        list = ListLoggerDataFiles(*root);
    } else {
        list = FindRecordings(paths);
    }
    // "copies" and "copies/" both become "copies/", so the name stem can be appended directly. An
    // empty prefix stays empty, and from here on it means that --to was not given.
    std::string prefix = destination;
    if (!prefix.empty() && prefix.back() != '/')
        prefix += '/';

    int status = kExitOk;
    // Unreadable folders are reported as diagnostics and in the exit status; they get no entry in
    // the JSON list.
    for (const std::string& folder : list.unreadable) {
        PrintFileDiagnostic("cannot read folder", folder, 0);
        status = kExitFailed;
    }
    Json recordings = Json::array();
    if (!json)
        PrintTableHeader(!prefix.empty());
    // The callback changes status and recordings without a lock, so its calls must not overlap.
    SummarizeEach(list.files, 0, [&](const RecordingSummary& summary) {
        ListedRecording listed{summary, std::nullopt};
        if (!summary.read.Whole())
            status = kExitFailed;
        const HeaderRecord* header = summary.header ? &*summary.header : nullptr;
        // The name stem comes from the start date in the header, stamped in the zone chosen by
        // --utc. With another zone than the conversion used, the lookup would be for a different
        // name.
        if (!prefix.empty() && header)
            listed.stored = ChooseCopyStem(
                MakeNameStem(prefix, *header, MakeNameStamp(header->fileStartDate, nameStamps)),
                summary.path);
        if (json) {
            recordings.push_back(JsonRecording(listed));
        } else {
            PrintTableRow(listed, !prefix.empty());
            FlushStandardOutput();
        }
    });
    // The rows of a table go out one by one, but a JSON document is only complete once the last
    // recording is in the array, so it is printed here in one piece.
    if (json) {
        std::printf("%s\n", JsonText({{"recordings", recordings}}).c_str());
    }
    return status;
}

} // namespace kelsit::cli
