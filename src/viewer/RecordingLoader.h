#pragma once
// Reading recordings for the viewer through the core reader: where they are
// (the logger's folders, a folder of stored copies), a row of the list for
// each, and the series that the plots draw.

#include "RecordingReader.h"
#include "RecordingSeries.h"
#include "RecordingTableModel.h"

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

// The data files on a logger's drive, in its folders "S???????." and files
// "DRVX????.rkm", sorted by path.
QStringList LoggerDataFiles(const QString& loggerRoot);
// The stored copies ("*.RKM") and raw data files ("*.rkm") directly in folder,
// and the data files of a copy of the logger's card kept there.
QStringList RecordingFilesIn(const QString& folder);

// The path of source's copy in destination, if one with the same bytes is
// there under the name the converter gives it; empty otherwise.
QString StoredCopyOf(const QString& source, const HeaderRecord& header, const QString& destination);

// One pass over the file for its row of the list. destination: where stored
// copies go, to tell whether a logger file is already there (may be empty).
RecordingEntry SummariseForList(const QString& path, RecordingSource source, const QString& destination);

// One pass over the file for its plots.
LoadedRecording LoadRecording(const QString& path, const std::atomic<bool>* stop = nullptr,
                              std::atomic<std::uint64_t>* progress = nullptr);

} // namespace kelsit::viewer
