#pragma once
// The CSV lines the point records become, in the files one pass over the
// records writes. One pass may write all four; on two cores, two passes over
// the same copy write two each, so that each core formats and writes bytes of
// its own instead of handing them to the other.

#include "convert/CompositePairer.h"
#include "convert/CsvWriters.h"
#include "recording/DataFileReader.h"
#include "recording/DataFileRecords.h"
#include "recording/RecordDispatch.h"

#include <cstdint>
#include <stop_token>
#include <vector>

namespace kelsit {

// The open files of a pass; null for those another pass writes.
struct PointOutputs {
    OutputFile* rkm = nullptr;
    OutputFile* wav = nullptr;
    OutputFile* gps = nullptr;
    CompositePairer* composite = nullptr;
};

// Why a pass ended, and the byte of an unknown record type.
struct PassEnd {
    RecordsEnd end = RecordsEnd::EndOfFile;
    std::uint8_t unknownType = 0;
    bool stopped = false; // a stop request ended it between two records (end is ByHandler)
};

class PointLines {
  public:
    // A stop requested through `stop` ends the pass at the next record boundary.
    explicit PointLines(const PointOutputs& outputs, std::stop_token stop = {})
        : m_out(outputs), m_stop(std::move(stop)) {}

    // Writes the lines of the records from the reader's position to their
    // end, or to the first failed write (ByHandler), or to a stop. Every data
    // point read before the end or a failed write gets its COMPOSITE row.
    PassEnd Write(DataFileReader& reader);

  private:
    // One line per record (and the data point to the COMPOSITE batch); false
    // once a write failed. Inline in the record loop: a call for each record
    // cost 4 % of a conversion's instructions.
    [[gnu::always_inline]] bool OnWavePoint(const WavePointRecord& point) {
        if (!m_out.wav)
            return true;
        AppendWavePointLine(*m_out.wav, m_wavTimes, point);
        return !m_out.wav->Failed();
    }
    [[gnu::always_inline]] bool OnDataPoint(const DataPointRecord& point) {
        if (m_out.rkm) {
            AppendDataPointLine(*m_out.rkm, m_rkmTimes, point);
            if (m_out.rkm->Failed())
                return false;
        }
        if (m_out.composite) {
            m_compositeBatch.push_back(point);
            if (m_compositeBatch.size() == kCompositeBatchPoints)
                return FeedCompositeBatch();
        }
        return true;
    }
    [[gnu::always_inline]] bool OnGpsPoint(const GpsPointRecord& point) {
        if (!m_out.gps)
            return true;
        AppendGpsPointLine(*m_out.gps, m_gpsTimes, point);
        return !m_out.gps->Failed();
    }

    bool WritePointRun(DataFileReader& reader);
    bool FeedCompositeBatch();

    const PointOutputs m_out;
    const std::stop_token m_stop;
    LineTimeTexts m_rkmTimes;
    LineTimeTexts m_wavTimes;
    LineTimeTexts m_gpsTimes;
    // The data points for the COMPOSITE file, paired a batch at a time so that
    // the pairing stays in registers.
    static constexpr std::size_t kCompositeBatchPoints = 4096;
    std::vector<DataPointRecord> m_compositeBatch;
};

} // namespace kelsit
