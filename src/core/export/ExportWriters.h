#pragma once
// The writers behind ExportRecording, one per format. Each reads the source
// again record by record (memory stays flat) and puts its files in place.

#include "export/RecordingExport.h"
#include "recording/NearestCycle.h"
#include "recording/RecordingSummary.h"
#include "survey/Chainage.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kelsit {

class XmlExportWriter;

struct ExportJob {
    std::string source;
    RecordingSummary summary; // from a first pass: the header and how far the file reads
    std::string base;         // destination prefix and stem
    ExportOptions options;
    std::shared_ptr<const survey::RecordingPlan> plan; // where its fixes lie along the line
};

struct WriterResult {
    bool ok = true;
    std::vector<std::string> files;
    std::string failedFile;
    std::optional<RecordingRead> read; // the writer's own last pass over the source
};

// Writes job's files with the writer of its format and fills result's outcome,
// files and read from what the writer did.
void WriteExport(const ExportJob& job, ExportResult& result);

// A line for the export itself when the source is damaged; empty when it is whole.
std::string DamageNote(const RecordingRead& read);

// Coordinates a map can show: latitude within +-90, longitude within +-180.
bool OnTheMap(const GpsPointRecord& fix);

// Where a fix stands for position along the line.
struct FixPosition {
    std::optional<survey::FixRejection> rejection; // nothing: accepted
    std::optional<double> chainage;                // of an accepted fix, metres
};

// A pass of a map export: each fix a map can show goes to Write with the cycle
// nearest to it in time; Position() tells, during Write, whether the fix counts
// for position. Call Finish after the pass.
class MapFixPass : public RecordingVisitor {
  public:
    explicit MapFixPass(std::shared_ptr<const survey::RecordingPlan> plan)
        : m_track(std::move(plan)),
          m_nearest([this](const GpsFix& fix, const std::optional<CycleSample>& cycle) {
              m_position = m_positions.front();
              m_positions.pop_front();
              Write(fix, cycle);
          }) {}

    void OnCycle(const CycleSample& cycle) override { m_nearest.OnCycle(cycle); }
    void OnGpsFix(const GpsFix& fix) override {
        FixPosition position{m_track.Feed(fix), std::nullopt};
        if (!position.rejection)
            position.chainage = m_track.Last()->chainage;
        if (!OnTheMap(fix.record))
            return;
        m_positions.push_back(position);
        m_nearest.OnGpsFix(fix);
    }
    void Finish() { m_nearest.Finish(); }

  protected:
    virtual void Write(const GpsFix& fix, const std::optional<CycleSample>& cycle) = 0;
    const FixPosition& Position() const { return m_position; }

  private:
    survey::ChainageTrack m_track;
    std::deque<FixPosition> m_positions; // of the fixes waiting for their cycle
    FixPosition m_position;
    NearestCycle m_nearest;
};

// Only the fixes that count for position make the track.
class AcceptedFixes {
  public:
    bool Accept(const GpsFix& fix) { return !m_filter.Judge(fix) && OnTheMap(fix.record); }

  private:
    survey::FixFilter m_filter;
};

// "0000042 ch 1500 m 2014-04-19T14:56:07.890Z": station series, the header's
// chainage and time, for the recording as a whole.
std::string FixTitle(const HeaderRecord& header, std::uint64_t time);

// Metres with one decimal, "1513.0", as the chainage fields give them.
std::string MetresText(double metres);

// "0000042 ch 1513.0 m 2014-04-19T14:56:07.890Z": a point's station series, its
// own chainage and time; "0000042 2014-04-19T14:56:07.890Z" for a fix that
// does not count for position, which has no chainage.
std::string PointTitle(const HeaderRecord& header, const std::optional<double>& chainage, std::uint64_t time);

// The recording in one line: station series, chainage, start and damage.
std::string RecordingDescription(const ExportJob& job, const RecordingRead& read);

// BASE.EXTENSION as one XML document in a checked, flushed export file; body
// writes the document and gives its own last pass over the source.
WriterResult WriteXmlExport(const ExportJob& job, const char* extension,
                            const std::function<RecordingRead(XmlExportWriter&)>& body);

WriterResult WriteTidyCsv(const ExportJob& job);
WriterResult WriteXlsx(const ExportJob& job);
WriterResult WriteKml(const ExportJob& job);
WriterResult WriteGpx(const ExportJob& job);

} // namespace kelsit
