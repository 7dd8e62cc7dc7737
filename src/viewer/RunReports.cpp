/*
 * Turns the results of an export or an extraction into translated text for the status line and the
 * message box. Each report function walks the results once, counting and collecting one line per
 * trouble, then puts the summary first and the collected lines after a blank line. The two
 * progress functions work from a single snapshot of the run. Nothing is kept between calls.
 */
#include "RunReports.h"

#include "PathText.h"
#include "RecordingPanes.h"
#include "RecordingTableModel.h"
#include "export/ExportRun.h"
#include "recording/RecordingReader.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace kelsit::viewer {
namespace {

const auto Count = &CountText;

// Free functions have no tr() of their own, so the texts are looked up in the ViewerWindow
// context; translations must be filed there to be found.
QString Tr(const char* text) {
    return QCoreApplication::translate("kelsit::viewer::ViewerWindow", text);
}

QString DecodeName(const std::string& name) {
    return PathText(name);
}

// The export's trouble with one recording, empty when it was written whole.
QString ExportProblem(const QString& name, const ExportResult& result) {
    switch (result.outcome) {
    case ExportOutcome::Written:
        return {};
    case ExportOutcome::WrittenPartly:
        // Both values go into one arg() call, so a "%2" inside a file name is not taken for a
        // place marker.
        return Tr("%1: %2; exported what was read before it")
            .arg(name, QString::fromStdString(DescribeRead(result.read)));
    case ExportOutcome::SourceUnreadable:
        return Tr("%1: %2; nothing exported").arg(name, QString::fromStdString(DescribeRead(result.read)));
    case ExportOutcome::WriteFailed:
        return Tr("%1: %2 could not be written").arg(name, DecodeName(result.failedFile));
    }
    return {};
}

} // namespace

RunReport ExportReport(const QString& folder, const ExportResults& results) {
    std::size_t files = 0;
    QStringList problems;
    QStringList variants;
    for (const auto& [path, result] : results) {
        files += result.files.size();
        const QString name = QFileInfo(path).fileName();
        // A variant note is information only: unlike a problem it leaves warn unset, and one
        // recording may add both.
        if (const std::string note = VariantNote(result); !note.empty())
            variants << Tr("%1: %2").arg(name, QString::fromStdString(note));
        if (const QString problem = ExportProblem(name, result); !problem.isEmpty())
            problems << problem;
    }
    RunReport report;
    report.status = Tr("Wrote %1 into %2.").arg(Count(files, "file", "files"), folder);
    report.message = report.status;
    if (!variants.isEmpty())
        report.message += QStringLiteral("\n\n") + variants.join(QLatin1Char('\n'));
    if (!problems.isEmpty()) {
        report.message += QStringLiteral("\n\n") + problems.join(QLatin1Char('\n'));
        report.warn = true;
    }
    return report;
}

RunReport ExtractionReport(const std::vector<SelectionFileResult>& results) {
    int stored = 0, deleted = 0, failed = 0, untried = 0;
    QStringList problems;
    for (const SelectionFileResult& r : results) {
        const QString name = DecodeName(r.source);
        switch (r.outcome) {
        case FileOutcome::StoredDeleted:
            ++deleted;
            // A deleted recording was stored first, so it counts in both numbers. StoredDeleted,
            // StoredKept and Failed together give stored 2, deleted 1, failed 1 and two problem
            // lines.
            [[fallthrough]];
        case FileOutcome::Stored:
            ++stored;
            break;
        case FileOutcome::StoredKept:
            ++stored;
            problems << Tr("%1: stored, but it could not be deleted (%2)")
                            .arg(name, qt_error_string(r.deleteError));
            break;
        case FileOutcome::Failed:
            ++failed;
            problems << Tr("%1: failed (%2), left where it was").arg(name).arg(r.lastResult);
            break;
        case FileOutcome::CutShort: // as the program is being ended; it shows no report
        case FileOutcome::NotTried:
            ++untried;
            break;
        }
    }
    RunReport report;
    report.message = Tr("%1 of %2 stored, %3 deleted from the logger.")
                         .arg(stored)
                         .arg(Count(results.size(), "recording", "recordings"))
                         .arg(deleted);
    if (untried > 0)
        report.message += QLatin1Char(' ') +
                          Tr("Stopped: %1 not tried.")
                              .arg(Count(static_cast<std::uint64_t>(untried), "recording", "recordings"));
    // Taken before the problems are appended, so the status stays one line.
    report.status = report.message;
    if (!problems.isEmpty())
        report.message += QStringLiteral("\n\n") + problems.join(QLatin1Char('\n'));
    report.warn = failed > 0 || !problems.isEmpty();
    return report;
}

int ExtractionPermille(const SelectionProgress& progress) {
    // Nothing to copy yet, or only empty files: this also keeps the division below from dividing
    // by zero.
    if (progress.bytesTotal == 0)
        return 0;
    // Capped at the total, so the result cannot pass 1000 even if more bytes are counted than were
    // planned. With 1000000 bytes done, 200000 of the current file and 4000000 in total it is 300.
    const std::uint64_t done = std::min(progress.bytesDone + progress.currentFileBytes, progress.bytesTotal);
    return static_cast<int>(1000.0 * static_cast<double>(done) / static_cast<double>(progress.bytesTotal));
}

QString ExtractionProgressText(const SelectionProgress& progress) {
    const std::uint64_t done = std::min(progress.bytesDone + progress.currentFileBytes, progress.bytesTotal);
    // The path goes in with the last arg() call, so percent signs in it are not replaced. A file
    // number of 0 is shown as 1.
    return Tr("Extracting file %1 of %2 (%3 of %4): %5")
        .arg(std::max<std::size_t>(progress.fileNumber, 1))
        .arg(progress.fileCount)
        .arg(FormatSize(done), FormatSize(progress.bytesTotal), DecodeName(progress.currentFile));
}

} // namespace kelsit::viewer
