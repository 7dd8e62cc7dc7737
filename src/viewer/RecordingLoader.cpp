/*
 * Finds recordings on disk and makes one pass over a file with the core reader, either for its row
 * in the list or for the series its plots draw. A full load passes records straight from the walk
 * into a RecordingSeriesBuilder, which gets the file size and the plan before the first record
 * arrives. What went wrong travels in the result as text, beside whatever was read.
 */
#include "RecordingLoader.h"

#include "PathText.h"
#include "base/TimeConversions.h"
#include "convert/CopyName.h"
#include "logger/LoggerDataFiles.h"
#include "recording/OutputNames.h"
#include "recording/RecordWalk.h"
#include "recording/RecordingSummary.h"

#include <QDir>
#include <QFileInfo>

namespace kelsit::viewer {
namespace {

// Hands each record to the series builder. Called directly by the record
// loop, not through RecordingVisitor: the millions of points of a long
// recording then cost no virtual call each.
class SeriesVisitor final {
  public:
    // The builder ties its chainage track to the plan it holds at this moment, so a plan set after
    // the header would not reach the track.
    void OnHeader(const HeaderRecord& header) {
        builder.SetHeader(header);
        hasHeader = true;
    }
    void OnDataPoint(const DataPointRecord&) {} // only the cycles are drawn
    void OnCycle(const CycleSample& cycle) {
        builder.AddCycle(cycle.time, cycle.onDc, cycle.offDc, cycle.onAc, cycle.offAc);
    }
    void OnWavePoint(const WaveSample& point) {
        builder.AddWavePoint(point.burst, point.time, point.dc, point.ac);
    }
    void OnGpsFix(const GpsFix& fix) { builder.AddFix(fix); }

    RecordingSeriesBuilder builder;
    bool hasHeader = false;
};

} // namespace

namespace {

FoundRecordings Found(const RecordingList& list) {
    FoundRecordings found;
    for (const std::string& file : list.files)
        found.files << PathText(file);
    for (const std::string& folder : list.unreadable)
        found.unreadable << PathText(folder);
    return found;
}

} // namespace

FoundRecordings LoggerDataFiles(const QString& loggerRoot) {
    std::string root = PathBytes(loggerRoot);
    // An empty root becomes "/", and "/media/logger" becomes "/media/logger/".
    if (root.empty() || root.back() != '/')
        root += '/';
    return Found(ListLoggerDataFiles(root));
}

FoundRecordings RecordingFilesIn(const QString& folder) {
    return Found(FindRecordings({PathBytes(QDir(folder).absolutePath())}));
}

bool StoredIn(const QString& source, const HeaderRecord& header, const QString& destination) {
    // QDir takes an empty path as the working directory, so without this test a copy lying there
    // would count as stored.
    if (destination.isEmpty())
        return false;
    const std::string prefix = PathBytes(QDir(destination).absolutePath()) + "/";
    const NameStamp stamp = MakeNameStamp(header.fileStartDate, kViewerNameStamps);
    return ChooseCopyStem(MakeNameStem(prefix, header, stamp), PathBytes(source)).alreadyStored;
}

RecordingEntry SummariseForList(const QString& path, RecordingSource source, const QString& destination) {
    const RecordingSummary summary = SummarizeRecording(PathBytes(path));
    RecordingEntry entry;
    entry.path = path;
    entry.source = source;
    entry.size = summary.read.fileSize;
    entry.readable = summary.header.has_value();
    entry.problem = QString::fromStdString(DescribeRead(summary.read));
    if (summary.read.stop && summary.read.outcome == ReadOutcome::Damaged)
        entry.damagedAt = summary.read.stop->offset;
    // Without a header these fields keep the entry's defaults, and no stored copy is looked for,
    // since its name is made from the header.
    if (summary.header) {
        entry.stationSeries = summary.header->stationSeries;
        entry.chainage = summary.header->chainage;
        entry.firmware = summary.header->firmwareVersion;
        entry.start = summary.header->fileStartDate;
        if (source == RecordingSource::Logger)
            entry.storedInDestination = StoredIn(path, *summary.header, destination);
    }
    entry.durationMs = summary.Duration();
    entry.cycles = summary.cycles;
    entry.waveBursts = summary.waveBursts;
    entry.gpsFixes = summary.gpsFixes;
    return entry;
}

LoadedRecording LoadRecording(const QString& path, const std::atomic<bool>* stop,
                              std::atomic<std::uint64_t>* progress,
                              std::shared_ptr<const survey::RecordingPlan> plan) {
    SeriesVisitor visitor;
    // The builder also keeps the size to bound the room it reserves later for wave points and
    // fixes.
    visitor.builder.ReserveFor(static_cast<std::uint64_t>(QFileInfo(path).size()));
    visitor.builder.SetPlan(plan ? plan : survey::PlanRecording(PathBytes(path), {}));
    LoadedRecording loaded;
    loaded.path = path;
    loaded.read = detail::WalkRecording(PathBytes(path), visitor, ReadOptions{stop, progress});
    loaded.hasHeader = visitor.hasHeader;
    // Finish works out the plot along the line from the fixes and cycles gathered, also when the
    // walk ended early, then moves the series out, so the builder is spent after it.
    loaded.series = visitor.builder.Finish();
    loaded.problem = QString::fromStdString(DescribeRead(loaded.read));
    return loaded;
}

} // namespace kelsit::viewer
