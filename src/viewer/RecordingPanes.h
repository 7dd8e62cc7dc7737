#pragma once
// The panes that show one recording (the three plots, the list of bursts and
// the map) and the texts they show while they have nothing to draw.

#include <QString>

class QListWidget;

namespace kelsit::viewer {

class MapWidget;
class PlotWidget;
struct LoadedRecording;

struct RecordingPanes {
    PlotWidget* overTime = nullptr;
    PlotWidget* alongLine = nullptr;
    PlotWidget* waveform = nullptr;
    QListWidget* bursts = nullptr;
    MapWidget* map = nullptr;
};

// Empties every pane and has each say that the recording name is being read.
void ShowReading(const RecordingPanes& panes, const QString& name);

// The texts each pane shows when the loaded recording has nothing for it.
void ShowPlaceholdersFor(const RecordingPanes& panes, const LoadedRecording& loaded);

} // namespace kelsit::viewer
