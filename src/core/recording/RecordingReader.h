#pragma once
// Reading a data file (a logger's file or a stored copy) record by record for
// summaries, viewers and exports: one streaming pass, memory independent of
// the file's size, cycles paired by the converter's own rule, and a damaged
// file read up to the damage with where and why it stopped.

#include "recording/DataFileRecords.h"
#include "recording/ResultCodes.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace kelsit {

constexpr double kMillivoltsPerVolt = 1000.0;
constexpr double kCoordinateScale = 10000000.0; // stored degrees times 10^7

// The degrees of a coordinate as the logger stores it.
constexpr double CoordinateDegrees(std::int32_t stored) {
    return stored / kCoordinateScale;
}

// One on/off cycle: two consecutive data points, paired as the COMPOSITE file pairs them.
struct CycleSample {
    std::uint64_t time = 0; // logger time of the cycle's first point in file order
    double onDc = 0;        // volts
    double offDc = 0;
    double onAc = 0;
    double offAc = 0;
    DataPointRecord on; // the points as recorded: own times, millivolts
    DataPointRecord off;
};

// One waveform point. A burst is a run of waveform points with no other record between them.
struct WaveSample {
    std::uint64_t burst = 0; // 1 for the file's first burst
    std::uint64_t index = 0; // 0 for a burst's first point
    std::uint64_t time = 0;
    double ac = 0; // volts
    double dc = 0;
    WavePointRecord record;
};

struct GpsFix {
    std::uint64_t time = 0;
    double latitude = 0;  // degrees
    double longitude = 0; // degrees
    double altitude = 0;  // metres
    std::uint8_t satsVisible = 0;
    std::uint8_t satsInSolution = 0;
    std::uint8_t solutionValid = 0;
    GpsPointRecord record;
};

// Receives the records in file order. Every call is optional.
class RecordingVisitor {
  public:
    virtual ~RecordingVisitor() = default;
    // After the companion-field rule; comes first, once.
    virtual void OnHeader(const HeaderRecord&) {}
    // Every data point, paired or not; OnCycle follows for a point that completes a cycle.
    virtual void OnDataPoint(const DataPointRecord&) {}
    virtual void OnCycle(const CycleSample&) {}
    virtual void OnWavePoint(const WaveSample&) {}
    virtual void OnGpsFix(const GpsFix&) {}
};

enum class ReadOutcome {
    Complete,       // read to the end
    Damaged,        // read up to a record that cannot be read (see RecordingRead::stop)
    ReadError,      // the system failed to read the file (a failing disk, an unplugged drive)
    Stopped,        // ReadOptions::stop was set
    CannotOpen,     // missing, no permission (RecordingRead::systemError)
    NotRegularFile, // a folder, device or pipe: never opened
};

// Where and why reading stopped before the end of the file.
struct ReadStop {
    std::uint64_t offset = 0;              // byte offset of the record that could not be read
    ConversionResult code = kConversionOk; // the code the converter gives for the same file
    std::string reason;                    // "data point cut short", "unknown record type 7", ...
};

struct RecordingRead {
    ReadOutcome outcome = ReadOutcome::CannotOpen;
    std::uint64_t fileSize = 0;   // bytes, when opened
    std::uint64_t bytesRead = 0;  // bytes of the whole records handed to the visitor
    std::optional<ReadStop> stop; // Damaged and ReadError
    int systemError = 0;          // errno for CannotOpen

    // Every record was read (the visitor saw the whole file).
    bool Whole() const { return outcome == ReadOutcome::Complete; }
};

struct ReadOptions {
    // Polled between records; set from another thread to end the read early.
    const std::atomic<bool>* stop = nullptr;
    // Bytes read so far, updated now and then for a progress display.
    std::atomic<std::uint64_t>* progress = nullptr;
};

// Reads the file at path and hands every record to visitor.
RecordingRead ReadRecording(const std::string& path, RecordingVisitor& visitor,
                            const ReadOptions& options = {});

// "damaged at byte 1234: data point cut short", "cannot open: No such file or directory", ...
// Empty for a whole read.
std::string DescribeRead(const RecordingRead& read);

} // namespace kelsit
