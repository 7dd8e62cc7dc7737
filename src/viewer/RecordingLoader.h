#pragma once
// Reading recordings for the viewer through the core reader: where they are
// (the logger's folders, a folder of stored copies), a row of the list for
// each, and the series that the plots draw.

#include "RecordingSeries.h"
#include "RecordingTableModel.h"
#include "base/TimeConversions.h"
#include "recording/RecordingReader.h"
#include "survey/ChainagePlan.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <string>

namespace kelsit::viewer {

struct LoadedRecording {
    QString path;
    RecordingSeries series;
    RecordingRead read;
    bool hasHeader = false;
    QString problem; // empty when the whole file was read
};

struct FoundRecordings {
    QStringList files;
    QStringList unreadable; // folders that could not be listed, whole or in part
};

// The data files on a logger's drive, in the extraction's order.
FoundRecordings LoggerDataFiles(const QString& loggerRoot);
// The stored copies and data files under folder.
FoundRecordings RecordingFilesIn(const QString& folder);

// A copy of source with the same bytes is in destination under the name the
// converter gives it.
bool StoredIn(const QString& source, const HeaderRecord& header, const QString& destination);

// The viewer has no schedule editor and no UTC switch: its copies are named in local time.
constexpr NameStampZone kViewerNameStamps = NameStampZone::Local;

// One pass over the file for its row of the list. destination: where stored
// copies go, to tell whether a logger file is already there (may be empty).
RecordingEntry SummariseForList(const QString& path, RecordingSource source, const QString& destination);

// One pass over the file for its plots, its fixes placed by plan (else the
// recording is placed alone).
LoadedRecording LoadRecording(const QString& path, const std::atomic<bool>* stop = nullptr,
                              std::atomic<std::uint64_t>* progress = nullptr,
                              std::shared_ptr<const survey::RecordingPlan> plan = nullptr);

} // namespace kelsit::viewer
