/*
 * Reads a recording once and returns its counts, time range, header and read result without
 * keeping the data records. SummarizeRecording hands ReadRecording a visitor that holds a
 * reference to the summary, so each record updates the returned object directly.
 */
#include "RecordingSummary.h"

#include <algorithm>

namespace kelsit {
namespace {

class SummaryCounter final : public RecordingVisitor {
  public:
    explicit SummaryCounter(RecordingSummary& summary) : m_summary(summary) {}

    void OnHeader(const HeaderRecord& header) override { m_summary.header = header; }
    void OnDataPoint(const DataPointRecord& point) override {
        ++m_summary.dataPoints;
        SeeTime(point.time);
    }
    // Cycles are counted but do not widen the time range.
    void OnCycle(const CycleSample&) override { ++m_summary.cycles; }
    void OnWavePoint(const WaveSample& sample) override {
        ++m_summary.wavePoints;
        // Takes the burst value of the latest sample, not a count of changes or the largest value.
        m_summary.waveBursts = sample.burst;
        SeeTime(sample.time);
    }
    void OnGpsFix(const GpsFix& fix) override {
        ++m_summary.gpsFixes;
        SeeTime(fix.time);
    }

  private:
    // Records are not always in time order (a clock set back mid-recording).
    void SeeTime(std::uint64_t time) {
        // An empty optional means no time yet, so a time of 0 still counts.
        m_summary.firstTime = m_summary.firstTime ? std::min(*m_summary.firstTime, time) : time;
        m_summary.lastTime = m_summary.lastTime ? std::max(*m_summary.lastTime, time) : time;
    }

    RecordingSummary& m_summary;
};

} // namespace

RecordingSummary SummarizeRecording(const std::string& path, const ReadOptions& options) {
    RecordingSummary summary;
    summary.path = path;
    SummaryCounter counter(summary);
    summary.read = ReadRecording(path, counter, options);
    return summary;
}

} // namespace kelsit
