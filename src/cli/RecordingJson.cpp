/*
 * Builds the JSON description of a recording in steps: the Add functions each set keys on an item
 * the caller passes in, and JsonText turns the finished document into text. Keys appear in the
 * order they were first set, so the order of the calls shapes the output. The state words are
 * fixed for scripts to compare, while the reasons for damage or a failed opening are text for
 * people.
 */
#include "RecordingJson.h"

#include "TerminalText.h"
#include "base/IsoTime.h"
#include "base/Utf8.h"

#include <cstring>

namespace kelsit::cli {

const char* StateName(const RecordingRead& read) {
    switch (read.outcome) {
    case ReadOutcome::Complete:
        return "whole";
    case ReadOutcome::Damaged:
        return "damaged";
    case ReadOutcome::ReadError:
        return "read_error";
    case ReadOutcome::Stopped:
        return "stopped";
    case ReadOutcome::CannotOpen:
        return "cannot_open";
    case ReadOutcome::NotRegularFile:
        return "not_a_file";
    }
    return "";
}

void AddFile(Json& item, const std::string& path) {
    item["file"] = path;
    // JsonText replaces invalid bytes in "file", so two such paths could look the same there; the
    // escaped form keeps the bytes apart.
    if (!IsValidUtf8(path))
        item["file_escaped"] = EscapeBytes(path);
}

void AddRead(Json& item, const RecordingRead& read) {
    item["size"] = read.fileSize;
    item["state"] = StateName(read);
    if (read.stop) {
        item["damage"] = {
            {"offset", read.stop->offset}, {"code", read.stop->code}, {"reason", read.stop->reason}};
    }
    // The key is left out when no error number was recorded, as strerror would have no reason to
    // give for 0.
    if (read.outcome == ReadOutcome::CannotOpen && read.systemError != 0)
        item["error"] = std::strerror(read.systemError);
}

void AddCounts(Json& item, const RecordingSummary& s) {
    item["duration_ms"] = s.Duration();
    item["data_points"] = s.dataPoints;
    item["cycles"] = s.cycles;
    item["wave_bursts"] = s.waveBursts;
    item["wave_points"] = s.wavePoints;
    item["gps_fixes"] = s.gpsFixes;
    // A missing time becomes null and keeps its key, so the set of keys here is the same for each
    // recording.
    item["first_time_utc"] = s.firstTime ? Json(IsoUtc(*s.firstTime)) : Json(nullptr);
    item["last_time_utc"] = s.lastTime ? Json(IsoUtc(*s.lastTime)) : Json(nullptr);
}

std::string JsonText(const Json& document) {
    // Indents by two and writes UTF-8 as it is. The replace handler matters because dump throws by
    // default on invalid UTF-8, which a file name can contain.
    return document.dump(2, ' ', false, Json::error_handler_t::replace);
}

} // namespace kelsit::cli
