// The survey's judgement in the viewer: the stretches that miss the criterion
// shaded on both potential plots under the criterion line, the IR drop shown
// on demand, the findings' thresholds set in their dialog, and a chosen
// finding shown on the map.

#include "FindingsPanel.h"
#include "MapWidget.h"
#include "PlotWidget.h"
#include "RecordingSeries.h"
#include "ViewerSettings.h"
#include "ViewerTestSupport.h"

#include <QAction>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QImage>
#include <QListWidget>
#include <cmath>

using namespace kelsit::viewer;

namespace {

constexpr double kUnix2000 = 946684800.0;
const QRgb kShade = qRgb(0xf8, 0xd7, 0xd7);

double CycleX(int i) {
    return (static_cast<double>(fixture::kStart) + 1000.0 * i) / 1000.0 + kUnix2000;
}

// Chainage of cycle i: fixes 11.1 m apart every 100 cycles from 1500 m.
double CycleMetres(double i) {
    return 1500.0 + i / 100.0 * 11.12;
}

bool Covered(const std::vector<PlotRange>& ranges, double low, double high) {
    return std::any_of(ranges.begin(), ranges.end(),
                       [&](const PlotRange& r) { return r.low <= low && high <= r.high; });
}

bool Touched(const std::vector<PlotRange>& ranges, double at) {
    return Covered(ranges, at, at);
}

// Shade-coloured pixels in a strip 9 pixels wide around (x, y).
int ShadedPixels(const QImage& image, int x, int y) {
    int count = 0;
    for (int dx = -4; dx <= 4; ++dx)
        count += image.pixel(x + dx, y) == kShade ? 1 : 0;
    return count;
}

QAction* ActionNamed(ViewerWindow& window, const QString& name) {
    return window.findChild<QAction*>(name);
}

int RowContaining(QListWidget* list, const QString& text) {
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->text().contains(text))
            return row;
    return -1;
}

} // namespace

class ViewerSurveyTest : public QObject {
    Q_OBJECT

  private slots:
    // Cycles between two accepted fixes sit on the straight walk between them,
    // whatever rejected fixes lie in between.
    void alongTheLinePassesOverRejectedFixes() {
        RecordingSeriesBuilder builder;
        kelsit::HeaderRecord header;
        header.chainage = 1000;
        header.cycleDuration = 1000;
        builder.SetHeader(header);
        const std::uint64_t start = fixture::kStart;
        for (int i = 0; i <= 100; ++i)
            builder.AddCycle(start + 1000 * i, -1.0, -0.9, 0, 0);
        auto fix = [&](int second, double latitude, std::uint8_t valid, std::uint8_t satellites) {
            kelsit::GpsFix gps;
            gps.time = start + 1000 * second;
            gps.latitude = latitude;
            gps.longitude = 7.0;
            gps.solutionValid = valid;
            gps.satsInSolution = satellites;
            gps.record = {
                gps.time, static_cast<std::int32_t>(std::lround(latitude * 1e7)), 70000000, 0, 9, satellites,
                valid};
            builder.AddFix(gps);
        };
        fix(0, 51.0, 1, 8);
        fix(30, 52.0, 0, 8);    // invalid, 111 km away
        fix(60, 51.0005, 1, 2); // too few satellites
        fix(100, 51.0009, 1, 8);
        const RecordingSeries series = builder.Finish();
        QVERIFY(series.alongLine);
        const std::vector<double>& xs = series.alongLine->xs;
        QCOMPARE(xs.size(), std::size_t(101));
        QCOMPARE(xs.front(), 1000.0);
        QVERIFY(std::abs(xs.back() - 1100.08) < 0.05);
        for (int i : {30, 50, 60, 77})
            QVERIFY2(std::abs(xs[i] - (1000.0 + (xs.back() - 1000.0) * i / 100.0)) < 1e-6,
                     qPrintable(QString::number(i)));
    }

    void shadesWhereTheCriterionIsMissedUnderItsLine() {
        TempSettings settings;
        QTemporaryDir folder;
        fixture::Options weak;
        weak.weak = {{300, 400}, {900, 901}}; // a run the check finds, and one cycle it lets pass
        const QString path = fixture::Write(folder.filePath("weak.RKM"), weak);
        ViewerSettings store;
        ScriptedViewerPrompts prompts;
        ViewerWindow window(store, prompts, NoDrives());
        window.resize(1200, 700);
        window.show();
        window.OpenPaths({path});
        WAIT_IDLE(window);
        QVERIFY(RowContaining(window.Findings()->List(), "below-criterion") >= 0);

        const std::vector<PlotRange>& overTime = window.OverTimePlot()->Shading();
        QCOMPARE(overTime.size(), std::size_t(2));
        QVERIFY(Covered(overTime, CycleX(300), CycleX(399)));
        QVERIFY(Touched(overTime, CycleX(900)));
        for (int meets : {299, 401, 600, 899, 902})
            QVERIFY2(!Touched(overTime, CycleX(meets)), qPrintable(QString::number(meets)));
        const std::vector<PlotRange>& alongLine = window.AlongLinePlot()->Shading();
        QCOMPARE(alongLine.size(), std::size_t(2));
        QVERIFY(Covered(alongLine, CycleMetres(305), CycleMetres(395)));
        QVERIFY(!Touched(alongLine, CycleMetres(600)));

        // Drawn: shade in the missing stretch, none where the criterion is met,
        // and the criterion line over the shade.
        PlotWidget* plot = window.OverTimePlot();
        window.Tabs()->setCurrentIndex(ViewerWindow::kOverTime);
        plot->SetXRange(CycleX(250), CycleX(450));
        const QImage image = plot->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect area = plot->PlotArea();
        auto column = [&](int cycle) {
            const PlotRange x = plot->XRange();
            return area.left() + static_cast<int>((CycleX(cycle) - x.low) / x.Span() * area.width());
        };
        auto row = [&](double volts) {
            const PlotRange y = plot->LeftRange();
            return area.bottom() + 1 - static_cast<int>((volts - y.low) / y.Span() * area.height());
        };
        const int between = row(-1.05); // between the On (-1.2 V) and Off (-0.9 V) lines
        QVERIFY(ShadedPixels(image, column(350), between) >= 5);
        QCOMPARE(ShadedPixels(image, column(270), between), 0);
        QCOMPARE(ShadedPixels(image, column(430), between), 0);
        int red = 0; // columns where the dashed line shows, within a pixel or two of its height
        for (int x = column(340); x < column(360); ++x) {
            bool found = false;
            for (int dy = -2; dy <= 2; ++dy) {
                const QColor c = image.pixelColor(x, row(-0.85) + dy);
                found = found || (c.red() > 150 && c.green() < 110);
            }
            red += found ? 1 : 0;
        }
        QVERIFY2(red >= 3, "the criterion line is not drawn over the shade");

        // A stricter criterion leaves nothing to shade.
        window.SetCriterion(-0.5);
        WAIT_IDLE(window);
        QVERIFY(window.OverTimePlot()->Shading().empty());
        QVERIFY(window.AlongLinePlot()->Shading().empty());
    }

    void showsTheIrDropOnDemand() {
        TempSettings settings;
        QTemporaryDir folder;
        const QString path = fixture::Write(folder.filePath("survey.RKM"));
        {
            ViewerSettings store;
            ScriptedViewerPrompts prompts;
            ViewerWindow window(store, prompts, NoDrives());
            window.OpenPaths({path});
            WAIT_IDLE(window);
            PlotWidget* plot = window.OverTimePlot();
            const PlotSeries& drop = plot->Data()->series[kIrDrop];
            QCOMPARE(drop.name, QString("IR drop"));
            // Opening does not work it out: hidden, it costs neither time nor memory.
            QVERIFY(drop.deferred && !drop.deferred->Built());
            QCOMPARE(drop.Value(100), -0.298f); // On -1.198 V minus Off -0.900 V
            QVERIFY(!plot->OnDemandShown());
            QVERIFY(plot->LeftRange().high < -0.5); // hidden, it does not stretch the axis
            plot->SetXRange(CycleX(100) - 0.1, CycleX(101) + 0.1);
            window.CopyVisibleValues();
            QVERIFY(!QGuiApplication::clipboard()->text().contains("IR drop"));

            QAction* show = ActionNamed(window, "ShowIrDrop");
            QVERIFY(show && show->isCheckable());
            show->trigger();
            for (PlotWidget* shown : {window.OverTimePlot(), window.AlongLinePlot()})
                QVERIFY(shown->OnDemandShown());
            QVERIFY(plot->LeftRange().high > -0.298);
            window.CopyVisibleValues();
            const QStringList lines = QGuiApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
            QVERIFY2(lines[0].endsWith("\tIR drop (V)"), qPrintable(lines[0]));
            QVERIFY2(lines[1].endsWith("\t-0.298"), qPrintable(lines[1]));
            QVERIFY(store.ShowIrDrop());
        }
        ViewerSettings store;
        ScriptedViewerPrompts prompts;
        ViewerWindow again(store, prompts, NoDrives());
        QVERIFY(ActionNamed(again, "ShowIrDrop")->isChecked());
        QVERIFY(again.OverTimePlot()->OnDemandShown());
    }

    void aThresholdSetInTheDialogJudgesTheFindings() {
        TempSettings settings;
        QTemporaryDir folder;
        const QString path = fixture::Write(folder.filePath("spike.RKM"));
        {
            ViewerSettings store;
            ScriptedViewerPrompts prompts;
            ViewerWindow window(store, prompts, NoDrives());
            window.OpenPaths({path});
            WAIT_IDLE(window);
            QListWidget* list = window.Findings()->List();
            QVERIFY(RowContaining(list, "spike") >= 0);

            // Cancelled: nothing changes.
            prompts.dialogs.push_back([](QDialog& dialog) {
                dialog.findChild<QDoubleSpinBox*>("spikeVolts")->setValue(5.0);
                return false;
            });
            window.EditThresholds();
            WAIT_IDLE(window);
            QCOMPARE(window.Thresholds().spikeVolts, 0.1);
            QVERIFY(RowContaining(list, "spike") >= 0);

            // The dialog shows the thresholds in force and hands back what is set.
            double shownGpsGap = 0;
            prompts.dialogs.push_back([&shownGpsGap](QDialog& dialog) {
                shownGpsGap = dialog.findChild<QDoubleSpinBox*>("gpsGapSeconds")->value();
                dialog.findChild<QDoubleSpinBox*>("spikeVolts")->setValue(5.0);
                dialog.findChild<QDoubleSpinBox*>("belowRunCycles")->setValue(7);
                return true;
            });
            window.EditThresholds();
            WAIT_IDLE(window);
            QCOMPARE(shownGpsGap, 60.0);
            QCOMPARE(window.Thresholds().spikeVolts, 5.0);
            QCOMPARE(window.Thresholds().belowRunCycles, std::uint64_t(7));
            QCOMPARE(window.Thresholds().criterion, store.Criterion()); // the tool bar keeps the criterion
            QCOMPARE(RowContaining(list, "spike"), -1);
            QVERIFY(RowContaining(list, "gps-gap") >= 0); // the fixture's fixes are 100 s apart
        }
        ViewerSettings store;
        QCOMPARE(store.Thresholds().spikeVolts, 5.0);
        QCOMPARE(store.Thresholds().belowRunCycles, std::uint64_t(7));
        QCOMPARE(store.Thresholds().gpsGapSeconds, 60.0);
        ScriptedViewerPrompts prompts;
        ViewerWindow again(store, prompts, NoDrives());
        QCOMPARE(again.Thresholds().spikeVolts, 5.0);

        // A value that is no number, or out of its range, gives way to the default.
        {
            QSettings file(store.FileName(), QSettings::NativeFormat);
            file.setValue("Check/spikeVolts", "lots");
            file.setValue("Check/belowRunCycles", "-3");
            file.setValue("Check/gpsGapSeconds", "1e9");
            file.setValue("Check/stillMetres", "1e1"); // numbers are plain decimals everywhere
        }
        const kelsit::survey::CheckThresholds defaults;
        QCOMPARE(ViewerSettings().Thresholds().stillMetres, defaults.stillMetres);
        QCOMPARE(ViewerSettings().Thresholds().spikeVolts, defaults.spikeVolts);
        QCOMPARE(ViewerSettings().Thresholds().belowRunCycles, defaults.belowRunCycles);
        QCOMPARE(ViewerSettings().Thresholds().gpsGapSeconds, defaults.gpsGapSeconds);
    }

    void choosingAFindingZoomsTheMapToIt() {
        TempSettings settings;
        QTemporaryDir folder;
        const QString path = fixture::Write(folder.filePath("spike.RKM"));
        ViewerSettings store;
        ScriptedViewerPrompts prompts;
        ViewerWindow window(store, prompts, NoDrives());
        window.OpenPaths({path});
        WAIT_IDLE(window);
        QVERIFY(!window.Map()->Zoom());
        QListWidget* list = window.Findings()->List();
        const int spike = RowContaining(list, "spike");
        QVERIFY(spike >= 0);
        list->setCurrentRow(spike);
        // The spike (cycle 1234) lies between the fixes of cycles 1200 and 1300.
        const std::optional<MapBounds> zoom = window.Map()->Zoom();
        QVERIFY(zoom);
        auto fixLatitude = [](int cycle) { return 51.5 + cycle * 1e-6; };
        QVERIFY(zoom->south <= fixLatitude(1200) + 1e-9 && fixLatitude(1300) - 1e-9 <= zoom->north);
        QVERIFY(zoom->south > fixLatitude(1100) && zoom->north < fixLatitude(1400));
        // Also the plots, as before.
        const PlotRange x = window.OverTimePlot()->XRange();
        QVERIFY(x.low < CycleX(1234) && CycleX(1234) < x.high);

        // Reset Zoom on the map tab shows the whole track again.
        window.Tabs()->setCurrentIndex(ViewerWindow::kMap);
        for (QAction* action : window.findChildren<QAction*>())
            if (action->text() == "&Reset Zoom")
                action->trigger();
        QVERIFY(!window.Map()->Zoom());
    }
};

QTEST_MAIN(ViewerSurveyTest)
#include "ViewerSurveyTest.moc"
