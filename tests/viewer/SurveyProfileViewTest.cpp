// The survey profile in the viewer: several recordings of one station series
// as one profile against chainage, and compared with a baseline survey.

#include "../core/survey/SurveyFixture.h"
#include "MapWidget.h"
#include "PlotWidget.h"
#include "SurveyProfilePane.h"
#include "ViewerTestSupport.h"

#include <QImage>
#include <QPainter>
#include <QStatusBar>
#include <QTabWidget>

using namespace kelsit::viewer;

namespace {

// Returns the path, or an empty string if the file could not be written. Callers that ignore the
// result notice a failure only through the checks that follow.
QString Write(const QTemporaryDir& dir, const QString& name, const SurveyFixture& fixture) {
    const QString path = dir.filePath(name);
    return fixture.WriteFile(QFile::encodeName(path).toStdString()) ? path : QString();
}

// Returns the first series of that name, or null, which the tests also use to show that a series
// is absent. The pointer leads into the plot's own vector, so it is good only as long as that plot
// is.
const PlotSeries* SeriesNamed(const PlotData& plot, const QString& name) {
    for (const PlotSeries& series : plot.series)
        if (series.name == name)
            return &series;
    return nullptr;
}

} // namespace

// The window tests write made-up recordings to a temporary folder, open it in a real viewer window
// and read back what its panes hold. WAIT_IDLE has to follow each step that loads or compares,
// before any result is read. The last test needs no window and checks the pixels of a bare plot.
class SurveyProfileViewTest : public QObject {
    Q_OBJECT

  private slots:
    void twoRecordingsOfASeriesMakeOneProfileWithTheUncoveredStretch() {
        TempSettings settings;
        QTemporaryDir dir;
        // The 7 puts the third recording in another station series; the other two share the
        // default one.
        SurveyFixture second(1120), first(1000), other(5000, 7);
        // 101 readings a metre apart make 100 steps, so this one ends at 1100 m and leaves 20 m
        // open before the next starts at 1120 m.
        first.Walk(101); // 1000 to 1100 m
        second.Walk(51); // 1120 to 1170 m
        other.Walk(11);
        Write(dir, "b.rkm", second);
        Write(dir, "a.rkm", first);
        Write(dir, "o.rkm", other);
        ViewerSettings store;
        ScriptedViewerPrompts prompts;
        ViewerWindow window(store, prompts, NoDrives());
        window.OpenPaths({dir.path()});
        WAIT_IDLE(window);

        // Grouped by station series, then in chainage order; the second series tinted.
        QTableView* table = window.Table();
        QStringList order;
        for (int row = 0; row < table->model()->rowCount(); ++row)
            order << table->model()->index(row, RecordingTableModel::File).data().toString();
        // o.rkm comes first although its chainage of 5000 m is the highest and its name the last,
        // so the series must be what sorts first.
        QCOMPARE(order, QStringList({"o.rkm", "a.rkm", "b.rkm"}));
        QVERIFY(!table->model()->index(0, 0).data(Qt::BackgroundRole).isValid());
        QVERIFY(table->model()->index(1, 0).data(Qt::BackgroundRole).isValid());

        SelectRows(window, {"a.rkm", "b.rkm"});
        WAIT_IDLE(window);
        // No tab is clicked here: selecting recordings of one series brings the profile forward by
        // itself.
        QCOMPARE(window.Tabs()->currentIndex(), int(ViewerWindow::kSurveyProfile));
        const SurveyProfilePlot* shown = window.SurveyProfile()->Shown();
        QVERIFY(shown);
        QCOMPARE(shown->spans.size(), std::size_t(2));
        QCOMPARE(shown->spans[0].label, QString("a.rkm"));
        QCOMPARE(shown->spans[1].label, QString("b.rkm"));
        QCOMPARE(shown->gaps.size(), std::size_t(1));
        QVERIFY(std::abs(shown->gaps[0].from - 1100) < 0.1 && std::abs(shown->gaps[0].to - 1120) < 0.1);
        const PlotData* plot = window.SurveyProfile()->Plot()->Data();
        // Compares addresses: the widget draws the very plot the profile holds, not a copy.
        QCOMPARE(plot, shown->plot.get());
        QVERIFY(SeriesNamed(*plot, "Off DC") && SeriesNamed(*plot, "IR drop"));
        QVERIFY(SeriesNamed(*plot, "IR drop")->onDemand);
        // The shift needs a baseline, and none is chosen yet.
        QVERIFY(!SeriesNamed(*plot, "Polarisation shift"));
        // The IR drop on demand, as on the other plots.
        QVERIFY(!window.SurveyProfile()->Plot()->OnDemandShown());
        window.findChild<QAction*>("ShowIrDrop")->trigger();
        QVERIFY(window.SurveyProfile()->Plot()->OnDemandShown());
        QCOMPARE(SeriesNamed(*plot, "IR drop")->Value(0), -0.25f);
        // The uncovered stretch is a break in the line, and shaded.
        const PlotSeries* off = SeriesNamed(*plot, "Off DC");
        bool broken = false;
        // A NaN value is what breaks the line. The lower bound lies just under 1100 m, so a break
        // placed right at the end of the first recording counts as well.
        for (std::size_t i = 0; i < plot->xs.size(); ++i)
            broken = broken || (plot->xs[i] > 1099.5 && plot->xs[i] < 1120 && std::isnan(off->Value(i)));
        QVERIFY(broken);
        QVERIFY(std::any_of(plot->shades.begin(), plot->shades.end(),
                            [](const PlotShade& s) { return s.label == "not covered"; }));
        // The map: both tracks, the second starting apart.
        const std::vector<MapPoint>& points = window.Map()->Points();
        // The counts fit one fix for every fifth reading: 100 / 5 + 1 = 21 and 50 / 5 + 1 = 11.
        // Index 21 is therefore the first fix of the second track, and without its break the map
        // would join the two.
        QCOMPARE(points.size(), std::size_t(21 + 11));
        QVERIFY(points[21].breakBefore);
        QCOMPARE(window.SurveyProfile()->Plot(), window.findChild<SurveyProfilePane*>()->Plot());

        // Another series too: two surveys, no profile.
        SelectRows(window, {"a.rkm", "b.rkm", "o.rkm"});
        WAIT_IDLE(window);
        // Null means that no profile is shown; the plot then carries the placeholder text checked
        // below.
        QVERIFY(!window.SurveyProfile()->Shown());
        QCOMPARE(
            window.SurveyProfile()->Plot()->Placeholder(),
            QString("The selection holds recordings of 2 station series: select one series for its survey "
                    "profile."));
    }

    void aBaselineAddsThePolarisationShift() {
        TempSettings settings;
        QTemporaryDir dir, native;
        SurveyFixture first(1000), second(1060), baseline(1000);
        first.Walk(61);                    // Off -0.950 V, 1000 to 1060 m
        second.Walk(41);                   // 1060 to 1100 m
        baseline.Cycles(101, -1000, -800); // Off -0.800 V, 1000 to 1100 m
        Write(dir, "a.rkm", first);
        Write(dir, "b.rkm", second);
        const QString base = Write(native, "native.rkm", baseline);
        ViewerSettings store;
        ScriptedViewerPrompts prompts;
        ViewerWindow window(store, prompts, NoDrives());
        window.OpenSurveyFolder(dir.path()); // selects both
        WAIT_IDLE(window);
        QCOMPARE(window.SelectedPaths().size(), 2);
        QCOMPARE(window.Tabs()->currentIndex(), int(ViewerWindow::kSurveyProfile));
        QVERIFY(window.SurveyProfile()->Shown());

        // Queued before the action is triggered, because the action takes its folder from these
        // scripted answers.
        prompts.folders.push_back(native.path());
        QAction* compare = nullptr;
        // Looked up by its text, ampersand included, so a renamed menu entry leaves the pointer
        // null and the test ends at the check below.
        for (QAction* action : window.findChildren<QAction*>())
            if (action->text() == "Compare with &Folder...")
                compare = action;
        QVERIFY(compare);
        compare->trigger();
        WAIT_IDLE(window);
        QCOMPARE(window.SurveyProfile()->Baseline(), QStringList({base}));
        const PlotData* plot = window.SurveyProfile()->Plot()->Data();
        QVERIFY(plot);
        const PlotSeries* shift = SeriesNamed(*plot, "Polarisation shift");
        QVERIFY(shift);
        int known = 0;
        for (std::size_t i = 0; i < plot->xs.size(); ++i) {
            if (!std::isnan(shift->Value(i))) {
                // The shift is the survey's Off less the baseline's: -0.950 - (-0.800) = -0.150 V.
                // Places without a value are NaN and are skipped.
                QVERIFY2(std::abs(shift->Value(i) + 0.150f) < 1e-4,
                         qPrintable(QString::number(shift->Value(i))));
                ++known;
            }
        }
        // Without this count the loop would also pass if every shift were NaN.
        QVERIFY2(known > 150, qPrintable(QString::number(known)));
        // For the documentation: the window with the profile and its shift.
        window.resize(1280, 760);
        QDir().mkpath(KELSIT_SCREENSHOT_DIR);
        QVERIFY(window.grab().save(QString(KELSIT_SCREENSHOT_DIR) + "/viewer-survey-profile.png"));
        // Every place meets the criterion here: nothing fails.
        QVERIFY(window.SurveyProfile()->Shown()->failing.empty());
        QVERIFY(window.statusBar()->currentMessage().isEmpty());

        // An empty list drops the baseline, and the shift has to go with it.
        window.CompareWith({});
        WAIT_IDLE(window);
        // The plot is asked for again, since the pointer taken above belongs to the profile from
        // before the change.
        QVERIFY(!SeriesNamed(*window.SurveyProfile()->Plot()->Data(), "Polarisation shift"));
    }

    // Off -0.800 V misses the criterion, but lies 150 mV below the baseline's:
    // against it the survey's map shows every fix protected, and says so.
    void aBaselineColoursTheMapByProtection() {
        TempSettings settings;
        QTemporaryDir dir, native;
        SurveyFixture first(1000), second(1060), baseline(1000);
        // The last two numbers are On and Off in millivolts. Off at -800 against the baseline's
        // -650 is a shift of -150 mV, more than the 100 mV that the second legend asks for.
        first.Cycles(61, -1000, -800);    // 1000 to 1060 m
        second.Cycles(41, -1000, -800);   // 1060 to 1100 m
        baseline.Cycles(101, -800, -650); // 1000 to 1100 m
        Write(dir, "a.rkm", first);
        Write(dir, "b.rkm", second);
        Write(native, "native.rkm", baseline);
        ViewerSettings store;
        ScriptedViewerPrompts prompts;
        ViewerWindow window(store, prompts, NoDrives());
        window.OpenSurveyFolder(dir.path()); // selects both
        WAIT_IDLE(window);
        // Reads the points afresh at each call, so it serves before and after the comparison. An
        // empty map fails, as all_of alone would accept it, and so does a fix without a verdict,
        // because an empty optional equals neither true nor false.
        const auto everyFix = [&](bool meets) {
            const std::vector<MapPoint>& points = window.Map()->Points();
            return !points.empty() && std::all_of(points.begin(), points.end(), [&](const MapPoint& p) {
                return p.meetsRule == std::optional<bool>(meets);
            });
        };
        QVERIFY(everyFix(false));
        QCOMPARE(window.Map()->RuleLegend(),
                 std::make_pair(QString("Off meets the criterion"), QString("Off misses it")));

        // Given as a path, so no chooser is involved, unlike the menu action.
        window.CompareWith({native.filePath("native.rkm")});
        WAIT_IDLE(window);
        QVERIFY(everyFix(true));
        QCOMPARE(window.Map()->RuleLegend(),
                 std::make_pair(QString("Protected (criterion or 100 mV shift)"), QString("Unprotected")));
    }

    // An uncovered stretch narrower than a few pixels among many points stays a gap.
    void aMarkedGapStaysOpenWhenThePointsAreDense() {
        auto plot = std::make_shared<PlotData>();
        auto envelope = std::make_shared<kelsit::MinMaxEnvelope>();
        for (int i = 0; i < 4000; ++i) {
            // The positions run from 0 to 1999 and then from 2200 to 4199. Over 500 pixels that is
            // some 8 points to a column, so points have to be merged for drawing.
            plot->xs.push_back(i < 2000 ? i : i + 200);
            envelope->Append(static_cast<float>(-1.0 - 0.01 * (i % 2)));
            if (i == 1999) { // the run ends: nothing until the next one
                // The NaN goes into both lists, which keeps positions and values in step. It
                // shares its pixel column with real points, and if it were lost in merging, the
                // line would run straight from 1999 to 2200.
                plot->xs.push_back(1999.5);
                envelope->Append(std::numeric_limits<float>::quiet_NaN());
            }
        }
        plot->series.push_back({"Off DC", "V", QColor(0, 0, 255), false, envelope});
        PlotWidget widget;
        widget.resize(500, 300);
        widget.SetData(plot);
        QImage image(widget.size(), QImage::Format_RGB32);
        QPainter painter(&image);
        widget.Render(painter, image.rect());
        // Ended before the pixels are read, so that the painter no longer holds the image.
        painter.end();
        // Columns with the line in them, from left to right: one hole of about 200/4200 of the width.
        std::vector<int> drawn;
        for (int px = 0; px < image.width(); ++px) {
            bool line = false;
            // Only the exact series colour counts, so blended edge pixels, grid and text are not
            // taken for the line.
            for (int py = 0; py < image.height() && !line; ++py)
                line = image.pixelColor(px, py) == QColor(0, 0, 255);
            if (line)
                drawn.push_back(px);
        }
        // The margins take some of the 500 columns; this makes sure the line was drawn at all
        // before its hole is measured.
        QVERIFY(drawn.size() > 300);
        int widestHole = 0;
        // Counts the empty columns between neighbours: lines in columns 10 and 14 leave a hole of
        // 3.
        for (std::size_t i = 1; i < drawn.size(); ++i)
            widestHole = std::max(widestHole, drawn[i] - drawn[i - 1] - 1);
        // A plot area 300 pixels wide would give a hole of about 300 * 200 / 4200 = 14 columns, so
        // 10 leaves room for line width and rounding.
        QVERIFY2(widestHole >= 10, qPrintable(QString::number(widestHole)));
    }
};

QTEST_MAIN(SurveyProfileViewTest)
#include "SurveyProfileViewTest.moc"
