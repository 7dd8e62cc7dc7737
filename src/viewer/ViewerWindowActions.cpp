// The viewer window's menus and tool bar, and the choices they remember.

#include "ViewerWindow.h"

#include "DecimalSpinBox.h"
#include "MapWidget.h"
#include "PlotWidget.h"
#include "SurveyProfilePane.h"
#include "ViewerPrompts.h"
#include "survey/ThresholdRanges.h"

#include <QActionGroup>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace kelsit::viewer {

// Fills the File and View menus and the tool bar, and ties each entry to a window method or a
// small lambda that first asks the user for files or a folder. Choices that last, such as the CSV
// style, the AC and IR drop switches and the criterion, start from the settings, and the setters
// at the end write the IR drop and CSV choices back while keeping the menu marks in step. The
// over-time and along-line plots and the survey profile must already exist when the menus are
// built, because the stored choices are applied to them straight away. Within the build, an action
// or box is created before the setter that reads it is called.
void ViewerWindow::BuildActions() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    QToolBar* tools = addToolBar(tr("Main"));
    // QMainWindow recognises a tool bar by its object name when it saves or restores its state, so
    // the name should stay the same.
    tools->setObjectName(QStringLiteral("MainToolBar"));
    tools->setMovable(false);

    // Puts one action in a menu and, unless told otherwise, on the tool bar too, so both share its
    // shortcut, tool tip and enabled state. The slot may be a member function or a lambda. The
    // action is returned so that the caller can add a tool tip or keep the pointer; an empty key
    // means no shortcut.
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
            // A cancelled dialog gives no files and leaves both the list and the remembered folder
            // alone. Otherwise the folder of the first file is remembered under "Open", the role
            // the two folder entries below also use.
            if (!files.isEmpty()) {
                m_settings.SetLastFolder(QStringLiteral("Open"), QFileInfo(files.front()).absolutePath());
                OpenPaths(files);
            }
        },
        QKeySequence::Open);
    add(file, tr("Open &Folder..."), [this] {
        if (auto folder = ChooseRememberedFolder(tr("Open Folder"), QStringLiteral("Open")))
            OpenPaths({*folder});
    })->setToolTip(tr("List the recordings in a folder and the folders below it"));
    add(
        file, tr("Open Folder as Sur&vey..."),
        [this] {
            if (auto folder = ChooseRememberedFolder(tr("Open Folder as Survey"), QStringLiteral("Open")))
                OpenSurveyFolder(*folder);
        },
        {}, false)
        ->setToolTip(tr("List the recordings in a folder and show them as one survey profile"));
    add(file, tr("Stored &Copies..."), [this] {
        // Starts from the current destination, not from a remembered role, since the folder chosen
        // here becomes the destination.
        if (auto folder = m_prompts.ChooseFolder(this, tr("Folder of Stored Copies"), m_destination))
            OpenStoredCopies(*folder);
    })->setToolTip(tr("List the copies stored in a folder; extractions go there too"));
    add(
        file, tr("Co&mpare with..."),
        [this] {
            // A role of its own, shared with the folder variant below, so that picking a baseline
            // does not move the place where recordings are opened.
            const QString key = QStringLiteral("Baseline");
            const QStringList files =
                m_prompts.ChooseFiles(this, tr("Compare with a Baseline Survey"), m_settings.LastFolder(key));
            if (!files.isEmpty()) {
                m_settings.SetLastFolder(key, QFileInfo(files.front()).absolutePath());
                CompareWith(files);
            }
        },
        {}, false)
        ->setToolTip(tr("Plot the polarisation shift of the survey profile against a depolarised or native "
                        "survey of the same station series"));
    add(
        file, tr("Compare with &Folder..."),
        [this] {
            // CompareWith takes files, so the folder is first turned into the recordings found in
            // it. An empty list means no comparison, just as for the entry below.
            if (auto folder =
                    ChooseRememberedFolder(tr("Baseline Survey Folder"), QStringLiteral("Baseline")))
                CompareWith(Listed(RecordingFilesIn(*folder)));
        },
        {}, false);
    add(
        file, tr("&No Comparison"), [this] { CompareWith({}); }, {}, false);
    file->addSeparator();
    tools->addSeparator();
    m_extractAction = add(file, tr("&Extract Selected..."), &ViewerWindow::ExtractSelected);
    m_stopAction = add(file, tr("S&top Extraction"), [this] {
        // The pointer is empty while no extraction exists, so it is tested even though the action
        // starts out disabled.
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
    // The format is copied into the lambda, because the array is gone by the time the entry is
    // clicked.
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
        // Listens to triggered, which only a user's choice emits. SetCsvStyle sets the check marks
        // from code, and with toggled that would call it again.
        connect(action, &QAction::triggered, this, [this, delimiter = delimiter] {
            CsvStyle style = m_settings.ExportCsvStyle();
            // A comma as delimiter leaves no room for a decimal comma.
            style.decimalComma = delimiter != ',' && style.decimalComma;
            style.delimiter = delimiter;
            SetCsvStyle(style);
        });
        m_csvDelimiters.emplace_back(delimiter, action);
    }
    m_csvDecimalComma = exports->addAction(tr("CSV Decimal C&omma"));
    m_csvDecimalComma->setObjectName(QStringLiteral("CsvDecimalComma"));
    m_csvDecimalComma->setCheckable(true);
    connect(m_csvDecimalComma, &QAction::triggered, this, [this](bool on) {
        // Starts from the saved style so that the delimiter and times are kept. Turning the
        // decimal comma on while the delimiter is a comma is settled in SetCsvStyle, whose result
        // the marks then show.
        CsvStyle style = m_settings.ExportCsvStyle();
        style.decimalComma = on;
        SetCsvStyle(style);
    });
    QMenu* times = exports->addMenu(tr("CSV T&imes"));
    auto* timeGroup = new QActionGroup(this);
    const std::tuple<QString, CsvTimeStyle, QString> timeChoices[] = {
        {tr("&ISO 8601 (2014-04-19T14:56:07.890Z)"), CsvTimeStyle::Iso, QStringLiteral("CsvTimesIso")},
        {tr("&Spreadsheet Dates (2014-04-19 14:56:07.890)"), CsvTimeStyle::Spreadsheet,
         QStringLiteral("CsvTimesSpreadsheet")}};
    for (const auto& [text, timeStyle, name] : timeChoices) {
        QAction* action = times->addAction(text);
        action->setCheckable(true);
        action->setActionGroup(timeGroup);
        action->setObjectName(name);
        action->setToolTip(tr("Times in UTC, as the column titles say"));
        connect(action, &QAction::triggered, this, [this, timeStyle = timeStyle] {
            CsvStyle style = m_settings.ExportCsvStyle();
            style.times = timeStyle;
            SetCsvStyle(style);
        });
        m_csvTimes.emplace_back(timeStyle, action);
    }
    // Has to follow the creation of all the CSV actions, as it sets the mark on each of them.
    SetCsvStyle(m_settings.ExportCsvStyle());
    QAction* exportButton = tools->addAction(tr("Export Selected"));
    // The same menu object serves the File menu and the tool button, so the CSV marks agree in
    // both places.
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
    // Goes through close, and so through closeEvent, instead of ending the program directly; a
    // running extraction is dealt with there.
    add(file, tr("&Quit"), &QWidget::close, QKeySequence::Quit, false);

    QMenu* view = menuBar()->addMenu(tr("&View"));
    tools->addSeparator();
    add(view, tr("&Reset Zoom"), [this] {
        // CurrentPlot gives null when the tab shown has no plot, and the map is reset instead.
        if (PlotWidget* plot = CurrentPlot())
            plot->ResetView();
        else
            m_map->ResetView();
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
    // The stored state was set before toggled was connected, so the plots have not heard of it yet
    // and are told here.
    for (PlotWidget* plot : {m_overTime, m_alongLine})
        plot->SetRightAxisShown(m_showAc->isChecked());
    m_showIrDrop = view->addAction(tr("Show &IR Drop"));
    m_showIrDrop->setObjectName(QStringLiteral("ShowIrDrop"));
    m_showIrDrop->setToolTip(
        tr("Show On DC minus Off DC, the drop the protection current makes in the soil"));
    m_showIrDrop->setCheckable(true);
    tools->addAction(m_showIrDrop);
    connect(m_showIrDrop, &QAction::toggled, this, &ViewerWindow::SetIrDropShown);
    // Called directly because a stored "off" equals the new action's state and would emit no
    // toggled signal; the plots would then never be told.
    SetIrDropShown(m_settings.ShowIrDrop());
    view->addSeparator();
    view->addAction(tr("Check &Thresholds..."), this, &ViewerWindow::EditThresholds)
        ->setObjectName(QStringLiteral("CheckThresholds"));

    tools->addSeparator();
    tools->addWidget(new QLabel(tr(" Criterion: ")));
    m_criterion = new DecimalSpinBox;
    m_criterion->setObjectName(QStringLiteral("Criterion"));
    // A typed value counts once Enter or leaving the box ends it: "-0.9" on
    // its way is "-0", which would redraw and be saved.
    m_criterion->setKeyboardTracking(false);
    // Range and decimals come before the value: a spin box clamps and rounds what it is given.
    // With Qt's defaults of 0 to 99.99 and two decimals, a stored -0.9 would become 0.
    m_criterion->setRange(survey::kCriterionRange.lowest, survey::kCriterionRange.highest);
    m_criterion->setDecimals(3);
    m_criterion->setSingleStep(0.01);
    m_criterion->setSuffix(QStringLiteral(" V"));
    m_criterion->setValue(m_settings.Criterion());
    m_criterion->setToolTip(tr("An Off potential at or below this value meets the protection criterion"));
    tools->addWidget(m_criterion);
    // Connected after the stored value is set, so that building the window does not run
    // SetCriterion. The plots therefore get the value below, read from the box as clamped and
    // rounded.
    connect(m_criterion, &DecimalSpinBox::valueChanged, this, &ViewerWindow::SetCriterion);
    for (PlotWidget* plot : {m_overTime, m_alongLine})
        plot->SetCriterion(m_criterion->value());
    // Comes last because the criterion among the thresholds is the one held by the box.
    m_surveyProfile->SetThresholds(Thresholds());
}

// Keeps the menu mark, the setting and the plots together, whether called from code or by a click.
// With the mark off and true passed in, setChecked emits toggled, which calls this again; now the
// mark matches, and the second call saves and applies the choice. The first call returns at once
// so that the work is done only once.
void ViewerWindow::SetIrDropShown(bool shown) {
    if (m_showIrDrop->isChecked() != shown) {
        m_showIrDrop->setChecked(shown); // comes back here through toggled
        return;
    }
    m_settings.SetShowIrDrop(shown);
    for (PlotWidget* plot : {m_overTime, m_alongLine, m_surveyProfile->Plot()})
        plot->SetOnDemandShown(shown);
}

void ViewerWindow::SetCsvStyle(CsvStyle style) {
    // Adjusted before it is saved or shown, so the settings and the marks hold the same usable
    // style, also when a stored one is read at start.
    style = UsableCsvStyle(style);
    m_settings.SetExportCsvStyle(style);
    for (const auto& [delimiter, action] : m_csvDelimiters)
        action->setChecked(delimiter == style.delimiter);
    m_csvDecimalComma->setChecked(style.decimalComma);
    for (const auto& [timeStyle, action] : m_csvTimes)
        action->setChecked(timeStyle == style.times);
}

} // namespace kelsit::viewer
