#pragma once
// Writing logger data files, which the logger itself does in the field: for
// tests, benchmarks, demonstrations and a simulated logger drive. Records are
// encoded exactly as the reader decodes them; a generator makes a realistic
// recording from a seed.

#include "base/SplitMix64.h"
#include "recording/DataFileRecords.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kelsit {

// One whole record each, type byte first.
std::array<std::uint8_t, 1 + kHeaderBodySize> EncodeRecord(const HeaderRecord& header);
std::array<std::uint8_t, 1 + kPointBodySize> EncodeRecord(const WavePointRecord& point);
std::array<std::uint8_t, 1 + kPointBodySize> EncodeRecord(const DataPointRecord& point);
std::array<std::uint8_t, 1 + kGpsBodySize> EncodeRecord(const GpsPointRecord& point);

// Sets the notes field: the text, cut to 256 bytes, then zeros.
void SetNotes(HeaderRecord& header, std::string_view text);

// Appends encoded records to a byte buffer.
class DataFileBuilder {
  public:
    DataFileBuilder& Add(const HeaderRecord& header);
    DataFileBuilder& Add(const WavePointRecord& point);
    DataFileBuilder& Add(const DataPointRecord& point);
    DataFileBuilder& Add(const GpsPointRecord& point);
    // Raw bytes, e.g. a stray type byte or part of a record.
    DataFileBuilder& AddBytes(std::span<const std::uint8_t> bytes);
    DataFileBuilder& AddBytes(std::initializer_list<std::uint8_t> bytes);
    // Drops the last `count` bytes, e.g. to cut a record short.
    DataFileBuilder& DropLast(std::size_t count);

    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }
    std::size_t Size() const { return m_bytes.size(); }
    void Clear() { m_bytes.clear(); }

    // Writes the bytes to a new file (replacing one); false on any error.
    bool WriteFile(const std::string& path) const;

  private:
    std::vector<std::uint8_t> m_bytes;
};

// How a survey crew walks a recording: at a steady pace along a straight line,
// with one stop at a test post, across one short stretch where the protection
// is poor. Times are milliseconds from the recording's start; whole numbers
// throughout, so that a seed gives the same recording on every machine.
struct CrewWalk {
    std::uint32_t millimetresPerSecond = 1000;
    // The line's direction: units of 1e-7 degrees per metre walked; 74 north
    // and 84 east is a metre north-east at 52 degrees north.
    std::int32_t latitudePerMetre = 74;
    std::int32_t longitudePerMetre = 84;
    std::uint64_t stopAt = 10 * 60000; // the crew reaches the test post ...
    std::uint64_t stopFor = 2 * 60000; // ... and measures there this long
    std::uint64_t poorFrom = 0;        // the poor stretch's start and length in time;
    std::uint64_t poorFor = 0;         // 0: none
    std::int32_t poorShift = 130;      // mV: On and Off that much less negative there
};

// What a generated recording looks like. The defaults describe a survey with
// a one-second interrupter cycle, firmware 1.11 and a TVX1 companion.
struct RecordingOptions {
    std::uint64_t seed = 1;
    std::uint64_t targetSize = 64 * 1024; // bytes; the file ends at the first cycle that reaches it
    bool cycleOnFirst = true;
    std::uint16_t firmwareVersion = 111;
    std::uint16_t tvx1FirmwareVersion = 115;
    std::uint64_t startTime = 451234567890; // 2014-04-19 14:56:07.890 UTC
    std::uint32_t stationSeries = 42;
    std::uint32_t chainage = 1500;
    std::uint32_t serialNumber = 100123;
    std::uint16_t cycleDuration = 1000;   // ms
    std::uint16_t offDuration = 200;      // ms
    std::uint16_t onOffset = 300;         // ms into the on period
    std::uint16_t offOffset = 100;        // ms into the off period
    std::uint16_t wavePrintInterval = 10; // minutes between waveform bursts
    std::uint16_t wavePointsPerBurst = 100;
    std::uint32_t gpsInterval = 60; // seconds between GPS fixes
    std::int32_t onDc = -1200;      // mV
    std::int32_t offDc = -900;      // mV
    std::string notes = "Sample survey\nPipeline section A, \"north\" leg";
    // Where the walk starts (the header's position), units of 1e-7 degrees.
    std::int32_t latitude = 523456789;  // 52.3456789 degrees north
    std::int32_t longitude = -14567890; // 1.4567890 degrees west
    // Without a crew's walk, each fix lies 100 units north and east of the one
    // before, however far apart in time (tests and benchmarks rely on its bytes).
    std::optional<CrewWalk> walk;
};

// The header record of a generated recording.
HeaderRecord MakeRecordingHeader(const RecordingOptions& options);

// Produces a recording record by record: the header, then one on/off cycle at
// a time with the waveform bursts and GPS fixes that fall due in it. The same
// options and seed always give the same bytes.
class RecordingGenerator {
  public:
    explicit RecordingGenerator(const RecordingOptions& options);

    void AppendHeader(DataFileBuilder& builder);
    void AppendCycle(DataFileBuilder& builder);

  private:
    std::int32_t Noise(std::int32_t amplitude);
    // mV added to the readings at time: the crew walk's poor stretch, else 0.
    std::int32_t PoorShift(std::uint64_t time) const;
    DataPointRecord Point(std::uint64_t time, bool on);
    void AppendWaveBurst(DataFileBuilder& builder, std::uint64_t start, bool on);
    void AppendGpsFix(DataFileBuilder& builder, std::uint64_t time);

    RecordingOptions m_options;
    SplitMix64 m_random;
    std::uint64_t m_cycle = 0;
    std::uint64_t m_nextBurst = 0;
    std::uint64_t m_nextFix = 0;
    std::uint32_t m_fixCount = 0;
};

// A whole generated recording in memory (for small target sizes).
std::vector<std::uint8_t> MakeRecording(const RecordingOptions& options);

// Streams a generated recording to a file, holding only a small piece of it in
// memory at a time; false on any write error.
bool WriteRecording(const std::string& path, const RecordingOptions& options);

} // namespace kelsit
