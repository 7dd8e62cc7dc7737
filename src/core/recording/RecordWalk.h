#pragma once
// The record loop behind ReadRecording, a template on the visitor so that a
// visitor known at compile time (the summary's counter) is called directly and
// what it does not use is never computed: listings run at disk speed.

#include "recording/CyclePairing.h"
#include "recording/DataFileReader.h"
#include "recording/RecordDispatch.h"
#include "recording/RecordingReader.h"

#include <cerrno>
#include <span>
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
    fix.latitude = CoordinateDegrees(record.latitude);
    fix.longitude = CoordinateDegrees(record.longitude);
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
        // The record count lives here, not in the walk, so it stays in a register.
        struct Steps {
            RecordWalk& walk;
            std::uint64_t count = 0;
            std::uint64_t nextPoll = kPollInterval;
            // Takes the run of points ahead, and polls every kPollInterval records.
            bool BeforeRecord() {
                ++count;
                count += walk.ReadPointRun();
                if (count >= nextPoll) {
                    nextPoll = (count / kPollInterval + 1) * kPollInterval;
                    if (walk.Poll())
                        return false;
                }
                return true;
            }
            bool OnWavePoint(const WavePointRecord& record) { return walk.OnWavePoint(record); }
            bool OnDataPoint(const DataPointRecord& record) { return walk.OnDataPoint(record); }
            bool OnGpsPoint(const GpsPointRecord& record) { return walk.OnGpsPoint(record); }
        } steps{*this};
        std::uint8_t type = 0;
        switch (DispatchRecords(m_reader, steps, type)) {
        case RecordsEnd::EndOfFile:
            m_read.outcome = ReadOutcome::Complete;
            return;
        case RecordsEnd::ByHandler: // stopped
            return;
        case RecordsEnd::ReadError:
            return Stop(kReadCopyFailed, "read error");
        case RecordsEnd::SecondHeader:
            return Stop(kSecondHeader, "second header record");
        case RecordsEnd::ShortWavePoint:
            return Stop(kShortWavePoint, "waveform point cut short");
        case RecordsEnd::ShortDataPoint:
            return Stop(kShortDataPoint, "data point cut short");
        case RecordsEnd::ShortGpsPoint:
            return Stop(kShortGpsPoint, "GPS fix cut short");
        case RecordsEnd::UnknownType:
            return Stop(kUnknownRecordType, "unknown record type " + std::to_string(type));
        }
    }

    bool OnWavePoint(const WavePointRecord& record) {
        m_read.bytesRead += kPointRecordSize;
        EnterBurst(m_inBurst, m_burst, m_burstIndex);
        GiveWavePoint(record, m_burst, m_burstIndex++);
        return true;
    }

    // A waveform point starts a burst unless one is open; the burst state is
    // passed in so that the run loop can keep it in locals.
    static void EnterBurst(bool& inBurst, std::uint64_t& burst, std::uint64_t& burstIndex) {
        if (!inBurst) {
            ++burst;
            burstIndex = 0;
            inBurst = true;
        }
    }

    // A waveform point of the open burst, index within it.
    void GiveWavePoint(const WavePointRecord& record, std::uint64_t burst, std::uint64_t index) {
        WaveSample sample;
        sample.burst = burst;
        sample.index = index;
        sample.time = record.time;
        sample.ac = record.ac / kMillivoltsPerVolt;
        sample.dc = record.dc / kMillivoltsPerVolt;
        sample.record = record;
        m_visitor.OnWavePoint(sample);
    }

    bool OnDataPoint(const DataPointRecord& record) {
        m_inBurst = false;
        m_read.bytesRead += kPointRecordSize;
        m_visitor.OnDataPoint(record);
        if (const std::optional<CyclePairing::Pair> pair = m_pairing.Feed(record))
            m_visitor.OnCycle(MakeCycle(*pair, m_pairing.OnFirst()));
        return true;
    }

    bool OnGpsPoint(const GpsPointRecord& record) {
        m_inBurst = false;
        m_read.bytesRead += kGpsRecordSize;
        m_visitor.OnGpsFix(MakeFix(record));
        return true;
    }

    // Data points and waveform points come in long runs, most of every
    // recording: they are taken whole from the reader's buffer in one tight
    // loop, without a request for each type byte and body. Stops before
    // anything else, and before a point that is not wholly buffered, which the
    // record-by-record path then reads. Gives the number of points taken.
    std::uint64_t ReadPointRun() {
        const std::span<const std::uint8_t> bytes = m_reader.Buffered();
        const std::uint8_t* p = bytes.data();
        const std::uint8_t* const end = p + bytes.size();
        if (!StartsPoint(p, end))
            return 0;
        // Local copies stay in registers. Not the pairing: written back whole
        // right after its parts change, a copy would stall the processor.
        CyclePairing& pairing = m_pairing;
        bool inBurst = m_inBurst;
        std::uint64_t burst = m_burst;
        std::uint64_t burstIndex = m_burstIndex;
        while (StartsPoint(p, end)) {
            if (*p == static_cast<std::uint8_t>(RecordType::DataPoint)) {
                inBurst = false;
                // A whole cycle ahead: its two points go straight into one, as Feed would pair them.
                if (pairing.AwaitingFirst() && static_cast<std::size_t>(end - p) >= 2 * kPointRecordSize &&
                    p[kPointRecordSize] == static_cast<std::uint8_t>(RecordType::DataPoint)) {
                    const CyclePairing::Pair pair{
                        DecodeDataPoint(std::span<const std::uint8_t, kPointBodySize>(p + 1, kPointBodySize)),
                        DecodeDataPoint(std::span<const std::uint8_t, kPointBodySize>(
                            p + kPointRecordSize + 1, kPointBodySize))};
                    p += 2 * kPointRecordSize;
                    m_visitor.OnDataPoint(pair.first);
                    m_visitor.OnDataPoint(pair.second);
                    m_visitor.OnCycle(MakeCycle(pair, pairing.OnFirst()));
                    continue;
                }
                const DataPointRecord record =
                    DecodeDataPoint(std::span<const std::uint8_t, kPointBodySize>(p + 1, kPointBodySize));
                p += kPointRecordSize;
                m_visitor.OnDataPoint(record);
                if (const std::optional<CyclePairing::Pair> pair = pairing.Feed(record))
                    m_visitor.OnCycle(MakeCycle(*pair, pairing.OnFirst()));
                continue;
            }
            // The rest of a burst: where it ends is found in a loop of its own,
            // all a visitor that ignores waveform points needs.
            const std::uint8_t* burstEnd = p + kPointRecordSize;
            while (static_cast<std::size_t>(end - burstEnd) >= kPointRecordSize &&
                   *burstEnd == static_cast<std::uint8_t>(RecordType::WavePoint))
                burstEnd += kPointRecordSize;
            EnterBurst(inBurst, burst, burstIndex);
            for (; p != burstEnd; p += kPointRecordSize)
                GiveWavePoint(
                    DecodeWavePoint(std::span<const std::uint8_t, kPointBodySize>(p + 1, kPointBodySize)),
                    burst, burstIndex++);
        }
        m_inBurst = inBurst;
        m_burst = burst;
        m_burstIndex = burstIndex;
        const auto used = static_cast<std::size_t>(p - bytes.data());
        m_reader.Skip(used);
        m_read.bytesRead += used;
        return used / kPointRecordSize;
    }

    // Whether a whole data or waveform point starts at p.
    static bool StartsPoint(const std::uint8_t* p, const std::uint8_t* end) {
        return static_cast<std::size_t>(end - p) >= kPointRecordSize &&
               (*p == static_cast<std::uint8_t>(RecordType::DataPoint) ||
                *p == static_cast<std::uint8_t>(RecordType::WavePoint));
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
