#include "RecordingLoader.h"

#include "DirectorySearch.h"
#include "FileCopy.h"
#include "OutputNames.h"
#include "RecordingSummary.h"
#include "TimeConversions.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <sys/stat.h>

namespace kelsit::viewer {
namespace {

std::string Native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString FromNative(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// Hands each record to the series builder.
class SeriesVisitor final : public RecordingVisitor {
  public:
    void OnHeader(const HeaderRecord& header) override {
        builder.SetHeader(header);
        hasHeader = true;
    }
    void OnCycle(const CycleSample& cycle) override {
        builder.AddCycle(cycle.time, cycle.onDc, cycle.offDc, cycle.onAc, cycle.offAc);
    }
    void OnWavePoint(const WaveSample& point) override {
        builder.AddWavePoint(point.burst, point.time, point.dc, point.ac);
    }
    void OnGpsFix(const GpsFix& fix) override { builder.AddFix(fix.time, fix.latitude, fix.longitude); }

    RecordingSeriesBuilder builder;
    bool hasHeader = false;
};

} // namespace

QStringList LoggerDataFiles(const QString& loggerRoot) {
    QStringList files;
    std::string root = Native(loggerRoot);
    if (root.empty() || root.back() != '/')
        root += '/';
    DirectorySearch folders(root + "S???????.");
    DirectoryEntry folder;
    while (folders.Next(folder)) {
        if (!folder.isDirectory)
            continue;
        DirectorySearch dataFiles(root + folder.name + "/DRVX????.rkm");
        DirectoryEntry file;
        while (dataFiles.Next(file)) {
            if (!file.isDirectory)
                files << FromNative(root + folder.name + "/" + file.name);
        }
    }
    files.sort();
    return files;
}

QStringList RecordingFilesIn(const QString& folder) {
    QStringList files;
    const QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Readable, QDir::Name)) {
        if (info.suffix().compare(QLatin1String("rkm"), Qt::CaseInsensitive) == 0)
            files << info.absoluteFilePath();
    }
    files << LoggerDataFiles(dir.absolutePath());
    files.removeDuplicates();
    return files;
}

QString StoredCopyOf(const QString& source, const HeaderRecord& header, const QString& destination) {
    if (destination.isEmpty())
        return {};
    const std::string prefix = Native(QDir(destination).absolutePath()) + "/";
    const std::string stem = MakeNameStem(prefix, header, MakeNameStamp(header.fileStartDate));
    // The converter keeps a different recording under a taken name and uses the
    // next variant, so every variant in a row may hold this one.
    for (int variant = 1; variant < 100; ++variant) {
        const std::string copy = OutputNames::FromStem(StemVariant(stem, variant)).copy;
        struct stat info {};
        if (::lstat(copy.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            return {};
        if (SameFileContents(copy, Native(source)))
            return FromNative(copy);
    }
    return {};
}

RecordingEntry SummariseForList(const QString& path, RecordingSource source, const QString& destination) {
    const RecordingSummary summary = SummarizeRecording(Native(path));
    RecordingEntry entry;
    entry.path = path;
    entry.source = source;
    entry.size = summary.read.fileSize;
    entry.readable = summary.header.has_value();
    entry.problem = QString::fromStdString(DescribeRead(summary.read));
    if (summary.read.stop && summary.read.outcome == ReadOutcome::Damaged)
        entry.damagedAt = summary.read.stop->offset;
    if (summary.header) {
        entry.stationSeries = summary.header->stationSeries;
        entry.chainage = summary.header->chainage;
        entry.firmware = summary.header->firmwareVersion;
        entry.start = summary.header->fileStartDate;
        if (source == RecordingSource::Logger)
            entry.storedInDestination = !StoredCopyOf(path, *summary.header, destination).isEmpty();
    }
    entry.durationMs = summary.Duration();
    entry.cycles = summary.cycles;
    entry.waveBursts = summary.waveBursts;
    entry.gpsFixes = summary.gpsFixes;
    return entry;
}

LoadedRecording LoadRecording(const QString& path, const std::atomic<bool>* stop,
                              std::atomic<std::uint64_t>* progress) {
    SeriesVisitor visitor;
    LoadedRecording loaded;
    loaded.path = path;
    loaded.read = ReadRecording(Native(path), visitor, ReadOptions{stop, progress});
    loaded.hasHeader = visitor.hasHeader;
    loaded.series = visitor.builder.Finish();
    loaded.problem = QString::fromStdString(DescribeRead(loaded.read));
    return loaded;
}

} // namespace kelsit::viewer
