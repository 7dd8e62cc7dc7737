#pragma once
// The record loop behind ReadRecording, a template on the visitor so that a
// visitor known at compile time (the summary's counter) is called directly and
// what it does not use is never computed: listings run at disk speed.

#include "recording/CyclePairing.h"
#include "recording/DataFileReader.h"
#include "recording/RecordingReader.h"

#include <cerrno>
#include <sys/stat.h>

namespace kelsit::detail {

// How often (in records) the stop flag and the progress count are looked at.
constexpr std::uint64_t kPollInterval = 64 * 1024;

constexpr std::uint64_t kHeaderRecordSize = 1 + kHeaderBodySize;
constexpr std::uint64_t kPointRecordSize = 1 + kPointBodySize;
constexpr std::uint64_t kGpsRecordSize = 1 + kGpsBodySize;

inline CycleSample MakeCycle(const CyclePairing::Pair& pair, bool onFirst) {
    CycleSample cycle;
    cycle.time = pair.first.time;
    cycle.on = onFirst ? pair.first : pair.second;
    cycle.off = onFirst ? pair.second : pair.first;
    cycle.onDc = cycle.on.dc / kMillivoltsPerVolt;
    cycle.offDc = cycle.off.dc / kMillivoltsPerVolt;
    cycle.onAc = cycle.on.ac / kMillivoltsPerVolt;
    cycle.offAc = cycle.off.ac / kMillivoltsPerVolt;
    return cycle;
}

inline GpsFix MakeFix(const GpsPointRecord& record) {
    GpsFix fix;
    fix.time = record.time;
    fix.latitude = record.latitude / kCoordinateScale;
    fix.longitude = record.longitude / kCoordinateScale;
    fix.altitude = record.altitude;
    fix.satsVisible = record.satsVisible;
    fix.satsInSolution = record.satsInSolution;
    fix.solutionValid = record.solutionValid;
    fix.record = record;
    return fix;
}

template <typename Visitor> class RecordWalk {
  public:
    RecordWalk(DataFileReader& reader, Visitor& visitor, const ReadOptions& options, RecordingRead& read)
        : m_reader(reader), m_visitor(visitor), m_options(options), m_read(read) {}

    void Run() {
        if (ReadHeader())
            ReadRecords();
        if (m_options.progress)
            m_options.progress->store(m_read.bytesRead, std::memory_order_relaxed);
    }

  private:
    // Ends the walk as damaged (or failed, when the reader saw an I/O error).
    void Stop(ConversionResult code, std::string reason) {
        if (m_reader.ReadErrorSeen()) {
            m_read.outcome = ReadOutcome::ReadError;
            m_read.stop = ReadStop{m_read.bytesRead, kReadCopyFailed, "read error"};
            return;
        }
        m_read.outcome = ReadOutcome::Damaged;
        m_read.stop = ReadStop{m_read.bytesRead, code, std::move(reason)};
    }

    bool ReadHeader() {
        std::uint8_t type = 0;
        const TypeByteResult first = m_reader.ReadTypeByte(type);
        if (first != TypeByteResult::Read) {
            Stop(kNoHeaderFirst, "empty file");
            return false;
        }
        if (type != static_cast<std::uint8_t>(RecordType::Header)) {
            Stop(kNoHeaderFirst, "does not begin with a header record");
            return false;
        }
        HeaderRecord header;
        if (!m_reader.ReadHeader(header)) {
            Stop(kCreateCompositeOrShortHeader, "header record cut short");
            return false;
        }
        ApplyCompanionFieldRule(header);
        m_pairing.Start(header);
        m_read.bytesRead = kHeaderRecordSize;
        m_visitor.OnHeader(header);
        return true;
    }

    void ReadRecords() {
        for (std::uint64_t count = 1;; ++count) {
            if (count % kPollInterval == 0 && Poll())
                return;
            std::uint8_t type = 0;
            const TypeByteResult next = m_reader.ReadTypeByte(type);
            if (next == TypeByteResult::EndOfFile) {
                m_read.outcome = ReadOutcome::Complete;
                return;
            }
            if (next == TypeByteResult::ReadError) {
                Stop(kReadCopyFailed, "read error");
                return;
            }
            if (!ReadRecord(type))
                return;
        }
    }

    // True when the walk is to stop.
    bool Poll() {
        if (m_options.progress)
            m_options.progress->store(m_read.bytesRead, std::memory_order_relaxed);
        if (m_options.stop && m_options.stop->load(std::memory_order_relaxed)) {
            m_read.outcome = ReadOutcome::Stopped;
            return true;
        }
        return false;
    }

    bool ReadRecord(std::uint8_t type) {
        switch (static_cast<RecordType>(type)) {
        case RecordType::Header:
            Stop(kSecondHeader, "second header record");
            return false;
        case RecordType::WavePoint:
            return ReadWavePoint();
        case RecordType::DataPoint:
            return ReadDataPoint();
        case RecordType::GpsPoint:
            return ReadGpsPoint();
        }
        Stop(kUnknownRecordType, "unknown record type " + std::to_string(type));
        return false;
    }

    bool ReadWavePoint() {
        WavePointRecord record;
        if (!m_reader.ReadWavePoint(record)) {
            Stop(kShortWavePoint, "waveform point cut short");
            return false;
        }
        if (!m_inBurst) {
            ++m_burst;
            m_burstIndex = 0;
            m_inBurst = true;
        }
        WaveSample sample;
        sample.burst = m_burst;
        sample.index = m_burstIndex++;
        sample.time = record.time;
        sample.ac = record.ac / kMillivoltsPerVolt;
        sample.dc = record.dc / kMillivoltsPerVolt;
        sample.record = record;
        m_read.bytesRead += kPointRecordSize;
        m_visitor.OnWavePoint(sample);
        return true;
    }

    bool ReadDataPoint() {
        DataPointRecord record;
        if (!m_reader.ReadDataPoint(record)) {
            Stop(kShortDataPoint, "data point cut short");
            return false;
        }
        m_inBurst = false;
        m_read.bytesRead += kPointRecordSize;
        m_visitor.OnDataPoint(record);
        if (const std::optional<CyclePairing::Pair> pair = m_pairing.Feed(record))
            m_visitor.OnCycle(MakeCycle(*pair, m_pairing.OnFirst()));
        return true;
    }

    bool ReadGpsPoint() {
        GpsPointRecord record;
        if (!m_reader.ReadGpsPoint(record)) {
            Stop(kShortGpsPoint, "GPS fix cut short");
            return false;
        }
        m_inBurst = false;
        m_read.bytesRead += kGpsRecordSize;
        m_visitor.OnGpsFix(MakeFix(record));
        return true;
    }

    DataFileReader& m_reader;
    Visitor& m_visitor;
    const ReadOptions& m_options;
    RecordingRead& m_read;
    CyclePairing m_pairing;
    bool m_inBurst = false;
    std::uint64_t m_burst = 0;
    std::uint64_t m_burstIndex = 0;
};

// Reads the file at path and hands every record to visitor.
template <typename Visitor>
RecordingRead WalkRecording(const std::string& path, Visitor& visitor, const ReadOptions& options) {
    RecordingRead read;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        read.systemError = errno;
        return read;
    }
    // A pipe or device could block the open or never end.
    if (!S_ISREG(info.st_mode)) {
        read.outcome = ReadOutcome::NotRegularFile;
        return read;
    }
    DataFileReader reader;
    if (!reader.Open(path)) {
        read.systemError = errno;
        return read;
    }
    read.fileSize = static_cast<std::uint64_t>(info.st_size);
    RecordWalk<Visitor>(reader, visitor, options, read).Run();
    return read;
}

} // namespace kelsit::detail
