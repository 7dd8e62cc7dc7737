#pragma once
// The viewer's main window: the recordings list on the left; on the right the
// potentials over time, along the line, the waveform bursts and the map of
// the selected recording; a status line with its summary. Reading, listing
// and extracting run off the window's thread; the window only polls them.

#include "RecordingLoader.h"
#include "RecordingPanes.h"
#include "RecordingTasks.h"
#include "ViewerSettings.h"
#include "export/RecordingExport.h"
#include "jobs/SelectionExtraction.h"
#include "logger/DriveTable.h"

#include <QFutureWatcher>
#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>

class QAction;
namespace kelsit::viewer {
class FindingsPanel;
struct ShownFinding;
}
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QSortFilterProxyModel;
class QSplitter;
class QTabWidget;
class QTableView;
class QTimer;

namespace kelsit::viewer {

class MapWidget;
class PlotWidget;
struct PreparedReport;
class RecordingTableModel;
class SurveyProfilePane;
class ViewerPrompts;

class ViewerWindow : public QMainWindow {
    Q_OBJECT

  public:
    enum Tab { kOverTime, kAlongLine, kWaveforms, kMap, kSurveyProfile };

    ViewerWindow(ViewerSettings& settings, ViewerPrompts& prompts, std::shared_ptr<const DriveTable> drives,
                 QWidget* parent = nullptr);
    ~ViewerWindow() override;

    // Makes each extraction run; tests hand in runs with their own converter.
    using ExtractionFactory = std::function<std::unique_ptr<SelectionExtraction>()>;
    void SetExtractionFactory(ExtractionFactory factory) { m_makeExtraction = std::move(factory); }

    // Lists the attached logger's recordings (none when it is not attached).
    void RefreshLogger();
    // Lists the stored copies in folder, which becomes the destination.
    void OpenStoredCopies(const QString& folder);
    // Lists files, and the recordings in folders, as opened.
    void OpenPaths(const QStringList& paths);
    // Lists the recordings in folder and, once listed, selects them all: their survey profile.
    void OpenSurveyFolder(const QString& folder);
    // Selects the recording's row and starts reading it for the plots.
    bool SelectRecording(const QString& path);

    void ExtractSelected();
    // A signal ends the program: a running extraction stops at once (the file
    // in work cut short and its CSV files removed, no source deleted any
    // more) and is waited for. The file cut short; empty when none was.
    std::string StopExtractionNow();
    // SIGTERM, SIGINT or SIGHUP (StopSignalNotifier) ends the program: the
    // extraction is stopped at once, standard error names the file cut short,
    // and EndedBySignal gives the exit status. Once; later signals do nothing.
    void EndBySignal(int signal);
    // Writes the selected recordings in format into a chosen folder.
    void ExportSelected(ExportFormat format);
    void SavePicture();
    // Writes the PDF survey report of the selected recordings to a chosen file:
    // judged and drawn in the background, painted into the PDF here.
    void ReportSelected();
    void CopyVisibleValues();
    void SetCriterion(double volts);
    // Compares the survey profile with the baseline survey in files (empty: no comparison).
    void CompareWith(const QStringList& files);
    // The thresholds of the findings (the criterion apart), as "Check Thresholds..." sets them.
    void SetThresholds(const survey::CheckThresholds& thresholds);
    // The criterion and the thresholds the findings are judged by.
    survey::CheckThresholds Thresholds() const;
    void EditThresholds();
    // Shows or hides the IR drop (On DC minus Off DC) on the potential plots.
    void SetIrDropShown(bool shown);
    // The tidy CSV tables' delimiter, decimal sign and times, as the Export
    // Selected menu offers them; a decimal comma never goes with a comma delimiter.
    void SetCsvStyle(CsvStyle style);

    // For tests and the screenshots: the parts of the window and its state.
    bool Busy() const; // listing, reading or extracting
    const LoadedRecording* Current() const { return m_current.get(); }
    RecordingTableModel* Model() const { return m_model; }
    QTableView* Table() const { return m_table; }
    QTabWidget* Tabs() const { return m_tabs; }
    PlotWidget* OverTimePlot() const { return m_overTime; }
    PlotWidget* AlongLinePlot() const { return m_alongLine; }
    PlotWidget* WaveformPlot() const { return m_waveform; }
    QListWidget* BurstList() const { return m_bursts; }
    MapWidget* Map() const { return m_map; }
    FindingsPanel* Findings() const { return m_findings; }
    SurveyProfilePane* SurveyProfile() const { return m_surveyProfile; }
    QString StatusText() const;
    QString Destination() const { return m_destination; }
    QStringList SelectedPaths() const;

  signals:
    // The window has closed for good: the program may end.
    void Closed();
    // A signal has ended the program's work: it exits with status.
    void EndedBySignal(int status);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void BuildActions();
    void BuildLayout();
    void OnListed(const RecordingListing& listing, bool more);
    void OnCurrentRowChanged();
    // Two or more recordings of one station series selected: their survey profile.
    void OnSelectionChanged();
    void OnProfileBuilt();
    void OnLoaded(const std::shared_ptr<LoadedRecording>& loaded);
    void ShowRecording();
    // A passing word in the status line, over the standing text for a while.
    void Note(const QString& text);
    void ShowBurst(int row);
    void UpdateMapAndStatus();
    void JudgeCurrent();
    void ChooseFinding(const ShownFinding& finding);
    void PollExtraction();
    void FinishExtraction();
    PlotWidget* CurrentPlot() const;
    std::optional<std::string> LoggerRoot() const;
    // The files found; a warning names each folder that could not be read.
    QStringList Listed(const FoundRecordings& found);
    // A folder chosen from the one last chosen for role, which it then becomes.
    std::optional<QString> ChooseRememberedFolder(const QString& title, const QString& role);

    ViewerSettings& m_settings;
    ViewerPrompts& m_prompts;
    std::shared_ptr<const DriveTable> m_drives;
    QString m_destination; // the folder of stored copies and extractions

    RecordingTableModel* m_model = nullptr;
    QSortFilterProxyModel* m_sorted = nullptr;
    QTableView* m_table = nullptr;
    QSplitter* m_splitter = nullptr;
    QTabWidget* m_tabs = nullptr;
    PlotWidget* m_overTime = nullptr;
    PlotWidget* m_alongLine = nullptr;
    PlotWidget* m_waveform = nullptr;
    QListWidget* m_bursts = nullptr;
    MapWidget* m_map = nullptr;
    FindingsPanel* m_findings = nullptr;
    SurveyProfilePane* m_surveyProfile = nullptr;
    QDoubleSpinBox* m_criterion = nullptr;
    QLabel* m_status = nullptr;
    QProgressBar* m_progress = nullptr;
    QAction* m_showAc = nullptr;
    QAction* m_showIrDrop = nullptr;
    survey::CheckThresholds m_thresholds; // its criterion is m_criterion's
    QAction* m_extractAction = nullptr;
    QAction* m_stopAction = nullptr;
    std::vector<std::pair<char, QAction*>> m_csvDelimiters;
    QAction* m_csvDecimalComma = nullptr;
    std::vector<std::pair<CsvTimeStyle, QAction*>> m_csvTimes;

    RecordingTasks* m_tasks = nullptr;
    QString m_wanted; // the recording the plots should show
    QString m_selectWhenListed; // the first of the files opened, shown once listed
    QStringList m_surveyWhenListed; // a folder opened as a survey: its files, all selected once listed
    RecordingPanes m_panes;
    std::shared_ptr<const LoadedRecording> m_current;
    void OnExported(const ExportedRecordings& exported);

    std::unique_ptr<SelectionExtraction> m_extraction;
    bool m_endedBySignal = false;
    ExtractionFactory m_makeExtraction = [] { return std::make_unique<SelectionExtraction>(); };
    QTimer* m_extractionTimer = nullptr;
    // Quit came during an extraction: the window is gone, the run ends its file.
    bool m_closing = false;

    // The survey report being prepared off this thread; painted here once ready.
    QFutureWatcher<std::shared_ptr<PreparedReport>>* m_reporting = nullptr;
    bool m_reportingActive = false;
    void OnReportPrepared();
};

} // namespace kelsit::viewer
