#include "convert/PointLines.h"

namespace kelsit {

PassEnd PointLines::Write(DataFileReader& reader) {
    if (m_out.composite)
        m_compositeBatch.reserve(kCompositeBatchPoints);
    struct Steps {
        PointLines& lines;
        DataFileReader& reader;
        bool stopped = false;
        // Looked at once for each run of point records, not for each record.
        bool BeforeRecord() {
            stopped = lines.m_stop.stop_requested();
            return !stopped && lines.WritePointRun(reader);
        }
        bool OnWavePoint(const WavePointRecord& point) { return lines.OnWavePoint(point); }
        bool OnDataPoint(const DataPointRecord& point) { return lines.OnDataPoint(point); }
        bool OnGpsPoint(const GpsPointRecord& point) { return lines.OnGpsPoint(point); }
    } steps{*this, reader};
    PassEnd end;
    end.end = DispatchRecords(reader, steps, end.unknownType);
    end.stopped = steps.stopped;
    // The points batched before the end or the failure get their rows too;
    // after a stop, the files are not kept.
    if (m_out.composite && !m_out.composite->Failed() && !end.stopped)
        FeedCompositeBatch();
    return end;
}

bool PointLines::FeedCompositeBatch() {
    m_out.composite->FeedAll(m_compositeBatch);
    m_compositeBatch.clear();
    return !m_out.composite->Failed();
}

// Point records, nearly all of a recording, are taken whole from the reader's
// buffer in one loop instead of one request for each type byte and body. The
// run stops before anything else and before a record that may not be wholly
// buffered: the record-by-record path reads those, and tells every end.
bool PointLines::WritePointRun(DataFileReader& reader) {
    constexpr std::size_t kPointRecord = 1 + kPointBodySize;
    constexpr std::size_t kGpsRecord = 1 + kGpsBodySize; // the longest point record
    const std::span<const std::uint8_t> bytes = reader.Buffered();
    const std::uint8_t* p = bytes.data();
    const std::uint8_t* const end = p + bytes.size();
    bool ok = true;
    while (ok && static_cast<std::size_t>(end - p) >= kGpsRecord) {
        const std::uint8_t* const body = p + 1;
        switch (static_cast<RecordType>(*p)) {
        case RecordType::DataPoint:
            p += kPointRecord;
            ok = OnDataPoint(
                DecodeDataPoint(std::span<const std::uint8_t, kPointBodySize>(body, kPointBodySize)));
            continue;
        case RecordType::WavePoint:
            p += kPointRecord;
            ok = OnWavePoint(
                DecodeWavePoint(std::span<const std::uint8_t, kPointBodySize>(body, kPointBodySize)));
            continue;
        case RecordType::GpsPoint:
            p += kGpsRecord;
            ok = OnGpsPoint(DecodeGpsPoint(std::span<const std::uint8_t, kGpsBodySize>(body, kGpsBodySize)));
            continue;
        default:
            break;
        }
        break;
    }
    reader.Skip(static_cast<std::size_t>(p - bytes.data()));
    return ok;
}

} // namespace kelsit
