#include "recording/RecordingSummary.h"

#include "recording/RecordWalk.h"

#include <algorithm>
#include <cstdint>

namespace kelsit {
namespace {

// Called directly by the record loop (no virtual calls), so the cycles and
// fixes it only counts are never built. Counts are kept here and handed to
// the summary at the end.
class SummaryCounter final {
  public:
    void OnHeader(const HeaderRecord& header) { m_header = header; }
    void OnDataPoint(const DataPointRecord& point) {
        ++m_dataPoints;
        SeeTime(point.time);
    }
    void OnCycle(const CycleSample&) { ++m_cycles; }
    void OnWavePoint(const WaveSample& sample) {
        ++m_wavePoints;
        m_waveBursts = sample.burst;
        SeeTime(sample.time);
    }
    void OnGpsFix(const GpsFix& fix) {
        ++m_gpsFixes;
        SeeTime(fix.time);
    }

    void Fill(RecordingSummary& summary) const {
        summary.header = m_header;
        summary.dataPoints = m_dataPoints;
        summary.cycles = m_cycles;
        summary.waveBursts = m_waveBursts;
        summary.wavePoints = m_wavePoints;
        summary.gpsFixes = m_gpsFixes;
        if (m_anyTime) {
            summary.firstTime = m_firstTime;
            summary.lastTime = m_lastTime;
        }
    }

  private:
    // Records are not always in time order (a clock set back mid-recording).
    void SeeTime(std::uint64_t time) {
        m_anyTime = true;
        m_firstTime = std::min(m_firstTime, time);
        m_lastTime = std::max(m_lastTime, time);
    }

    std::optional<HeaderRecord> m_header;
    std::uint64_t m_dataPoints = 0;
    std::uint64_t m_cycles = 0;
    std::uint64_t m_waveBursts = 0;
    std::uint64_t m_wavePoints = 0;
    std::uint64_t m_gpsFixes = 0;
    bool m_anyTime = false;
    std::uint64_t m_firstTime = UINT64_MAX;
    std::uint64_t m_lastTime = 0;
};

} // namespace

RecordingSummary SummarizeRecording(const std::string& path, const ReadOptions& options) {
    RecordingSummary summary;
    summary.path = path;
    SummaryCounter counter;
    summary.read = detail::WalkRecording(path, counter, options);
    counter.Fill(summary);
    return summary;
}

} // namespace kelsit
