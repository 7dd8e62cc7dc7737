#pragma once
// What one data file holds, from one streaming pass and without writing
// anything: the header, counts of each kind of record, the time span, and
// where and why reading stopped if the file is damaged.

#include "recording/DataFileRecords.h"
#include "recording/RecordingReader.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kelsit {

struct RecordingSummary {
    std::string path;
    RecordingRead read;                 // outcome, file size, damage offset and reason
    std::optional<HeaderRecord> header; // after the companion-field rule; none when unreadable
    std::uint64_t dataPoints = 0;
    std::uint64_t cycles = 0; // on/off pairs, as the COMPOSITE file pairs them
    std::uint64_t waveBursts = 0;
    std::uint64_t wavePoints = 0;
    std::uint64_t gpsFixes = 0;
    // Earliest and latest time stamp of any data, waveform or GPS record.
    std::optional<std::uint64_t> firstTime;
    std::optional<std::uint64_t> lastTime;

    // Milliseconds from the first to the last time stamp; 0 without any.
    std::uint64_t Duration() const { return firstTime && lastTime ? *lastTime - *firstTime : 0; }
};

RecordingSummary SummarizeRecording(const std::string& path, const ReadOptions& options = {});

} // namespace kelsit
