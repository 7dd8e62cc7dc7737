#include "ViewerWindow.h"

#include "AxisTicks.h"
#include "FindingsPanel.h"
#include "FixesText.h"
#include "LoggerWatcher.h"
#include "MapPoints.h"
#include "MapWidget.h"
#include "PlotExport.h"
#include "PlotWidget.h"
#include "RecordingTableModel.h"
#include "ViewerPrompts.h"
#include "ViewerSettings.h"
#include "base/UserTexts.h"
#include "export/ExportRun.h"
#include "logger/LoggerDrive.h"
#include "report/SurveyReport.h"
#include "survey/Finding.h"

#include <QActionGroup>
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
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QtConcurrent>

#include <cmath>

namespace kelsit::viewer {
namespace {

// Copying more lines than this to the clipboard helps no one and can exhaust memory.
constexpr std::size_t kMostCopiedLines = 1'000'000;

const auto Count = &CountText;

} // namespace

ViewerWindow::ViewerWindow(ViewerSettings& settings, ViewerPrompts& prompts,
                           std::shared_ptr<const DriveTable> drives, QWidget* parent)
    : QMainWindow(parent), m_settings(settings), m_prompts(prompts), m_drives(std::move(drives)) {
    setWindowTitle(tr("Kelsit Viewer"));
    setAcceptDrops(true);
    m_destination = m_settings.LastFolder(QStringLiteral("StoredCopies"));
    m_listing = new QFutureWatcher<Listing>(this);
    connect(m_listing, &QFutureWatcherBase::finished, this, &ViewerWindow::OnListed);
    m_exporting = new QFutureWatcher<Exports>(this);
    connect(m_exporting, &QFutureWatcherBase::finished, this, &ViewerWindow::OnExported);
    m_loading = new QFutureWatcher<std::shared_ptr<LoadedRecording>>(this);
    connect(m_loading, &QFutureWatcherBase::finished, this, &ViewerWindow::OnLoaded);
    m_extractionTimer = new QTimer(this);
    m_extractionTimer->setInterval(250);
    connect(m_extractionTimer, &QTimer::timeout, this, &ViewerWindow::PollExtraction);
    connect(new LoggerWatcher(m_drives, QStringLiteral("/proc/self/mountinfo"), this),
            &LoggerWatcher::Changed, this, [this](bool attached) {
                RefreshLogger();
                Note(attached ? tr("The RKM1 logger was plugged in: listing its recordings.")
                              : tr("The RKM1 logger was unplugged: its recordings are no longer listed."));
            });
    BuildLayout();
    BuildActions();
    if (!restoreGeometry(m_settings.Geometry()))
        resize(1280, 760);
    m_splitter->restoreState(m_settings.SplitterState());
}

ViewerWindow::~ViewerWindow() {
    if (m_loadStop)
        m_loadStop->store(true);
    m_loading->waitForFinished();
    m_listing->waitForFinished();
    m_exporting->waitForFinished();
}

void ViewerWindow::BuildLayout() {
    m_model = new RecordingTableModel(this);
    m_sorted = new QSortFilterProxyModel(this);
    m_sorted->setSourceModel(m_model);
    m_sorted->setSortRole(RecordingTableModel::kSortRole);
    m_table = new QTableView;
    m_table->setModel(m_sorted);
    m_table->setSortingEnabled(true);
    m_table->sortByColumn(RecordingTableModel::StartUtc, Qt::AscendingOrder);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->setAlternatingRowColors(true);
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ViewerWindow::OnCurrentRowChanged);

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
    m_panes = {m_overTime, m_alongLine, m_waveform, m_bursts, m_map};
    const QString start = tr("Select a recording on the left, open files or drop them here.");
    for (PlotWidget* plot : {m_overTime, m_alongLine, m_waveform})
        plot->SetPlaceholder(start);
    m_map->SetPlaceholder(start);

    m_tabs = new QTabWidget;
    m_tabs->addTab(m_overTime, tr("Potentials over time"));
    m_tabs->addTab(m_alongLine, tr("Potentials along the line"));
    m_tabs->addTab(waveforms, tr("Waveforms"));
    m_tabs->addTab(m_map, tr("Map"));

    m_findings = new FindingsPanel;
    connect(m_findings, &FindingsPanel::Judged, this, &ViewerWindow::UpdateMapAndStatus);
    connect(m_findings, &FindingsPanel::FindingChosen, this,
            [this](const ShownFinding& finding) { ZoomToFinding(finding, *m_overTime, *m_alongLine); });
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
    m_splitter->setSizes({460, 820});
    setCentralWidget(m_splitter);

    m_status = new QLabel;
    m_progress = new QProgressBar;
    m_progress->setMaximumWidth(220);
    m_progress->hide();
    statusBar()->addWidget(m_status, 1);
    statusBar()->addPermanentWidget(m_progress);
}

void ViewerWindow::BuildActions() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    QToolBar* tools = addToolBar(tr("Main"));
    tools->setObjectName(QStringLiteral("MainToolBar"));
    tools->setMovable(false);

    auto add = [&](QMenu* menu, const QString& text, auto slot, QKeySequence key = {},
                   bool onToolBar = true) {
        QAction* action = menu->addAction(text, this, slot);
        action->setShortcut(key);
        if (onToolBar)
            tools->addAction(action);
        return action;
    };
    add(file, tr("&Logger"), &ViewerWindow::RefreshLogger, QKeySequence::Refresh)
        ->setToolTip(tr("List the recordings on the attached logger"));
    add(
        file, tr("&Open Files..."),
        [this] {
            const QStringList files = m_prompts.ChooseFiles(this, tr("Open Recordings"),
                                                            m_settings.LastFolder(QStringLiteral("Open")));
            if (!files.isEmpty()) {
                m_settings.SetLastFolder(QStringLiteral("Open"), QFileInfo(files.front()).absolutePath());
                OpenPaths(files);
            }
        },
        QKeySequence::Open);
    add(file, tr("Open &Folder..."), [this] {
        const QString open = QStringLiteral("Open");
        if (auto folder = m_prompts.ChooseFolder(this, tr("Open Folder"), m_settings.LastFolder(open))) {
            m_settings.SetLastFolder(open, *folder);
            OpenPaths({*folder});
        }
    })->setToolTip(tr("List the recordings in a folder and the folders below it"));
    add(file, tr("Stored &Copies..."), [this] {
        if (auto folder = m_prompts.ChooseFolder(this, tr("Folder of Stored Copies"), m_destination))
            OpenStoredCopies(*folder);
    })->setToolTip(tr("List the copies stored in a folder; extractions go there too"));
    file->addSeparator();
    tools->addSeparator();
    m_extractAction = add(file, tr("&Extract Selected..."), &ViewerWindow::ExtractSelected);
    m_stopAction = add(file, tr("S&top Extraction"), [this] {
        if (m_extraction)
            m_extraction->RequestStop();
    });
    m_stopAction->setEnabled(false);
    QMenu* exports = file->addMenu(tr("E&xport Selected"));
    const std::pair<QString, ExportFormat> formats[] = {
        {tr("KML for mapping tools..."), ExportFormat::Kml},
        {tr("GPX track..."), ExportFormat::Gpx},
        {tr("XLSX workbook..."), ExportFormat::Xlsx},
        {tr("Tidy CSV tables..."), ExportFormat::Csv},
    };
    for (const auto& [text, format] : formats)
        exports->addAction(text, this, [this, format = format] { ExportSelected(format); });
    exports->addSeparator();
    QMenu* delimiters = exports->addMenu(tr("CSV &Delimiter"));
    auto* delimiterGroup = new QActionGroup(this);
    const std::tuple<QString, char, QString> delimiterChoices[] = {
        {tr("&Comma"), ',', QStringLiteral("CsvDelimiterComma")},
        {tr("&Semicolon"), ';', QStringLiteral("CsvDelimiterSemicolon")},
        {tr("&Tab"), '\t', QStringLiteral("CsvDelimiterTab")}};
    for (const auto& [text, delimiter, name] : delimiterChoices) {
        QAction* action = delimiters->addAction(text);
        action->setCheckable(true);
        action->setActionGroup(delimiterGroup);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, [this, delimiter = delimiter] {
            // A comma as delimiter leaves no room for a decimal comma.
            SetCsvStyle({delimiter, delimiter != ',' && m_settings.ExportCsvStyle().decimalComma});
        });
        m_csvDelimiters.emplace_back(delimiter, action);
    }
    m_csvDecimalComma = exports->addAction(tr("CSV Decimal C&omma"));
    m_csvDecimalComma->setObjectName(QStringLiteral("CsvDecimalComma"));
    m_csvDecimalComma->setCheckable(true);
    connect(m_csvDecimalComma, &QAction::triggered, this, [this](bool on) {
        SetCsvStyle({m_settings.ExportCsvStyle().delimiter, on});
    });
    SetCsvStyle(m_settings.ExportCsvStyle());
    QAction* exportButton = tools->addAction(tr("Export Selected"));
    exportButton->setMenu(exports);
    // A click opens the formats to choose from: nothing is exported in a format unasked.
    if (auto* button = qobject_cast<QToolButton*>(tools->widgetForAction(exportButton)))
        button->setPopupMode(QToolButton::InstantPopup);
    file->addSeparator();
    tools->addSeparator();
    add(file, tr("&Save Picture..."), &ViewerWindow::SavePicture, QKeySequence::Save);
    add(file, tr("&Report..."), &ViewerWindow::ReportSelected, {}, false)
        ->setToolTip(tr("Write the survey report of the selected recordings as a PDF"));
    add(file, tr("Copy &Visible Values"), &ViewerWindow::CopyVisibleValues, QKeySequence::Copy, false);
    file->addSeparator();
    add(file, tr("&Quit"), &QWidget::close, QKeySequence::Quit, false);

    QMenu* view = menuBar()->addMenu(tr("&View"));
    tools->addSeparator();
    add(view, tr("&Reset Zoom"), [this] {
        if (PlotWidget* plot = CurrentPlot())
            plot->ResetView();
    });
    m_showAc = view->addAction(tr("Show &AC"));
    m_showAc->setCheckable(true);
    m_showAc->setChecked(m_settings.ShowAc());
    tools->addAction(m_showAc);
    connect(m_showAc, &QAction::toggled, this, [this](bool shown) {
        m_settings.SetShowAc(shown);
        for (PlotWidget* plot : {m_overTime, m_alongLine})
            plot->SetRightAxisShown(shown);
    });
    for (PlotWidget* plot : {m_overTime, m_alongLine})
        plot->SetRightAxisShown(m_showAc->isChecked());

    tools->addSeparator();
    tools->addWidget(new QLabel(tr(" Criterion: ")));
    m_criterion = new QDoubleSpinBox;
    m_criterion->setRange(-10.0, 10.0);
    m_criterion->setDecimals(3);
    m_criterion->setSingleStep(0.01);
    m_criterion->setSuffix(QStringLiteral(" V"));
    m_criterion->setValue(m_settings.Criterion());
    m_criterion->setToolTip(tr("An Off potential at or below this value meets the protection criterion"));
    tools->addWidget(m_criterion);
    connect(m_criterion, &QDoubleSpinBox::valueChanged, this, &ViewerWindow::SetCriterion);
    for (PlotWidget* plot : {m_overTime, m_alongLine})
        plot->SetCriterion(m_criterion->value());
}

std::optional<std::string> ViewerWindow::LoggerRoot() const {
    LoggerDrive logger(m_drives);
    if (!logger.Locate())
        return std::nullopt;
    return logger.m_rootPath;
}

void ViewerWindow::RefreshLogger() {
    const std::optional<std::string> root = LoggerRoot();
    if (!root) {
        m_model->SetEntries(RecordingSource::Logger, {});
        m_status->setText(tr("No RKM1 logger is attached."));
        return;
    }
    ListInBackground(RecordingSource::Logger,
                     LoggerDataFiles(QFile::decodeName(QByteArray::fromStdString(*root))));
}

void ViewerWindow::OpenStoredCopies(const QString& folder) {
    if (!QFileInfo(folder).isDir()) {
        Note(tr("The folder of stored copies %1 is not there: not listed.").arg(folder));
        return;
    }
    m_destination = QDir(folder).absolutePath();
    m_settings.SetLastFolder(QStringLiteral("StoredCopies"), m_destination);
    ListInBackground(RecordingSource::StoredCopy, RecordingFilesIn(m_destination));
    // Logger rows say whether they are stored in the new destination.
    if (LoggerRoot())
        RefreshLogger();
}

void ViewerWindow::OpenPaths(const QStringList& paths) {
    QStringList files;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isDir())
            files << RecordingFilesIn(info.absoluteFilePath());
        else
            files << info.absoluteFilePath();
    }
    if (!files.isEmpty())
        m_selectWhenListed = files.front();
    ListInBackground(RecordingSource::Opened, files);
}

void ViewerWindow::ListInBackground(RecordingSource source, QStringList paths) {
    if (m_listingActive) {
        m_pendingListings.emplace_back(source, std::move(paths));
        return;
    }
    m_listingActive = true;
    m_status->setText(tr("Reading %1...").arg(Count(paths.size(), "recording", "recordings")));
    const QString destination = m_destination;
    m_listing->setFuture(QtConcurrent::run([source, paths, destination] {
        Listing listing{source, {}};
        for (const QString& path : paths)
            listing.entries.push_back(SummariseForList(path, source, destination));
        return listing;
    }));
}

void ViewerWindow::OnListed() {
    m_listingActive = false;
    Listing listing = m_listing->result();
    const int count = static_cast<int>(listing.entries.size());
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
    if (!m_pendingListings.empty()) {
        auto [source, paths] = m_pendingListings.front();
        m_pendingListings.erase(m_pendingListings.begin());
        ListInBackground(source, paths);
    } else if (!m_table->currentIndex().isValid() && m_sorted->rowCount() > 0) {
        m_table->selectRow(0);
    }
}

QStringList ViewerWindow::SelectedPaths() const {
    QStringList paths;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        paths << m_model->Entry(m_sorted->mapToSource(index).row()).path;
    return paths;
}

bool ViewerWindow::SelectRecording(const QString& path) {
    const std::optional<int> row = m_model->RowOf(path);
    if (!row)
        return false;
    const QModelIndex index = m_sorted->mapFromSource(m_model->index(*row, 0));
    m_table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
    return true;
}

void ViewerWindow::OnCurrentRowChanged() {
    const QModelIndex index = m_table->currentIndex();
    if (!index.isValid())
        return;
    const QString path = m_model->Entry(m_sorted->mapToSource(index).row()).path;
    if (path == m_wanted)
        return;
    m_wanted = path;
    if (m_loadStop)
        m_loadStop->store(true);
    if (m_loadingActive)
        return; // OnLoaded starts the wanted one
    m_loadingActive = true;
    m_loadStop = std::make_shared<std::atomic<bool>>(false);
    m_status->setText(tr("Reading %1...").arg(QFileInfo(path).fileName()));
    ShowReading(m_panes, QFileInfo(path).fileName());
    std::shared_ptr<std::atomic<bool>> stop = m_loadStop;
    m_loading->setFuture(QtConcurrent::run(
        [path, stop] { return std::make_shared<LoadedRecording>(LoadRecording(path, stop.get())); }));
}

void ViewerWindow::OnLoaded() {
    m_loadingActive = false;
    std::shared_ptr<LoadedRecording> loaded = m_loading->result();
    if (loaded->path != m_wanted) {
        // The selection moved on while this one was read: read the new one.
        const QString wanted = m_wanted;
        m_wanted.clear();
        if (SelectRecording(wanted))
            OnCurrentRowChanged();
        return;
    }
    m_current = loaded;
    ShowRecording();
}

void ViewerWindow::ShowRecording() {
    const RecordingSeries& series = m_current->series;
    ShowPlaceholdersFor(m_panes, *m_current);
    m_overTime->SetData(series.cycles > 0 ? series.overTime : nullptr);
    m_findings->Judge(m_current->hasHeader ? m_current->path : QString(), m_criterion->value());
    m_alongLine->SetData(series.alongLine);
    ShowBursts(m_panes, series);
    UpdateMapAndStatus();
}

void ViewerWindow::ShowBurst(int row) {
    if (!m_current || row < 0)
        return;
    m_waveform->SetData(m_current->series.BurstPlot(static_cast<std::size_t>(row)));
}

void ViewerWindow::SetCsvStyle(CsvStyle style) {
    style = UsableCsvStyle(style);
    m_settings.SetExportCsvStyle(style);
    for (const auto& [delimiter, action] : m_csvDelimiters)
        action->setChecked(delimiter == style.delimiter);
    m_csvDecimalComma->setChecked(style.decimalComma);
}

void ViewerWindow::SetCriterion(double volts) {
    if (m_criterion->value() != volts) {
        m_criterion->setValue(volts); // comes back here through valueChanged
        return;
    }
    m_settings.SetCriterion(volts);
    for (PlotWidget* plot : {m_overTime, m_alongLine})
        plot->SetCriterion(volts);
    if (m_current)
        m_findings->Judge(m_current->hasHeader ? m_current->path : QString(), volts);
    UpdateMapAndStatus();
}

void ViewerWindow::UpdateMapAndStatus() {
    if (!m_current)
        return;
    ShowFixes(m_panes, m_current->series, m_criterion->value());
    QString lengthStatus;
    if (const ShownJudgement* judgement = m_findings->Judgement())
        lengthStatus = LengthStatus(*judgement);
    m_status->setText(SummaryText(*m_current, m_criterion->value(), lengthStatus));
}

void ViewerWindow::Note(const QString& text) {
    statusBar()->showMessage(text, 15000);
}

QString ViewerWindow::StatusText() const {
    return m_status->text();
}

bool ViewerWindow::Busy() const {
    return m_listingActive || m_loadingActive || m_exportingActive || !m_pendingListings.empty() ||
           m_findings->Busy() || (m_extraction && m_extractionTimer->isActive());
}

PlotWidget* ViewerWindow::CurrentPlot() const {
    switch (m_tabs->currentIndex()) {
    case kOverTime:
        return m_overTime;
    case kAlongLine:
        return m_alongLine;
    case kWaveforms:
        return m_waveform;
    default:
        return nullptr;
    }
}

void ViewerWindow::SavePicture() {
    PlotWidget* plot = CurrentPlot();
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
    if (plot) {
        render = [plot](QPainter& painter, const QRect& rect) { plot->Render(painter, rect); };
        size = plot->size();
    }
    if (m_current)
        render = WithTitle(std::move(render), PictureTitle(*m_current));
    const QString error = kelsit::viewer::SavePicture(render, *path, size.expandedTo(QSize(640, 400)));
    if (!error.isEmpty())
        m_prompts.Warn(this, tr("Save Picture"), error);
    else
        m_status->setText(tr("Saved %1").arg(*path));
}

void ViewerWindow::ReportSelected() {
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
    if (QFileInfo(*path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
        *path += QStringLiteral(".pdf");
    m_settings.SetLastFolder(QStringLiteral("Report"), QFileInfo(*path).absolutePath());
    ReportRequest request;
    for (const QString& recording : paths)
        request.paths.push_back(QFile::encodeName(recording).toStdString());
    request.thresholds.criterion = m_criterion->value();
    request.output = QFile::encodeName(*path).toStdString();
    // The pages are drawn by the plot and map widgets, which live on this thread.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_status->setText(tr("Writing the report %1...").arg(*path));
    const ReportOutcome outcome = WriteSurveyReport(request);
    QApplication::restoreOverrideCursor();
    if (outcome.written) {
        m_status->setText(tr("Report written to %1").arg(*path));
        return;
    }
    QStringList problems;
    for (const std::string& problem : outcome.problems)
        problems << QFile::decodeName(QByteArray::fromStdString(problem));
    m_status->setText(tr("No report written."));
    m_prompts.Warn(this, tr("Report"), problems.join('\n'));
}

void ViewerWindow::CopyVisibleValues() {
    PlotWidget* plot = CurrentPlot();
    if (!plot && m_current && !m_current->series.fixes.empty()) { // the map: its fixes
        QApplication::clipboard()->setText(FixesAsText(m_current->series));
        m_status->setText(
            tr("Copied %1.").arg(Count(m_current->series.fixes.size(), "GPS fix", "GPS fixes")));
        return;
    }
    if (!plot || !plot->Data())
        return;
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
    request.destination = QFile::encodeName(QDir(*folder).absolutePath()).toStdString() + "/";
    request.convert = true;
    request.nameStamps = kViewerNameStamps;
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
    bool fromLogger = false;
    for (const QString& path : paths) {
        request.sources.push_back(QFile::encodeName(path).toStdString());
        const std::optional<int> row = m_model->RowOf(path);
        fromLogger = fromLogger || (row && m_model->Entry(*row).source == RecordingSource::Logger);
    }
    // Only the logger's own files are ever deleted; copies and opened files stay.
    if (fromLogger)
        request.deleteSources = m_prompts.Confirm(
            this, tr("Extract Selected"),
            tr("Delete each recording from the logger once its copy is stored in %1?").arg(*folder));
    if (request.deleteSources) {
        std::vector<std::string> kept;
        for (const QString& path : paths) {
            const std::optional<int> row = m_model->RowOf(path);
            if (!row || m_model->Entry(*row).source != RecordingSource::Logger)
                kept.push_back(QFile::encodeName(path).toStdString());
        }
        if (!kept.empty()) {
            // Two runs would be needed; keep it simple and safe: delete nothing.
            request.deleteSources = false;
            m_prompts.Inform(
                this, tr("Extract Selected"),
                tr("The selection holds files that are not on the logger, so no file is deleted."));
        }
    }
    m_extraction = m_makeExtraction();
    if (m_extraction->Start(request) != SelectionStart::Started) {
        m_extraction.reset();
        m_prompts.Warn(this, tr("Extract Selected"), QString::fromUtf8(kDestinationOnLoggerMessage));
        return;
    }
    m_extractAction->setEnabled(false);
    m_stopAction->setEnabled(true);
    m_progress->setRange(0, 1000);
    m_progress->setValue(0);
    m_progress->show();
    m_extractionTimer->start();
    PollExtraction();
}

void ViewerWindow::ExportSelected(ExportFormat format) {
    if (m_exportingActive)
        return;
    const QStringList paths = SelectedPaths();
    if (paths.isEmpty()) {
        m_prompts.Inform(this, tr("Export Selected"), tr("Select the recordings to export first."));
        return;
    }
    const std::optional<QString> folder =
        m_prompts.ChooseFolder(this, tr("Export To"), m_settings.LastFolder(QStringLiteral("Export")));
    if (!folder)
        return;
    m_settings.SetLastFolder(QStringLiteral("Export"), *folder);
    ExportOptions options;
    options.nameStamps = kViewerNameStamps;
    options.format = format;
    options.criterion = m_criterion->value();
    const CsvStyle csv = m_settings.ExportCsvStyle();
    options.delimiter = csv.delimiter;
    options.decimalComma = csv.decimalComma;
    const std::string prefix = QFile::encodeName(QDir(*folder).absolutePath()).toStdString() + "/";
    m_exportingActive = true;
    m_status->setText(tr("Exporting %1...").arg(Count(paths.size(), "recording", "recordings")));
    m_exporting->setFuture(QtConcurrent::run([paths, prefix, options, folder = *folder] {
        Exports exports{folder, {}};
        ExportRun run(prefix, options);
        for (const QString& path : paths)
            exports.results.emplace_back(path, run.Export(QFile::encodeName(path).toStdString()));
        return exports;
    }));
}

void ViewerWindow::OnExported() {
    m_exportingActive = false;
    const Exports exports = m_exporting->result();
    std::size_t files = 0;
    QStringList problems;
    QStringList variants;
    for (const auto& [path, result] : exports.results) {
        files += result.files.size();
        const QString name = QFileInfo(path).fileName();
        if (const std::string note = VariantNote(result); !note.empty())
            variants << tr("%1: %2").arg(name, QString::fromStdString(note));
        switch (result.outcome) {
        case ExportOutcome::Written:
            break;
        case ExportOutcome::WrittenPartly:
            problems << tr("%1: %2; exported what was read before it")
                            .arg(name, QString::fromStdString(DescribeRead(result.read)));
            break;
        case ExportOutcome::SourceUnreadable:
            problems << tr("%1: %2; nothing exported")
                            .arg(name, QString::fromStdString(DescribeRead(result.read)));
            break;
        case ExportOutcome::WriteFailed:
            problems << tr("%1: %2 could not be written")
                            .arg(name, QFile::decodeName(QByteArray::fromStdString(result.failedFile)));
            break;
        }
    }
    QString summary = tr("Wrote %1 into %2.").arg(Count(files, "file", "files"), exports.folder);
    m_status->setText(summary);
    if (!variants.isEmpty())
        summary += QStringLiteral("\n\n") + variants.join(QLatin1Char('\n'));
    if (problems.isEmpty()) {
        m_prompts.Inform(this, tr("Export Selected"), summary);
        return;
    }
    m_prompts.Warn(this, tr("Export Selected"),
                   summary + QStringLiteral("\n\n") + problems.join(QLatin1Char('\n')));
}

void ViewerWindow::PollExtraction() {
    if (!m_extraction)
        return;
    const SelectionProgress progress = m_extraction->Poll();
    if (progress.finished) {
        FinishExtraction();
        return;
    }
    // The file in work counts as far as its copy has come, so a large file moves the bar too.
    const std::uint64_t done = std::min(progress.bytesDone + progress.currentFileBytes, progress.bytesTotal);
    m_progress->setValue(progress.bytesTotal == 0
                             ? 0
                             : static_cast<int>(1000.0 * static_cast<double>(done) /
                                                static_cast<double>(progress.bytesTotal)));
    m_status->setText(tr("Extracting file %1 of %2 (%3 of %4): %5")
                          .arg(std::max<std::size_t>(progress.fileNumber, 1))
                          .arg(progress.fileCount)
                          .arg(FormatSize(done), FormatSize(progress.bytesTotal),
                               QFile::decodeName(QByteArray::fromStdString(progress.currentFile))));
}

void ViewerWindow::FinishExtraction() {
    m_extractionTimer->stop();
    if (m_closing) {
        // Nobody is left to read a summary: the window went with Quit.
        m_extraction.reset();
        close();
        return;
    }
    m_progress->hide();
    m_extractAction->setEnabled(true);
    m_stopAction->setEnabled(false);
    const std::vector<SelectionFileResult> results = m_extraction->Results();
    int stored = 0, deleted = 0, failed = 0, untried = 0;
    QStringList problems;
    for (const SelectionFileResult& r : results) {
        const QString name = QFile::decodeName(QByteArray::fromStdString(r.source));
        switch (r.outcome) {
        case FileOutcome::StoredDeleted:
            ++deleted;
            [[fallthrough]];
        case FileOutcome::Stored:
            ++stored;
            break;
        case FileOutcome::StoredKept:
            ++stored;
            problems << tr("%1: stored, but it could not be deleted (%2)")
                            .arg(name, qt_error_string(r.deleteError));
            break;
        case FileOutcome::Failed:
            ++failed;
            problems << tr("%1: failed (%2), left where it was").arg(name).arg(r.lastResult);
            break;
        case FileOutcome::NotTried:
            ++untried;
            break;
        }
    }
    QString summary = tr("%1 of %2 stored, %3 deleted from the logger.")
                          .arg(stored)
                          .arg(Count(results.size(), "recording", "recordings"))
                          .arg(deleted);
    if (untried > 0)
        summary += QLatin1Char(' ') +
                   tr("Stopped: %1 not tried.")
                       .arg(Count(static_cast<std::uint64_t>(untried), "recording", "recordings"));
    if (!problems.isEmpty())
        summary += QStringLiteral("\n\n") + problems.join(QLatin1Char('\n'));
    m_status->setText(summary.section(QLatin1Char('\n'), 0, 0));
    m_extraction.reset();
    if (failed > 0 || !problems.isEmpty())
        m_prompts.Warn(this, tr("Extract Selected"), summary);
    else
        m_prompts.Inform(this, tr("Extract Selected"), summary);
    OpenStoredCopies(m_destination);
}

void ViewerWindow::closeEvent(QCloseEvent* event) {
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
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void ViewerWindow::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    if (!paths.isEmpty()) {
        OpenPaths(paths);
        event->acceptProposedAction();
    }
}

} // namespace kelsit::viewer
