/*
 * Runs the viewer's main window: a sorted list of recordings, plots and a map of the current one,
 * a profile of the selected survey, and the findings beside them. Listing, loading and exporting
 * go through m_tasks and come back as signals; a report is prepared on another thread, and an
 * extraction is polled by a timer. A row change sets m_wanted, and the load that matches it
 * becomes m_current, which the panes, the judging and the status text read. The criterion lives in
 * its spin box and the other thresholds in m_thresholds; Thresholds() joins them. Closing during
 * an extraction takes two passes through closeEvent.
 */
#include "ViewerWindow.h"

#include "AxisTicks.h"
#include "CheckThresholdsDialog.h"
#include "FindingsPanel.h"
#include "FixesText.h"
#include "LoggerWatcher.h"
#include "MapPoints.h"
#include "MapWidget.h"
#include "MissedSections.h"
#include "PathText.h"
#include "PlotExport.h"
#include "PlotWidget.h"
#include "RecordingTableModel.h"
#include "RunReports.h"
#include "SurveyProfilePane.h"
#include "ViewerPrompts.h"
#include "ViewerSettings.h"
#include "base/UserTexts.h"
#include "io/StopSignals.h"
#include "logger/LoggerDrive.h"
#include "report/SurveyReport.h"
#include "survey/Finding.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <cstdio>
#include <utility>

namespace kelsit::viewer {
namespace {

// Copying more lines than this to the clipboard helps no one and can exhaust memory.
constexpr std::size_t kMostCopiedLines = 1'000'000;

const auto Count = &CountText;

} // namespace

// The order matters: the settings are read first, then the tasks, watchers and timer are made,
// then the widgets, and last the saved geometry and splitter state are restored, which need the
// widgets to exist. The drive table is shared with the LoggerWatcher, so the watcher and
// LoggerRoot look at the same drives.
ViewerWindow::ViewerWindow(ViewerSettings& settings, ViewerPrompts& prompts,
                           std::shared_ptr<const DriveTable> drives, QWidget* parent)
    : QMainWindow(parent), m_settings(settings), m_prompts(prompts), m_drives(std::move(drives)) {
    setWindowTitle(tr("Kelsit Viewer"));
    setAcceptDrops(true);
    m_destination = m_settings.LastFolder(QStringLiteral("StoredCopies"));
    m_thresholds = m_settings.Thresholds();
    // The lambda reads m_destination when it is called, so a folder set later by OpenStoredCopies
    // or ExtractSelected is seen without telling the tasks again.
    m_tasks = new RecordingTasks([this] { return m_destination; }, this);
    connect(m_tasks, &RecordingTasks::ListingStarted, this, [this](int count) {
        m_status->setText(
            tr("Reading %1...").arg(Count(static_cast<std::uint64_t>(count), "recording", "recordings")));
    });
    connect(m_tasks, &RecordingTasks::Listed, this, &ViewerWindow::OnListed);
    connect(m_tasks, &RecordingTasks::Loaded, this, &ViewerWindow::OnLoaded);
    connect(m_tasks, &RecordingTasks::Exported, this, &ViewerWindow::OnExported);
    m_reporting = new QFutureWatcher<std::shared_ptr<PreparedReport>>(this);
    connect(m_reporting, &QFutureWatcherBase::finished, this, &ViewerWindow::OnReportPrepared);
    m_extractionTimer = new QTimer(this);
    // Four polls a second. An active timer is also the mark of a running extraction, which Busy,
    // ExtractSelected, StopExtractionNow and closeEvent test.
    m_extractionTimer->setInterval(250);
    connect(m_extractionTimer, &QTimer::timeout, this, &ViewerWindow::PollExtraction);
    connect(new LoggerWatcher(m_drives, QStringLiteral("/proc/self/mountinfo"), this),
            &LoggerWatcher::Changed, this, [this](bool attached) {
                // RefreshLogger looks for the drive itself, so the rows follow what it finds now;
                // the flag just picks the wording of the note.
                RefreshLogger();
                Note(attached ? tr("The RKM1 logger was plugged in: listing its recordings.")
                              : tr("The RKM1 logger was unplugged: its recordings are no longer listed."));
            });
    BuildLayout();
    BuildActions();
    // restoreGeometry returns false when nothing usable was stored, as on a first run, and the
    // window then takes the default size.
    if (!restoreGeometry(m_settings.Geometry()))
        resize(1280, 760);
    m_splitter->restoreState(m_settings.SplitterState());
}

// Blocks until the tasks have stopped and a report in preparation is done, so a long report delays
// the destruction. The tasks hold a lambda that reads m_destination through this window, so they
// must have ended before its members go.
ViewerWindow::~ViewerWindow() {
    m_tasks->StopAndWait();
    m_reporting->waitForFinished();
}

// Builds nested splitters: the table on the left, and on the right the tabs with the findings
// panel beside them. The widgets made without a parent get one when they are added to a tab, a
// splitter or the status bar, which then deletes them.
void ViewerWindow::BuildLayout() {
    m_model = new RecordingTableModel(this);
    m_sorted = new QSortFilterProxyModel(this);
    // The table shows the proxy, so its row numbers change with the sorting. A table row must go
    // through mapToSource before m_model->Entry, and a model row through mapFromSource before it
    // is selected.
    m_sorted->setSourceModel(m_model);
    m_sorted->setSortRole(RecordingTableModel::kSortRole);
    m_table = new QTableView;
    m_table->setModel(m_sorted);
    m_table->setSortingEnabled(true);
    // Grouped into surveys: by station series, then chainage.
    m_table->sortByColumn(RecordingTableModel::StationSeries, Qt::AscendingOrder);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // setModel gives the table a new selection model, so these connections must come after it;
    // setting another model later would lose them.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ViewerWindow::OnCurrentRowChanged);
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ViewerWindow::OnSelectionChanged);

    m_overTime = new PlotWidget;
    m_alongLine = new PlotWidget;
    m_waveform = new PlotWidget;
    m_bursts = new QListWidget;
    connect(m_bursts, &QListWidget::currentRowChanged, this, &ViewerWindow::ShowBurst);
    auto* waveforms = new QSplitter(Qt::Horizontal);
    waveforms->addWidget(m_bursts);
    waveforms->addWidget(m_waveform);
    waveforms->setStretchFactor(1, 1);
    waveforms->setSizes({340, 720});
    m_map = new MapWidget;
    // The panes that ShowReading, ShowPlaceholdersFor, ShowBursts and ShowFixes fill, bundled so
    // that those helpers need no access to the window.
    m_panes = {m_overTime, m_alongLine, m_waveform, m_bursts, m_map};
    const QString start = tr("Select a recording on the left, open files or drop them here.");
    for (PlotWidget* plot : {m_overTime, m_alongLine, m_waveform})
        plot->SetPlaceholder(start);
    m_map->SetPlaceholder(start);

    // The tabs must be added in the order of kOverTime, kAlongLine, kWaveforms, kMap and
    // kSurveyProfile, because CurrentPlot, SavePicture and the tab switches compare those
    // constants with the tab index.
    m_tabs = new QTabWidget;
    m_tabs->addTab(m_overTime, tr("Potentials over time"));
    m_tabs->addTab(m_alongLine, tr("Potentials along the line"));
    m_tabs->addTab(waveforms, tr("Waveforms"));
    m_tabs->addTab(m_map, tr("Map"));
    m_surveyProfile = new SurveyProfilePane;
    connect(m_surveyProfile, &SurveyProfilePane::Built, this, &ViewerWindow::OnProfileBuilt);
    m_tabs->addTab(m_surveyProfile, tr("Survey profile"));

    m_findings = new FindingsPanel;
    // Judging can end after the recording is already on screen; the shading and the status text
    // are then worked out again with the new judgement.
    connect(m_findings, &FindingsPanel::Judged, this, &ViewerWindow::UpdateMapAndStatus);
    connect(m_findings, &FindingsPanel::FindingChosen, this, &ViewerWindow::ChooseFinding);
    auto* plots = new QSplitter(Qt::Horizontal);
    plots->addWidget(m_tabs);
    plots->addWidget(m_findings);
    plots->setStretchFactor(0, 1);
    plots->setSizes({820, 260});

    m_splitter = new QSplitter(Qt::Horizontal);
    m_splitter->addWidget(m_table);
    m_splitter->addWidget(plots);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setChildrenCollapsible(false); // neither the list nor the plots can vanish
    // 460 and 820 share out the default width of 1280; a splitter state saved earlier replaces
    // them at the end of the constructor.
    m_splitter->setSizes({460, 820});
    setCentralWidget(m_splitter);

    m_status = new QLabel;
    m_progress = new QProgressBar;
    m_progress->setMaximumWidth(220);
    m_progress->hide();
    statusBar()->addWidget(m_status, 1);
    statusBar()->addPermanentWidget(m_progress);
}

// The chooser opens in the folder last used for this role. Cancelling leaves the remembered folder
// as it was.
std::optional<QString> ViewerWindow::ChooseRememberedFolder(const QString& title, const QString& role) {
    std::optional<QString> folder = m_prompts.ChooseFolder(this, title, m_settings.LastFolder(role));
    if (folder)
        m_settings.SetLastFolder(role, *folder);
    return folder;
}

// Searches the drives anew on each call, so the answer is current but may differ between two calls
// when the logger is plugged in or pulled out.
std::optional<std::string> ViewerWindow::LoggerRoot() const {
    LoggerDrive logger(m_drives);
    if (!logger.Locate())
        return std::nullopt;
    return logger.m_rootPath;
}

// Without a logger its rows are emptied at once. With one, a listing is started, and the old rows
// stay until OnListed replaces them.
void ViewerWindow::RefreshLogger() {
    const std::optional<std::string> root = LoggerRoot();
    if (!root) {
        m_model->SetEntries(RecordingSource::Logger, {});
        m_status->setText(tr("No RKM1 logger is attached."));
        return;
    }
    m_tasks->List(RecordingSource::Logger, Listed(LoggerDataFiles(PathText(*root))));
}

// Names the unreadable folders in a warning but still returns the files that were found, so one
// closed folder does not hold up the rest.
QStringList ViewerWindow::Listed(const FoundRecordings& found) {
    if (!found.unreadable.isEmpty())
        m_prompts.Warn(this, tr("Folder Not Read"),
                       tr("These folders could not be read; their recordings are not listed:\n%1")
                           .arg(found.unreadable.join('\n')));
    return found.files;
}

void ViewerWindow::OpenStoredCopies(const QString& folder) {
    // Checked before anything is changed, so a folder that is missing for now, such as one on an
    // unplugged disk, stays remembered.
    if (!QFileInfo(folder).isDir()) {
        Note(tr("The folder of stored copies %1 is not there: not listed.").arg(folder));
        return;
    }
    m_destination = QDir(folder).absolutePath();
    m_settings.SetLastFolder(QStringLiteral("StoredCopies"), m_destination);
    m_tasks->List(RecordingSource::StoredCopy, Listed(RecordingFilesIn(m_destination)));
    // Logger rows say whether they are stored in the new destination.
    if (LoggerRoot())
        RefreshLogger();
}

// Folders are replaced by the recordings found in them and other paths are passed on as absolute
// names, without a check that they exist. The first file of the joined list is kept in
// m_selectWhenListed, since its row does not exist until OnListed has added it.
void ViewerWindow::OpenPaths(const QStringList& paths) {
    QStringList files;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isDir())
            files << Listed(RecordingFilesIn(info.absoluteFilePath()));
        else
            files << info.absoluteFilePath();
    }
    if (!files.isEmpty())
        m_selectWhenListed = files.front();
    m_tasks->List(RecordingSource::Opened, files);
}

// The files are noted before OpenPaths starts the listing, so that OnListed finds them and can
// select the whole folder as one survey.
void ViewerWindow::OpenSurveyFolder(const QString& folder) {
    m_surveyWhenListed = RecordingFilesIn(QDir(folder).absolutePath()).files; // OpenPaths names the unread
    OpenPaths({folder});
}

void ViewerWindow::OnListed(const RecordingListing& listed, bool more) {
    // Works on a copy because the entries are moved into the model; the count is taken before the
    // move, which leaves the vector without dependable contents.
    RecordingListing listing = listed;
    const int count = static_cast<int>(listing.entries.size());
    // Opened recordings join those opened earlier, while a logger or stored-copy listing replaces
    // the former rows of its source.
    if (listing.source == RecordingSource::Opened) {
        for (RecordingEntry& entry : listing.entries)
            m_model->AddEntry(std::move(entry));
    } else {
        m_model->SetEntries(listing.source, std::move(listing.entries));
    }
    m_table->resizeColumnsToContents();
    if (m_current)
        UpdateMapAndStatus(); // its summary again, over "Reading..."
    else
        m_status->setText(
            tr("%1 listed.").arg(Count(static_cast<std::uint64_t>(count), "recording", "recordings")));
    if (listing.source == RecordingSource::Opened && !m_selectWhenListed.isEmpty()) {
        // What the user opened is shown, whatever else listed before or after it.
        SelectRecording(m_selectWhenListed);
        m_selectWhenListed.clear();
    }
    if (listing.source == RecordingSource::Opened && !m_surveyWhenListed.isEmpty()) {
        // Select without Clear adds each row to the selection, so the files end up selected
        // together. The exchange empties the list first, which keeps a later Opened listing from
        // selecting them again. A file that got no row is passed over.
        for (const QString& path : std::exchange(m_surveyWhenListed, {}))
            if (const std::optional<int> row = m_model->RowOf(path))
                m_table->selectionModel()->select(m_sorted->mapFromSource(m_model->index(*row, 0)),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
        m_tabs->setCurrentIndex(kSurveyProfile);
    }
    // Waits for the last listing and for no row to be current, so an automatic choice does not
    // displace the recording the user opened or clicked.
    if (!more && !m_table->currentIndex().isValid() && m_sorted->rowCount() > 0)
        m_table->selectRow(0);
}

QStringList ViewerWindow::SelectedPaths() const {
    QStringList paths;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        paths << m_model->Entry(m_sorted->mapToSource(index).row()).path;
    return paths;
}

// Replaces the selection with this one row and makes it current, which starts loading through
// OnCurrentRowChanged. A row that is current already sends no such signal. Returns false when the
// path is not in the list.
bool ViewerWindow::SelectRecording(const QString& path) {
    const std::optional<int> row = m_model->RowOf(path);
    if (!row)
        return false;
    const QModelIndex index = m_sorted->mapFromSource(m_model->index(*row, 0));
    m_table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
    return true;
}

// Makes the current row's recording the wanted one and stops any load under way. m_wanted is set
// before Load, because OnLoaded compares what arrives with it.
void ViewerWindow::OnCurrentRowChanged() {
    const QModelIndex index = m_table->currentIndex();
    if (!index.isValid())
        return;
    const QString path = m_model->Entry(m_sorted->mapToSource(index).row()).path;
    // A listing or a new sort order can move the row while the recording stays the same; it is not
    // read a second time.
    if (path == m_wanted)
        return;
    m_wanted = path;
    m_tasks->StopLoading();
    if (!m_tasks->Load(path))
        return; // OnLoaded starts the wanted one
    m_status->setText(tr("Reading %1...").arg(QFileInfo(path).fileName()));
    ShowReading(m_panes, QFileInfo(path).fileName());
}

// Hands the readable recordings of the selection, with their station series, to the survey
// profile, which decides whether they make a survey. Unreadable ones are left out.
void ViewerWindow::OnSelectionChanged() {
    std::vector<std::pair<QString, std::uint32_t>> recordings;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows()) {
        const RecordingEntry& entry = m_model->Entry(m_sorted->mapToSource(index).row());
        if (entry.readable)
            recordings.emplace_back(entry.path, entry.stationSeries);
    }
    const bool wasWanted = m_surveyProfile->Wanted();
    m_surveyProfile->ShowSelection(recordings);
    // Switches tabs just when the profile becomes wanted. Extending the selection afterwards does
    // not pull the user back from another tab, and an open map stays in front because it shows the
    // survey's tracks too.
    if (m_surveyProfile->Wanted() && !wasWanted && m_tabs->currentIndex() != kMap)
        m_tabs->setCurrentIndex(kSurveyProfile);
    UpdateMapAndStatus();
}

// The profile is built in the background, so the map may have been drawn without it; now it can
// show the survey's tracks.
void ViewerWindow::OnProfileBuilt() {
    UpdateMapAndStatus();
    if (!m_surveyProfile->BaselineNote().isEmpty())
        Note(m_surveyProfile->BaselineNote());
}

// Sets the files the survey profile is compared with. The baseline is kept even when no survey is
// selected yet, and the note then tells the user what is still needed; an empty list brings no
// note.
void ViewerWindow::CompareWith(const QStringList& files) {
    m_surveyProfile->SetBaseline(files);
    if (!files.isEmpty() && !m_surveyProfile->Wanted())
        Note(tr("Select two or more recordings of one station series to compare them with the baseline."));
}

void ViewerWindow::OnLoaded(const std::shared_ptr<LoadedRecording>& loaded) {
    // Say A is loading when B is clicked: m_wanted becomes B and Load(B) returns false. When A
    // arrives here it is dropped and B is started.
    if (loaded->path != m_wanted) {
        // The selection moved on while this one was read: read the new one.
        const QString wanted = m_wanted;
        // Cleared because OnCurrentRowChanged returns early for a path equal to m_wanted. It is
        // called directly because B's row is normally current already, so SelectRecording alone
        // would send no signal. If B has left the list, nothing is loaded.
        m_wanted.clear();
        if (SelectRecording(wanted))
            OnCurrentRowChanged();
        return;
    }
    m_current = loaded;
    ShowRecording();
}

// Fills the panes from m_current. The judging is started before UpdateMapAndStatus, which reads
// the panel's judgement for the shading and status.
void ViewerWindow::ShowRecording() {
    const RecordingSeries& series = m_current->series;
    ShowPlaceholdersFor(m_panes, *m_current);
    m_overTime->SetData(series.cycles > 0 ? series.overTime : nullptr);
    JudgeCurrent();
    m_alongLine->SetData(series.alongLine);
    // Drops the zoom left from the previous recording, whose place on the map may be far away.
    m_map->ResetView();
    ShowBursts(m_panes, series);
    UpdateMapAndStatus();
}

void ViewerWindow::ShowBurst(int row) {
    // The list reports row -1 when it is emptied; cast to size_t that would become a huge index.
    if (!m_current || row < 0)
        return;
    m_waveform->SetData(m_current->series.BurstPlot(static_cast<std::size_t>(row)));
}

// Runs twice when the value is new. A call with -0.95 while the box shows -0.85 sets the box and
// returns; the box's valueChanged calls again with its own value, which now matches, and that
// second pass stores and applies it. The box is therefore already up to date when Thresholds()
// reads it.
void ViewerWindow::SetCriterion(double volts) {
    if (m_criterion->value() != volts) {
        m_criterion->setValue(volts); // comes back here through valueChanged
        return;
    }
    m_settings.SetCriterion(volts);
    for (PlotWidget* plot : {m_overTime, m_alongLine})
        plot->SetCriterion(volts);
    m_surveyProfile->SetThresholds(Thresholds());
    JudgeCurrent();
    UpdateMapAndStatus();
}

// The criterion held in m_thresholds is overwritten with the spin box's value, so callers should
// take the thresholds from here and not from the member.
survey::CheckThresholds ViewerWindow::Thresholds() const {
    survey::CheckThresholds thresholds = m_thresholds;
    thresholds.criterion = m_criterion->value();
    return thresholds;
}

// Stores and applies the thresholds other than the criterion. A criterion in the argument does not
// move the spin box, and Thresholds() puts the box's value over it; SetCriterion is the way to
// change it.
void ViewerWindow::SetThresholds(const survey::CheckThresholds& thresholds) {
    m_thresholds = thresholds;
    m_settings.SetThresholds(thresholds);
    m_surveyProfile->SetThresholds(Thresholds());
    JudgeCurrent();
    UpdateMapAndStatus();
}

void ViewerWindow::EditThresholds() {
    CheckThresholdsDialog dialog(this);
    dialog.SetThresholds(Thresholds());
    // The dialog starts from the values in force, and its own are read back just on acceptance, so
    // cancelling changes nothing.
    if (m_prompts.RunDialog(dialog))
        SetThresholds(dialog.Thresholds());
}

void ViewerWindow::JudgeCurrent() {
    // A recording without a header is judged under an empty path, so the findings of the one
    // before are not left standing for it.
    if (m_current)
        m_findings->Judge(m_current->hasHeader ? m_current->path : QString(), Thresholds());
}

// Brings the finding into view on both plots and the map. The map keeps its view when BoundsAround
// gives no bounds for that stretch.
void ViewerWindow::ChooseFinding(const ShownFinding& finding) {
    ZoomToFinding(finding, *m_overTime, *m_alongLine);
    if (!m_current)
        return;
    if (const std::optional<MapBounds> bounds = BoundsAround(m_current->series, finding.from, finding.to))
        m_map->ZoomTo(*bounds);
}

// Brings the map, the shading of both plots and the status line up to date. It is called after a
// change of selection, recording, criterion or thresholds and again when a judgement or profile is
// done, so it must work with whichever of these are there.
void ViewerWindow::UpdateMapAndStatus() {
    // A finished survey profile takes the map over from the current recording's fixes. With a
    // baseline the points are coloured by criterion or shift, otherwise by the criterion alone.
    if (const survey::SurveyProfile* profile = m_surveyProfile->Survey();
        profile && m_surveyProfile->Wanted())
        m_map->SetPoints(MakeSurveyMapPoints(*profile), // every track of the survey
                         profile->withBaseline ? survey::ProtectionRule::CriterionOrShift
                                               : survey::ProtectionRule::Criterion);
    else if (m_current)
        ShowFixes(m_panes, m_current->series, m_criterion->value(), m_thresholds.gpsGapSeconds);
    // With no recording loaded there is nothing to shade, and the status text of the listing is
    // left alone.
    if (!m_current)
        return;
    // May be null while the judging is not done; the length part of the status then stays empty.
    const ShownJudgement* judgement = m_findings->Judgement();
    const MissedSections missed = FindMissedSections(m_current->series, m_criterion->value(), judgement);
    m_overTime->SetShading(missed.overTime);
    m_alongLine->SetShading(missed.alongLine);
    QString lengthStatus;
    if (judgement)
        lengthStatus = LengthStatus(*judgement);
    m_status->setText(SummaryText(*m_current, m_criterion->value(), lengthStatus));
}

void ViewerWindow::Note(const QString& text) {
    // Shown for 15 seconds over the status label, whose text is kept and reappears afterwards.
    // StatusText does not return such a note.
    statusBar()->showMessage(text, 15000);
}

QString ViewerWindow::StatusText() const {
    return m_status->text();
}

// Also true between the end of the report's thread and the painting of its pages, because
// m_reportingActive is cleared after FinishSurveyReport.
bool ViewerWindow::Busy() const {
    return m_tasks->Busy() || m_findings->Busy() || m_surveyProfile->Busy() || m_reportingActive ||
           (m_extraction && m_extractionTimer->isActive());
}

// Returns null for the map tab, which is no PlotWidget. SavePicture and CopyVisibleValues take
// null to mean the map.
PlotWidget* ViewerWindow::CurrentPlot() const {
    switch (m_tabs->currentIndex()) {
    case kOverTime:
        return m_overTime;
    case kAlongLine:
        return m_alongLine;
    case kWaveforms:
        return m_waveform;
    case kSurveyProfile:
        return m_surveyProfile->Plot();
    default:
        return nullptr;
    }
}

void ViewerWindow::SavePicture() {
    PlotWidget* plot = CurrentPlot();
    // For a recording run.01.rkm the suggestion is run.01-plot.png, or run.01-map.png on the map
    // tab, since completeBaseName cuts off the last suffix alone.
    QString name = m_current ? QFileInfo(m_current->path).completeBaseName() : QStringLiteral("plot");
    name += m_tabs->currentIndex() == kMap ? QStringLiteral("-map.png") : QStringLiteral("-plot.png");
    const QString start = QDir(m_settings.LastFolder(QStringLiteral("Picture"))).filePath(name);
    const std::optional<QString> path =
        m_prompts.ChooseSaveFile(this, tr("Save Picture"), start,
                                 tr("PNG picture (*.png);;SVG drawing (*.svg);;PDF document (*.pdf)"));
    if (!path)
        return;
    m_settings.SetLastFolder(QStringLiteral("Picture"), QFileInfo(*path).absolutePath());
    PictureRenderer render = [this](QPainter& painter, const QRect& rect) { m_map->Render(painter, rect); };
    QSize size = m_map->size();
    // The map is the renderer unless the tab has a plot. Both lambdas hold bare widget pointers,
    // which is enough because the picture is drawn before this method returns.
    if (plot) {
        render = [plot](QPainter& painter, const QRect& rect) { plot->Render(painter, rect); };
        size = plot->size();
    }
    if (m_current)
        render = WithTitle(std::move(render), PictureTitle(*m_current));
    // Qualified because the member of the same name hides the free function. expandedTo raises
    // each side on its own: a 500 by 700 pane is drawn at 640 by 700.
    const QString error = kelsit::viewer::SavePicture(render, *path, size.expandedTo(QSize(640, 400)));
    if (!error.isEmpty())
        m_prompts.Warn(this, tr("Save Picture"), error);
    else
        m_status->setText(tr("Saved %1").arg(*path));
}

// Collects the request on this thread, prepares the report on another and leaves the writing to
// OnReportPrepared. One report runs at a time, since m_reporting watches a single future.
void ViewerWindow::ReportSelected() {
    if (m_reportingActive)
        return;
    const QStringList paths = SelectedPaths();
    if (paths.isEmpty()) {
        m_prompts.Inform(this, tr("Report"), tr("Select the recordings to report on first."));
        return;
    }
    const QString start =
        QDir(m_settings.LastFolder(QStringLiteral("Report"))).filePath(QStringLiteral("survey-report.pdf"));
    std::optional<QString> path =
        m_prompts.ChooseSaveFile(this, tr("Survey Report"), start, tr("PDF document (*.pdf)"));
    if (!path)
        return;
    // survey.PDF is kept as it is, while survey.v2 becomes survey.v2.pdf.
    if (QFileInfo(*path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
        *path += QStringLiteral(".pdf");
    m_settings.SetLastFolder(QStringLiteral("Report"), QFileInfo(*path).absolutePath());
    ReportRequest request;
    for (const QString& recording : paths)
        request.paths.push_back(PathBytes(recording));
    request.thresholds = Thresholds(); // as the findings beside the plots are judged
    request.output = PathBytes(*path);
    // Set before the future starts and cleared in OnReportPrepared, so a second request in between
    // is turned away.
    m_reportingActive = true;
    m_status->setText(tr("Writing the report %1...").arg(*path));
    // The request is captured by value, so later changes to the selection or thresholds do not
    // reach the running thread.
    m_reporting->setFuture(QtConcurrent::run(
        [request] { return std::shared_ptr<PreparedReport>(PrepareSurveyReport(request)); }));
}

void ViewerWindow::OnReportPrepared() {
    const std::shared_ptr<PreparedReport> prepared = m_reporting->result();
    // The pages are painted by the plot and map widgets, which live on this thread.
    const ReportOutcome outcome = FinishSurveyReport(*prepared);
    // Cleared after the pages are painted, so the report counts as busy until its file is finished
    // or given up.
    m_reportingActive = false;
    const QString path = PathText(prepared->file.FinalPath());
    if (outcome.written) {
        m_status->setText(tr("Report written to %1").arg(path));
        QStringList notJudged;
        for (const std::string& file : outcome.notJudged)
            notJudged << PathText(file);
        // The report exists all the same; the warning tells which recordings appear in it without
        // a judgement.
        if (!notJudged.isEmpty())
            m_prompts.Warn(
                this, tr("Report"),
                tr("The report %1 names recordings it could not judge:\n%2").arg(path, notJudged.join('\n')));
        return;
    }
    QStringList problems;
    for (const std::string& problem : outcome.problems)
        problems << PathText(problem);
    m_status->setText(tr("No report written."));
    m_prompts.Warn(this, tr("Report"), problems.join('\n'));
}

void ViewerWindow::CopyVisibleValues() {
    PlotWidget* plot = CurrentPlot();
    // Takes the fixes of the whole recording, whatever part of the map is in view. Without fixes
    // the clipboard is left as it was.
    if (!plot && m_current && !m_current->series.fixes.empty()) { // the map: its fixes
        QApplication::clipboard()->setText(FixesAsText(m_current->series));
        m_status->setText(
            tr("Copied %1.").arg(Count(m_current->series.fixes.size(), "GPS fix", "GPS fixes")));
        return;
    }
    if (!plot || !plot->Data())
        return;
    // Checked before the text is built, since building it is what takes the memory. Exactly
    // 1,000,000 points are still copied.
    if (plot->VisiblePointCount() > kMostCopiedLines) {
        m_prompts.Warn(this, tr("Copy Visible Values"),
                       tr("%1 points are in view. Zoom in to at most %2 to copy them.")
                           .arg(plot->VisiblePointCount())
                           .arg(kMostCopiedLines));
        return;
    }
    QApplication::clipboard()->setText(plot->VisibleValuesAsText());
    m_status->setText(tr("Copied %1 of values.").arg(Count(plot->VisiblePointCount(), "line", "lines")));
}

// Asks for the folder and about deletion, then starts the run and the timer that follows it. Each
// return before Start leaves no run behind.
void ViewerWindow::ExtractSelected() {
    if (m_extraction && m_extractionTimer->isActive())
        return;
    const QStringList paths = SelectedPaths();
    if (paths.isEmpty()) {
        m_prompts.Inform(this, tr("Extract Selected"), tr("Select the recordings to extract first."));
        return;
    }
    QString start = m_settings.LastFolder(QStringLiteral("Extract"));
    if (start.isEmpty())
        start = m_destination;
    const std::optional<QString> folder = m_prompts.ChooseFolder(this, tr("Extract To"), start);
    if (!folder)
        return;
    SelectionRequest request;
    request.destination = PathBytes(QDir(*folder).absolutePath()) + "/";
    request.convert = true;
    request.nameStamps = kViewerNameStamps;
    // Empty when no logger is attached.
    request.loggerRoot = LoggerRoot().value_or(std::string());
    // Refused before anything is asked or remembered; the extraction refuses it too.
    if (DestinationOnLogger(request)) {
        m_prompts.Warn(this, tr("Extract Selected"), QString::fromUtf8(kDestinationOnLoggerMessage));
        return;
    }
    m_settings.SetLastFolder(QStringLiteral("Extract"), *folder);
    // The copies go where the list looks for stored copies from now on.
    m_destination = QDir(*folder).absolutePath();
    m_settings.SetLastFolder(QStringLiteral("StoredCopies"), m_destination);
    SelectionSources sources;
    for (const QString& path : paths) {
        request.sources.push_back(PathBytes(path));
        const std::optional<int> row = m_model->RowOf(path);
        // A path that no longer has a row counts as being elsewhere, not as a logger file.
        const bool fromLogger = row && m_model->Entry(*row).source == RecordingSource::Logger;
        ++(fromLogger ? sources.fromLogger : sources.elsewhere);
    }
    if (OffersSourceDeletion(sources)) {
        const bool confirmed = m_prompts.Confirm(
            this, tr("Extract Selected"),
            tr("Delete each recording from the logger once its copy is stored in %1?").arg(*folder));
        // Agreeing is not enough: DeletesSources also looks at the counts. When it says no despite
        // a yes, the user is told that nothing will be deleted.
        request.deleteSources = DeletesSources(sources, confirmed);
        if (confirmed && !request.deleteSources)
            m_prompts.Inform(
                this, tr("Extract Selected"),
                tr("The selection holds files that are not on the logger, so no file is deleted."));
    }
    m_extraction = m_makeExtraction();
    if (m_extraction->Start(request) != SelectionStart::Started) {
        // Dropped again so that no idle run is left in m_extraction.
        m_extraction.reset();
        m_prompts.Warn(this, tr("Extract Selected"), QString::fromUtf8(kDestinationOnLoggerMessage));
        return;
    }
    m_extractAction->setEnabled(false);
    m_stopAction->setEnabled(true);
    m_progress->setRange(0, 1000);
    m_progress->setValue(0);
    m_progress->show();
    // Started before the first poll, because that poll may find the run finished and stop the
    // timer. Polling at once fills the status without a wait of 250 ms.
    m_extractionTimer->start();
    PollExtraction();
}

// Exports with the criterion in the spin box and the stored CSV style, which ExportCsvStyle has
// already made usable. One export runs at a time, and its outcome comes back to OnExported.
void ViewerWindow::ExportSelected(ExportFormat format) {
    if (m_tasks->Exporting())
        return;
    const QStringList paths = SelectedPaths();
    if (paths.isEmpty()) {
        m_prompts.Inform(this, tr("Export Selected"), tr("Select the recordings to export first."));
        return;
    }
    const std::optional<QString> folder = ChooseRememberedFolder(tr("Export To"), QStringLiteral("Export"));
    if (!folder)
        return;
    ExportOptions options;
    options.nameStamps = kViewerNameStamps;
    options.format = format;
    options.criterion = m_criterion->value();
    const CsvStyle csv = m_settings.ExportCsvStyle();
    options.delimiter = csv.delimiter;
    options.decimalComma = csv.decimalComma;
    options.csvTimes = csv.times;
    m_tasks->Export(paths, *folder, options);
    m_status->setText(tr("Exporting %1...").arg(Count(paths.size(), "recording", "recordings")));
}

void ViewerWindow::OnExported(const ExportedRecordings& exported) {
    const RunReport report = ExportReport(exported.folder, exported.results);
    m_status->setText(report.status);
    if (report.warn)
        m_prompts.Warn(this, tr("Export Selected"), report.message);
    else
        m_prompts.Inform(this, tr("Export Selected"), report.message);
}

// Called by the timer and once directly by ExtractSelected. The finishing step runs on this
// thread, so it may touch the widgets.
void ViewerWindow::PollExtraction() {
    if (!m_extraction)
        return;
    const SelectionProgress progress = m_extraction->Poll();
    if (progress.finished) {
        FinishExtraction();
        return;
    }
    m_progress->setValue(ExtractionPermille(progress));
    m_status->setText(ExtractionProgressText(progress));
}

void ViewerWindow::FinishExtraction() {
    // Stopped first, so that no further poll comes in while the message boxes below are open.
    m_extractionTimer->stop();
    if (m_closing) {
        // Nobody is left to read a summary: the window went with Quit.
        m_extraction.reset();
        // Leads back into closeEvent, which finds no extraction this time and accepts.
        close();
        return;
    }
    m_progress->hide();
    m_extractAction->setEnabled(true);
    m_stopAction->setEnabled(false);
    // The report is made from the run's results before the run is released.
    const RunReport report = ExtractionReport(m_extraction->Results());
    m_status->setText(report.status);
    m_extraction.reset();
    if (report.warn)
        m_prompts.Warn(this, tr("Extract Selected"), report.message);
    else
        m_prompts.Inform(this, tr("Extract Selected"), report.message);
    OpenStoredCopies(m_destination);
}

// Ends the run without waiting for the file in hand, and blocks until it has stopped. Returns the
// source of the file that was cut short, or an empty string when there was none or nothing was
// running.
std::string ViewerWindow::StopExtractionNow() {
    if (!m_extraction || !m_extractionTimer->isActive())
        return std::string();
    m_extraction->RequestStopNow();
    // The results are read after this wait, when the run no longer adds to them.
    m_extraction->Wait();
    m_extractionTimer->stop();
    m_progress->hide();
    m_extractAction->setEnabled(true);
    m_stopAction->setEnabled(false);
    std::string cutShort;
    for (const SelectionFileResult& result : m_extraction->Results()) {
        if (result.outcome == FileOutcome::CutShort)
            cutShort = result.source;
    }
    m_extraction.reset();
    return cutShort;
}

void ViewerWindow::EndBySignal(int signal) {
    // A second signal does nothing, so the message and EndedBySignal come once.
    if (std::exchange(m_endedBySignal, true))
        return;
    // Comes first because the message names the file that was cut short.
    const std::string cutShort = StopExtractionNow();
    std::fprintf(stderr, "kelsit-viewer: %s\n", StoppedBySignalText(signal, cutShort).c_str());
    emit EndedBySignal(SignalExitStatus(signal));
}

void ViewerWindow::closeEvent(QCloseEvent* event) {
    // Saved on the first pass, while the window is still on screen; the second pass comes from
    // FinishExtraction with the window hidden.
    if (!m_closing) {
        m_settings.SetGeometry(saveGeometry());
        m_settings.SetSplitterState(m_splitter->saveState());
    }
    if (m_extraction && m_extractionTimer->isActive()) {
        // The window goes at once; the run stops after the file in hand, so
        // nothing is left half-copied, and FinishExtraction closes for good.
        m_closing = true;
        m_extraction->RequestStop();
        hide();
        event->ignore();
        return;
    }
    event->accept();
    emit Closed();
}

void ViewerWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Accepts a drag with any kind of URL; dropEvent sorts out the ones that are not local files.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void ViewerWindow::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    // A drop without a local file, such as a web link, is not accepted and leaves the list alone.
    if (!paths.isEmpty()) {
        OpenPaths(paths);
        event->acceptProposedAction();
    }
}

} // namespace kelsit::viewer
