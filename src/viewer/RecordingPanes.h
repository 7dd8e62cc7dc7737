#pragma once
// The panes that show one recording (the three plots, the list of bursts and
// the map) and the texts they show while they have nothing to draw.

#include <QString>

#include <cstdint>

class QListWidget;

namespace kelsit::viewer {

class MapWidget;
class PlotWidget;
struct LoadedRecording;
struct RecordingSeries;

// "1 cycle", "2000 cycles": plain English without a translation file.
QString CountText(std::uint64_t n, const char* one, const char* many);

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

// Lists the recording's waveform bursts and shows the first.
void ShowBursts(const RecordingPanes& panes, const RecordingSeries& series);

// Puts the fixes on the map, each coloured by whether the Off potential near it
// meets the criterion, the track broken at each GPS gap.
void ShowFixes(const RecordingPanes& panes, const RecordingSeries& series, double criterion,
               double gpsGapSeconds);

// The title line of a saved picture: "survey.RKM, station series 0000007,
// chainage 1500.0-1711.3 m" (the accepted fixes' chainage, else the header's).
QString PictureTitle(const LoadedRecording& loaded);

// The status line's summary of the loaded recording.
QString SummaryText(const LoadedRecording& loaded, double criterion, const QString& lengthStatus = {});

} // namespace kelsit::viewer
