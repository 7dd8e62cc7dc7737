/*
 * Fills the plots, burst list and map for one recording and words the texts around them.
 * ShowReading empties the panes while a file is read; once it is loaded, ShowPlaceholdersFor,
 * ShowBursts and ShowFixes put in what it holds or say what it lacks. The functions keep no state
 * of their own: all they change is in the widgets that RecordingPanes points to.
 */
#include "RecordingPanes.h"

#include "MapPoints.h"
#include "MapWidget.h"
#include "PlotWidget.h"
#include "RecordingLoader.h"
#include "report/ReportContent.h"
#include "survey/Finding.h"

#include "AxisTicks.h"

#include <QFileInfo>
#include <QListWidget>

namespace kelsit::viewer {

// Only 1 takes the singular, so an empty recording reads "0 cycles".
QString CountText(std::uint64_t n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

void ShowReading(const RecordingPanes& panes, const QString& name) {
    const QString text = QObject::tr("Reading %1...").arg(name);
    for (PlotWidget* plot : {panes.overTime, panes.alongLine, panes.waveform}) {
        plot->SetData(nullptr);
        plot->SetPlaceholder(text);
    }
    panes.bursts->clear();
    panes.map->SetPoints({});
    panes.map->ResetView();
    panes.map->SetPlaceholder(text);
}

void ShowPlaceholdersFor(const RecordingPanes& panes, const LoadedRecording& loaded) {
    panes.overTime->SetPlaceholder(loaded.hasHeader
                                       ? QObject::tr("No on/off cycles in this recording.")
                                       : QObject::tr("Cannot read this recording: %1").arg(loaded.problem));
    panes.alongLine->SetPlaceholder(
        QObject::tr("This recording has no GPS track to measure distances along."));
    // With bursts present the text asks for a choice, as the waveform plot has no data until one
    // is selected.
    panes.waveform->SetPlaceholder(loaded.series.bursts.empty()
                                       ? QObject::tr("No waveform bursts in this recording.")
                                       : QObject::tr("Select a waveform burst."));
    panes.map->SetPlaceholder(QObject::tr("This recording has no GPS fixes."));
}

void ShowBursts(const RecordingPanes& panes, const RecordingSeries& series) {
    panes.bursts->clear();
    for (const WaveBurst& burst : series.bursts)
        panes.bursts->addItem(QObject::tr("Burst %1: %2 UTC, %3")
                                  .arg(burst.number)
                                  .arg(FormatUtcTime(LoggerTimeToUnixSeconds(burst.startTime)).left(19))
                                  .arg(CountText(burst.points, "point", "points")));
    // The old waveform goes before the row is set: selecting a row signals the change at once, and
    // clearing afterwards would wipe a burst drawn in answer to it.
    panes.waveform->SetData(nullptr);
    if (!series.bursts.empty())
        panes.bursts->setCurrentRow(0);
}

void ShowFixes(const RecordingPanes& panes, const RecordingSeries& series, double criterion,
               double gpsGapSeconds) {
    // The criterion and the gap go into the points as they are made, so a change of either needs
    // this call again.
    panes.map->SetPoints(MakeMapPoints(series, criterion, gpsGapSeconds));
}

QString PictureTitle(const LoadedRecording& loaded) {
    QString title = QFileInfo(loaded.path).fileName();
    if (!loaded.hasHeader)
        return title;
    const HeaderRecord& header = loaded.series.header;
    // The first accepted fix sets from and each accepted one moves to, so 1500, 1600 and 1711.3
    // give 1500 to 1711.3. Fixes not accepted carry distance 0 and would pull the range there.
    std::optional<double> from, to;
    for (const TrackFix& fix : loaded.series.fixes) {
        if (fix.Accepted()) {
            from = from.value_or(fix.distance);
            to = fix.distance;
        }
    }
    const std::string chainage = from ? ChainageRange(from, to) : survey::DecimalText(header.chainage, 1);
    return title + QStringLiteral(", station series ") +
           QString::fromStdString(SeriesText(header.stationSeries)) + QStringLiteral(", chainage ") +
           QString::fromStdString(chainage) + QStringLiteral(" m");
}

QString SummaryText(const LoadedRecording& loaded, double criterion, const QString& lengthStatus) {
    const RecordingSeries& series = loaded.series;
    QStringList parts;
    parts << QFileInfo(loaded.path).fileName();
    parts << CountText(series.cycles, "cycle", "cycles");
    parts << CountText(series.fixes.size(), "GPS fix", "GPS fixes");
    // The first and last x are cycles, as gap points lie only between two, and x never descends,
    // so the difference fits an unsigned count: 90.5 s becomes 90500 ms.
    if (!series.overTime->xs.empty())
        parts << QObject::tr("duration %1")
                     .arg(FormatDuration(static_cast<std::uint64_t>(
                         (series.overTime->xs.back() - series.overTime->xs.front()) * 1000.0)));
    // The share is missing when no cycle has an Off value, and the part is then left out; a share
    // of zero is still shown, as "0.0 %".
    if (std::optional<double> share = series.ShareMeeting(criterion))
        parts << QObject::tr("Off at or below %1 V in %2 of cycles")
                     .arg(criterion, 0, 'f', 3)
                     .arg(QString::number(*share * 100.0, 'f', 1) + QStringLiteral(" %"));
    if (!lengthStatus.isEmpty())
        parts << lengthStatus;
    if (!loaded.problem.isEmpty())
        parts << loaded.problem;
    return parts.join(QStringLiteral(" · "));
}

} // namespace kelsit::viewer
