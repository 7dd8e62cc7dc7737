#include "RecordingPanes.h"

#include "MapWidget.h"
#include "PlotWidget.h"
#include "RecordingLoader.h"

#include <QListWidget>

namespace kelsit::viewer {

void ShowReading(const RecordingPanes& panes, const QString& name) {
    const QString text = QObject::tr("Reading %1...").arg(name);
    for (PlotWidget* plot : {panes.overTime, panes.alongLine, panes.waveform}) {
        plot->SetData(nullptr);
        plot->SetPlaceholder(text);
    }
    panes.bursts->clear();
    panes.map->SetPoints({});
    panes.map->SetPlaceholder(text);
}

void ShowPlaceholdersFor(const RecordingPanes& panes, const LoadedRecording& loaded) {
    panes.overTime->SetPlaceholder(loaded.hasHeader
                                       ? QObject::tr("No on/off cycles in this recording.")
                                       : QObject::tr("Cannot read this recording: %1").arg(loaded.problem));
    panes.alongLine->SetPlaceholder(
        QObject::tr("This recording has no GPS track to measure distances along."));
    panes.waveform->SetPlaceholder(loaded.series.bursts.empty()
                                       ? QObject::tr("No waveform bursts in this recording.")
                                       : QObject::tr("Select a waveform burst."));
    panes.map->SetPlaceholder(QObject::tr("This recording has no GPS fixes."));
}

} // namespace kelsit::viewer
