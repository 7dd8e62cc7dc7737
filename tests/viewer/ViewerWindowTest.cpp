// The viewer's window on recordings made by the test: listing, the plotted
// envelope against the data, a damaged file, extraction with and without
// deletion, the settings, pictures, copied values and dropped files.

#include "CheckThresholdsDialog.h"
#include "FindingsPanel.h"
#include "MapWidget.h"
#include "PlotWidget.h"
#include "ProcessLocale.h"
#include "RecordingTableModel.h"
#include "ViewerSettings.h"
#include "ViewerTestSupport.h"
#include "WorkbookCells.h"

#include <QClipboard>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QImage>
#include <QListWidget>
#include <QMimeData>
#include <QProcess>
#include <QSvgRenderer>
#include <QTabWidget>
#include <QTableView>
#include <QXmlStreamReader>

#include <cmath>
#include <map>

using namespace kelsit;
using namespace kelsit::viewer;

namespace {

// Seconds from the Unix epoch to the start of 2000. The fixtures count milliseconds from 2000 and
// the plots' time axis counts Unix seconds, so this constant joins the two.
constexpr double kUnix2000 = 946684800.0;
// 512-byte header, 2000 cycles of two 17-byte points, 20 fixes of 22 bytes and
// one burst of 50 waveform points.
constexpr std::uint64_t kSurveySize = 512 + 2000 * 34 + 20 * 22 + 50 * 17;
// Pins the sum 512 + 68000 + 440 + 850, so a change to the fixture's default counts has to be
// carried into the terms above. The tests of the listed size and of the damaged byte both rest on
// it.
static_assert(kSurveySize == 69802);

// The x value expected for cycle i on the time axis. Cycle 0 gives 451234567.89 + 946684800 =
// 1397919367.89, which is 2014-04-19 14:56:07.890 UTC. Later cycles follow one second apart, as in
// the fixture.
double CycleX(int i) {
    return (static_cast<double>(fixture::kStart) + 1000.0 * i) / 1000.0 + kUnix2000;
}

// Repeats the fixture's rule for the Off reading of cycle i, for example -903 mV and so -0.903 V
// for cycle 8. It holds only for a recording with the default spike cycle and no weak cycles. The
// division is done in double and rounded to float once, at the end, because the spike is later
// looked for with a plain == on floats.
float OffVolts(int i) {
    return static_cast<float>((i == 1234 ? fixture::kSpikeMv : fixture::kOffMv - i % 5) / 1000.0);
}

// The slash put before the name makes it match a whole file name, so "a.rkm" does not find
// "data.rkm"; the comparison is case-sensitive. The result points into the model and is null when
// no row matches, so callers check it before use.
const RecordingEntry* EntryNamed(const RecordingTableModel& model, const QString& name) {
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.Entry(row).path.endsWith(QLatin1Char('/') + name))
            return &model.Entry(row);
    }
    return nullptr;
}

// Reads an XML file through to its end; -1 when it is not well formed.
int CountElements(const QString& path, const QString& name) {
    // A file that cannot be opened also gives -1, so a missing export fails a comparison with the
    // expected count just as a malformed one does.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    QXmlStreamReader xml(&file);
    int count = 0;
    // The reader's atEnd() also becomes true at an error, so the loop ends on a broken or cut-off
    // document. Only hasError() afterwards tells that end from a proper one.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == name)
            ++count;
    }
    return xml.hasError() ? -1 : count;
}

// Exports the selection as KML, GPX, XLSX and CSV into folder, one run each.
void ExportInEveryFormat(ViewerWindow& window, ScriptedViewerPrompts& prompts, const QString& folder) {
    // The order matters to callers: CSV comes last, so its message is the fourth one recorded. One
    // folder is queued before each run because a run uses up one answer. The wait must come before
    // the next run; when it fails it returns from this function only, with the failure recorded
    // against the running test.
    for (ExportFormat format :
         {ExportFormat::Kml, ExportFormat::Gpx, ExportFormat::Xlsx, ExportFormat::Csv}) {
        prompts.folders.push_back(folder);
        window.ExportSelected(format);
        WAIT_IDLE(window);
    }
}

// The process and Qt both in German, as Qt sets its default locale from LANG
// at start: a decimal comma, and '.' a group separator.
class GermanLocale {
  public:
    // Members are built before this body runs, so m_before already holds the earlier default when
    // the German one is set. QLocale::setDefault reaches only locales default-constructed
    // afterwards, so the guard has to stand before the window or dialog whose fields are tested.
    GermanLocale() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    ~GermanLocale() { QLocale::setDefault(m_before); }
    // Tells only whether the process's locale could be set, which depends on the machine having it
    // installed. Tests check it first, so that a missing locale shows up as such and not as a
    // wrong number.
    bool Set() const { return m_process.Set(); }

  private:
    ScopedProcessLocale m_process{kDecimalCommaLocale};
    QLocale m_before;
};

// Types text over what the box shows and ends it with Enter.
void TypeInto(QDoubleSpinBox* box, const char* text) {
    // In a spin box this selects the number but not the suffix, so the unit stays in place while
    // the text is replaced. The characters then arrive as single key presses, and the box can
    // refuse one and take the next, which setting the text as a whole would not show.
    box->selectAll();
    QTest::keyClicks(box, QString::fromLatin1(text));
    QTest::keyClick(box, Qt::Key_Return);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a failed check leaves its
// slot at once. Tests with a window first make a TempSettings, since the redirected path must be
// in force before a ViewerSettings is created. The window is declared after the store and the
// prompts it is given, so that it is destroyed before them.
class ViewerWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void listsAFolderAndPlotsTheEnvelopeOfTheData() {
        TempSettings settings;
        QTemporaryDir folder;
        fixture::Write(folder.filePath("spike.RKM"));
        fixture::Options plain;
        // The second recording has no spike, fixes or burst and another station, so figures taken
        // from the wrong row would not match the ones checked below. Rows are found by name, and
        // the test does not depend on their order.
        plain.spikeCycle = -1;
        plain.gps = false;
        plain.burst = false;
        plain.stationSeries = 8;
        fixture::Write(folder.filePath("plain.RKM"), plain);
        ViewerSettings store;
        ScriptedViewerPrompts prompts;
        ViewerWindow window(store, prompts, NoDrives());
        window.OpenStoredCopies(folder.path());
        WAIT_IDLE(window);

        RecordingTableModel& model = *window.Model();
        QCOMPARE(model.rowCount(), 2);
        const RecordingEntry* spike = EntryNamed(model, "spike.RKM");
        QVERIFY(spike);
        QCOMPARE(spike->stationSeries, 7u);
        QCOMPARE(spike->chainage, 1500u);
        QCOMPARE(spike->cycles, 2000u);
        QCOMPARE(spike->gpsFixes, 20u);
        QCOMPARE(spike->waveBursts, 1u);
        QCOMPARE(spike->size, kSurveySize);
        // The state tells how the file came into the list: a file from OpenStoredCopies counts as
        // stored, while one passed in by a drop reads "Opened file".
        QCOMPARE(RecordingTableModel::StateText(*spike), QString("Stored in the destination"));
        const int row = *model.RowOf(spike->path);
        QCOMPARE(model.index(row, RecordingTableModel::StartUtc).data().toString(),
                 QString("2014-04-19 14:56:07"));
        // Cycle 1999 starts 1999 s after cycle 0, and 1999 = 33 x 60 + 19. The on point half a
        // second later does not show in the text, just as the start time above drops its 890 ms.
        QCOMPARE(model.index(row, RecordingTableModel::Duration).data().toString(), QString("33 min 19 s"));
        QCOMPARE(model.index(row, RecordingTableModel::Firmware).data().toString(), QString("1.11"));

        // Selecting only starts the reading of the recording. Its series and plots are there once
        // the window is idle again, so the wait has to come before Current() and the plots' data
        // are looked at.
        QVERIFY(window.SelectRecording(spike->path));
        WAIT_IDLE(window);
        QVERIFY(window.Current());
        QCOMPARE(window.Current()->path, spike->path);
        PlotWidget& plot = *window.OverTimePlot();
        // A fixed size makes the test independent of the layout the window would give the plot.
        plot.resize(900, 500);
        const PlotData& data = *plot.Data();
        QCOMPARE(data.xs.size(), std::size_t(2000));

        // Every column of the Off DC envelope against a plain scan of the values
        // the file was made with, from the whole survey down to a few cycles.
        const double spikeX = CycleX(1234);
        for (double span : {3000.0, 600.0, 60.0, 7.0, 2.5}) {
            // Puts the spike 37 % into the view, away from its centre and edges. A span of 3000 s
            // asks for cycle 124 onwards and runs past the last cycle, 1999, so columns without
            // data are compared too. A span of 2.5 s runs from 1233.075 to 1235.575 and holds just
            // cycles 1234 and 1235.
            const double low = std::max(CycleX(0) - 0.5, spikeX - span * 0.37);
            plot.SetXRange(low, low + span);
            const std::vector<ValueRange> columns = plot.VisibleColumns(kOffDc);
            QVERIFY(!columns.empty());
            // The width comes from the range and column count the plot reports, not from the
            // values asked for, so the scan below sorts cycles into the same columns the plot
            // used.
            const double width = plot.XRange().Span() / static_cast<double>(columns.size());
            std::vector<ValueRange> expected(columns.size());
            for (int i = 0; i < 2000; ++i) {
                // Position of the cycle in columns, whose whole part is the column index. The
                // check against zero has to come before the cast, since a negative value cannot be
                // turned into an unsigned index. A cycle exactly on the right edge belongs to no
                // column.
                const double at = (CycleX(i) - plot.XRange().low) / width;
                if (at >= 0 && at < static_cast<double>(columns.size()))
                    expected[static_cast<std::size_t>(at)].Include(OffVolts(i));
            }
            bool spikeSeen = false;
            for (std::size_t c = 0; c < columns.size(); ++c) {
                // Emptiness is compared first, because the minimum and maximum are compared only
                // for columns that hold a reading.
                QCOMPARE(columns[c].empty, expected[c].empty);
                if (!expected[c].empty) {
                    QCOMPARE(columns[c].min, expected[c].min);
                    QCOMPARE(columns[c].max, expected[c].max);
                }
                // A single low reading among 2000 must stay visible at any of these zooms.
                // Thinning the data by averaging or by skipping cycles would lose it in the wide
                // views.
                spikeSeen = spikeSeen || columns[c].min == OffVolts(1234);
            }
            QVERIFY2(spikeSeen, qPrintable(QString("span %1 s").arg(span)));
        }

        // Along the line: from the chainage, fixes 0.0001 degrees (11.1195 m) apart
        // every 100 s; cycle 1 comes 0.8 s after the first fix, cycle 1900 0.2 s
        // before the last.
        const PlotData* along = window.AlongLinePlot()->Data();
        QVERIFY(along);
        // Length in metres of 0.0001 degrees of latitude on a sphere of the Earth's mean radius,
        // about 11.1195 m. Fixes are 100 s apart, so 0.8 s after the first is 0.008 of a step.
        // Cycle 1900 lies 0.2 s before the twentieth fix, at 19 - 0.002 = 18.998 steps.
        const double step = 6371008.8 * 1e-4 * 3.14159265358979 / 180.0;
        QVERIFY(std::abs(along->xs.front() - (1500.0 + 0.008 * step)) < 1e-3);
        QVERIFY(std::abs(along->xs.back() - (1500.0 + 18.998 * step)) < 1e-3);
        QCOMPARE(along->xs.size(), std::size_t(1900)); // the cycles between the first and the last fix
        // The values over time are shared from cycle 1 on, not copied.
        for (std::size_t s = 0; s < along->series.size(); ++s) {
            // These compare the pointers themselves, so an equal copy would fail. What differs is
            // firstIndex: index 0 along the line stands for cycle 1, as cycle 0 comes 0.2 s before
            // the first fix.
            QCOMPARE(along->series[s].envelope, data.series[s].envelope);
            QCOMPARE(along->series[s].deferred, data.series[s].deferred);
            QCOMPARE(along->series[s].firstIndex, std::size_t(1));
        }
        QCOMPARE(along->series[kOffDc].Value(0), OffVolts(1));
        QCOMPARE(along->series[kOffDc].Value(1899), OffVolts(1900));
        // Indexes along the line run from 0 to 1899, and the end of the range is exclusive. The
        // spike of cycle 1234 sits at index 1233, and the minimum over the whole line has to find
        // it through the shared envelope.
        QCOMPARE(along->series[kOffDc].Over(0, 1900).min, OffVolts(1234));

        // Waveforms and the map.
        QCOMPARE(window.BurstList()->count(), 1);
        QVERIFY(
            window.BurstList()->item(0)->text().startsWith("Burst 1: 2014-04-19 14:56:18 UTC, 50 points"));
        QCOMPARE(window.WaveformPlot()->Data()->xs.size(), std::size_t(50));
        // The burst begins 600 ms into cycle 10, so at 14:56:18.490, and its points are 2 ms
        // apart. The x axis is in milliseconds from the first point, which puts the fiftieth at 49
        // x 2 = 98.
        QCOMPARE(window.WaveformPlot()->Data()->xs.back(), 98.0);
        QCOMPARE(window.Map()->Points().size(), std::size_t(20));
        for (const MapPoint& point : window.Map()->Points())
            QCOMPARE(point.meetsRule, std::optional<bool>(true));
        QVERIFY2(window.StatusText().contains("2000 cycles · 20 GPS fixes · duration 33 min 19 s · Off at or "
                                              "below -0.850 V in 100.0 % of cycles"),
                 qPrintable(window.StatusText()));

        // A criterion among the readings: -0.902 to -0.904 V meet it, 3 cycles in 5.
        window.SetCriterion(-0.902);
        QVERIFY2(window.StatusText().contains("in 60.0 % of cycles"), qPrintable(window.StatusText()));
        int misses = 0;
        for (const MapPoint& point : window.Map()->Points())
            misses += point.meetsRule == std::optional<bool>(false) ? 1 : 0;
        QCOMPARE(misses, 20); // every fix falls in a cycle numbered a multiple of 5: -0.900 V
    }

    // Opens one survey, picks the finding whose text names the spike, and expects the time plot to
    // close in on cycle 1234. The coverage in the status line is 19 steps of 11.1195 m, which is
    // 211.27 m and shows as 211.3.
    void listsTheFindingsAndZoomsToTheChosenOne() {
        TempSettings settings;
        QTemporaryDir folder;
        const QString path = fixture::Write(folder.filePath("spike.RKM"));
        ViewerSettings store;
        ScriptedViewerPrompts prompts;
        ViewerWindow window(store, prompts, NoDrives());
        window.OpenPaths({path});
        WAIT_IDLE(window);
        QListWidget* list = window.Findings()->List();
        // The start value -1 survives the loop when no text matches, so the check below can report
        // that before the row is used.
        int spike = -1;
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->text().contains("spike"))
                spike = row;
        QVERIFY2(spike >= 0, "no spike among the findings");
        list->setCurrentRow(spike);
        const PlotRange x = window.OverTimePlot()->XRange();
        QVERIFY(x.low < CycleX(1234) && CycleX(1234) < x.high);
        // The full survey lasts about 2000 s and also contains the spike, so the check before this
        // one would pass without any zoom. The limit on the span is what shows that one took
        // place.
        QVERIFY(x.Span() < 60);
        // Fixes 11.1 m apart every 100 s: 19 steps covered, all meeting -0.850 V.
        QVERIFY2(window.StatusText().contains("covered 211.3 m, 100.0 % of it meets the criterion"),
                 qPrintable(window.StatusText()));
    }

    // Feeds four cycles straight to the series builder, with no file or window, to see how it
    // marks a pause in the recording.
    void aRecordingGapBreaksTheLines() {
        HeaderRecord header;
        header.cycleDuration = 1000;
        RecordingSeriesBuilder builder;
        builder.SetHeader(header);
        for (std::uint64_t t :
             {fixture::kStart, fixture::kStart + 1000, fixture::kStart + 9000, fixture::kStart + 21000})
            builder.AddCycle(t, -1.2, -0.9, 0, 0);
        const RecordingSeries series = builder.Finish();
        // 8 s apart is no gap (the limit is 10 s); 12 s apart is.
        QCOMPARE(series.overTime->xs.size(), std::size_t(5));
        QCOMPARE(series.overTime->xs[3], CycleX(15));
        QVERIFY(std::isnan(series.overTime->series[kOffDc].envelope->Value(3)));
        QCOMPARE(series.cycles, 4u);
    }

    // Checks the x values of waveform points, given as times and counted in milliseconds from the
    // first point of their burst, including times that run backwards or exceed 32 bits.
    void aBurstsPointsSitAtTheirMillisecondsIntoIt() {
        RecordingSeriesBuilder builder;
        builder.SetHeader(HeaderRecord{});
        // Times after the burst's first point; a clock that stepped back sits
        // at the start, and past 2^32 - 1 ms a point sits there.
        const std::pair<std::uint64_t, double> points[] = {
            {0, 0.0},
            {2, 2.0},
            {4000000001, 4000000001.0},
            {4294967295, 4294967295.0},
            {4294967296, 4294967295.0},
            {1000000000000, 4294967295.0},
        };
        // Besides the upper limit, 4000000001 checks two things: it is above 2^31, so a signed
        // 32-bit offset would turn negative, and a float would round it to 4000000000.
        for (auto [after, x] : points)
            builder.AddWavePoint(1, fixture::kStart + after, -1.25, 0.5);
        // The second burst starts at +10, so +7 lies before its start and is placed at 0, and +13
        // gives 3. Counting from the earliest point instead would give 3, 0 and 6.
        builder.AddWavePoint(2, fixture::kStart + 10, -1.0, 0.25);
        builder.AddWavePoint(2, fixture::kStart + 7, -1.0, 0.25);
        builder.AddWavePoint(2, fixture::kStart + 13, -1.0, 0.25);
        const RecordingSeries series = builder.Finish();
        QCOMPARE(series.bursts.size(), std::size_t(2));
        const std::shared_ptr<PlotData> first = series.BurstPlot(0);
        QCOMPARE(first->xs.size(), std::size(points));
        for (std::size_t i = 0; i < std::size(points); ++i)
            QCOMPARE(first->xs[i], points[i].second);
        // The last point's place is held at the limit, but its two values must still be there.
        QCOMPARE(first->series[0].Value(5), -1.25f);
        QCOMPARE(first->series[1].Value(5), 0.5f);
        QCOMPARE(series.BurstPlot(1)->xs, std::vector<double>({0.0, 0.0, 3.0}));
        // An index past the last burst gives a null pointer, not an empty plot.
        QVERIFY(!series.BurstPlot(2));
    }

    // The drop has to be taken in double and rounded once. For 12.345 and 12.344 V, floats lie
    // about 0.000001 apart, so subtracting two rounded floats can miss the 0.001 V drop by about a
    // thousandth of its size. QCOMPARE allows floats only about one part in 100000.
    void theIrDropIsOnMinusOffAsEachCycleGivesIt() {
        HeaderRecord header;
        header.cycleDuration = 1000;
        RecordingSeriesBuilder builder;
        builder.SetHeader(header);
        // Millivolts whose volts round apart as float: the drop is still the
        // cycle's own On minus Off, across every range the logger has.
        const std::pair<int, int> cycles[] = {{-1198, -900}, {1, -1}, {-149999, 149999}, {12345, 12344},
                                              {-850, -851},  {0, -7}, {59999, -3},       {-11999, 11999}};
        std::uint64_t t = fixture::kStart;
        for (auto [on, off] : cycles) {
            builder.AddCycle(t, on / 1000.0, off / 1000.0, 0, 0);
            t += 1000;
        }
        // After the loop t is one second past the last cycle, so this cycle comes 61 s after it.
        // The gap's NaN point takes index 8, and this cycle's own drop, -1.0 + 0.5, lands at index
        // 9.
        builder.AddCycle(t + 60000, -1.0, -0.5, 0, 0); // after a gap
        const RecordingSeries series = builder.Finish();
        const PlotSeries& drop = series.overTime->series[kIrDrop];
        for (std::size_t i = 0; i < std::size(cycles); ++i)
            QCOMPARE(drop.Value(i), static_cast<float>(cycles[i].first / 1000.0 - cycles[i].second / 1000.0));
        QVERIFY(std::isnan(drop.Value(std::size(cycles))));
        QCOMPARE(drop.Value(std::size(cycles) + 1), -0.5f);
        // The range covers eight cycles, the gap point and the last cycle. The NaN among them must
        // not spread into the result: the extremes are those of -149.999 against 149.999 V and of
        // 59.999 against -0.003 V.
        const ValueRange range = drop.Over(0, std::size(cycles) + 2);
        QCOMPARE(range.min, static_cast<float>(-149.999 - 149.999));
        QCOMPARE(range.max, static_cast<float>(59.999 + 0.003));
    }

    // Cutting 5 bytes leaves 12 of the 17 bytes of the final on point. The damage is reported
    // where that record begins, 69802 - 17 = 69785, not where the file ends. Cycle 1999 is left
    // with its off point alone and is not counted, so 1999 cycles remain.
    void damagedFileListsAsDamagedAndPlotsWhatWasRead() {
        TempSettings settings;
        QTemporaryDir folder;
        fixture::Options cut;
        cut.truncateBytes = 5; // the last data point
        const QString path = fixture::Write(folder.filePath("cut.RKM"), cut);
        ViewerSettings store;
        ScriptedViewerPrompts prompts;
        ViewerWindow window(store, prompts, NoDrives());
        window.OpenPaths({path});
        WAIT_IDLE(window);
        QCOMPARE(window.Model()->rowCount(), 1);
        const RecordingEntry& entry = window.Model()->Entry(0);
        QCOMPARE(entry.damagedAt, std::optional<std::uint64_t>(kSurveySize - 17));
        QCOMPARE(RecordingTableModel::StateText(entry), QString("Damaged at byte 69785"));
        QCOMPARE(entry.cycles, 1999u);
        QVERIFY(window.Current()); // the only row is selected and read
        QCOMPARE(window.Current()->series.cycles, 1999u);
        QCOMPARE(window.OverTimePlot()->Data()->xs.size(), std::size_t(1999));
        QVERIFY2(window.StatusText().contains("damaged at byte 69785"), qPrintable(window.StatusText()));
    }

    void extractsTheSelectionKeepingOrDeletingTheLoggersFiles() {
        for (bool deleting : {false, true}) {
            // Settings are fresh in both rounds, so the destination remembered by the first cannot
            // stand in for the answer the second one gives.
            TempSettings settings;
            QTemporaryDir logger, destination;
            fixture::Options a, b, damaged;
            // Copies are named after the station, chainage and start time in the header. Different
            // stations keep the names apart, and make it clear below which copy belongs to which
            // source.
            b.stationSeries = 9;
            damaged.stationSeries = 10;
            damaged.truncateBytes = 3;
            const QString fileA = fixture::Write(logger.filePath("S0000001/DRVX0001.rkm"), a);
            const QString fileB = fixture::Write(logger.filePath("S0000001/DRVX0002.rkm"), b);
            const QString fileC = fixture::Write(logger.filePath("S0000001/DRVX0003.rkm"), damaged);
            // Read before the extraction, since the deleting round removes these files and there
            // would be nothing left to compare the copies with.
            const QByteArray bytesA = FileBytes(fileA), bytesB = FileBytes(fileB);
            ViewerSettings store;
            ScriptedViewerPrompts prompts;
            ViewerWindow window(store, prompts, LoggerAt(logger.path()));
            window.RefreshLogger();
            WAIT_IDLE(window);
            QCOMPARE(window.Model()->rowCount(), 3);
            QCOMPARE(RecordingTableModel::StateText(window.Model()->Entry(0)), QString("On the logger"));

            // The damaged file is selected only in the deleting round. The other round can then
            // end in a plain message for 2 of 2, while this one shows that a failed copy keeps its
            // source even though deletion was agreed to.
            SelectRows(window, deleting ? QStringList{"DRVX0001.rkm", "DRVX0002.rkm", "DRVX0003.rkm"}
                                        : QStringList{"DRVX0001.rkm", "DRVX0002.rkm"});
            prompts.folders.push_back(destination.path());
            // The answers must be queued before the call, as the prompts are asked while it runs.
            // The confirmation decides only about deleting: with "no" the recordings are still
            // extracted.
            prompts.confirmations.push_back(deleting);
            window.ExtractSelected();
            QVERIFY(window.Busy());
            WAIT_IDLE(window);
            QCOMPARE(prompts.asked.size(), 1);

            // Both good recordings are in the destination with their bytes and CSV files.
            const QStringList copies = QDir(destination.path()).entryList({"*.RKM"}, QDir::Files, QDir::Name);
            // The names hold the station in seven digits, the chainage in six, and the start. The
            // damaged recording of station 10 must leave no copy behind. Sorting by name puts
            // station 7 first, which the byte comparisons below rely on.
            QCOMPARE(copies, QStringList({"0000007_001500_20140419_145607.RKM",
                                          "0000009_001500_20140419_145607.RKM"}));
            QCOMPARE(FileBytes(destination.filePath(copies[0])), bytesA);
            QCOMPARE(FileBytes(destination.filePath(copies[1])), bytesB);
            QVERIFY(QFile::exists(destination.filePath("0000007_001500_20140419_145607_COMPOSITE.CSV")));
            QCOMPARE(QFile::exists(fileA), !deleting);
            QCOMPARE(QFile::exists(fileB), !deleting);
            QVERIFY(QFile::exists(fileC)); // its copy failed: never deleted
            if (deleting) {
                // One failure among the files turns the closing message into a warning, which also
                // names the file left in place.
                QCOMPARE(prompts.warned.size(), 1);
                QVERIFY2(prompts.warned[0].startsWith("2 of 3 recordings stored, 2 deleted from the logger."),
                         qPrintable(prompts.warned[0]));
                QVERIFY(prompts.warned[0].contains("DRVX0003.rkm: failed (-9), left where it was"));
                // The logger's list now holds the damaged file alone, beside the stored copies.
                QVERIFY(EntryNamed(*window.Model(), "DRVX0003.rkm"));
                QVERIFY(!EntryNamed(*window.Model(), "DRVX0001.rkm"));
            } else {
                QCOMPARE(prompts.informed,
                         QStringList({"2 of 2 recordings stored, 0 deleted from the logger."}));
                // The kept source stays in the list as a row of its own, and its state now says
                // that a stored copy exists.
                const RecordingEntry* onLogger = EntryNamed(*window.Model(), "DRVX0001.rkm");
                QVERIFY(onLogger);
                QCOMPARE(RecordingTableModel::StateText(*onLogger),
                         QString("On the logger, stored in the destination"));
            }
            QVERIFY(EntryNamed(*window.Model(), copies[0]));
            QCOMPARE(window.Destination(), QDir(destination.path()).absolutePath());
        }
    }

    // A destination on the logger's drive is refused before anything is asked:
    // deleting the sources would leave their only copies on the logger.
    void refusesAnExtractionOntoTheLogger() {
        TempSettings settings;
        QTemporaryDir logger, outside;
        const QString file = fixture::Write(logger.filePath("S0000165/DRVX0001.rkm"));
        // A link outside the logger's folder that leads back into it. Its path does not begin with
        // the logger's, so comparing path texts would let it through. The subfolder "new" does not
        // exist yet either, so the check must work from the part of the path that does.
        QVERIFY(QFile::link(logger.path(), outside.filePath("link")));
        for (const QString& destination : {logger.filePath("S0000165"), outside.filePath("link/new")}) {
            ViewerSettings store;
            ScriptedViewerPrompts prompts;
            ViewerWindow window(store, prompts, LoggerAt(logger.path()));
            window.RefreshLogger();
            WAIT_IDLE(window);
            SelectRows(window, {"DRVX0001.rkm"});
            prompts.folders.push_back(destination);
            // A "yes" is waiting, so if the question were asked the extraction would go on to
            // delete. The empty list of questions below shows that the refusal came first.
            prompts.confirmations.push_back(true);
            window.ExtractSelected();
            QVERIFY(!window.Busy());
            QCOMPARE(prompts.warned, QStringList({"Can't extract files back to RKM1!"}));
            QVERIFY(prompts.asked.isEmpty());
            QVERIFY(QFile::exists(file));
            QCOMPARE(QDir(logger.filePath("S0000165")).entryList(QDir::Files), QStringList({"DRVX0001.rkm"}));
        }
        // Refusing must also come before the destination folder is made, or the logger would be
        // left with an empty one.
        QVERIFY(!QFileInfo::exists(logger.filePath("new")));
    }

    void remembersItsSettingsInItsOwnFile() {
        TempSettings settings;
        {
            // The inner block ends the first window and its store before a second store reads the
            // file, so the values below come from what was saved. The window is shown and closed
            // as a user would do it, and its size is checked on the next window.
            ViewerSettings store;
            ScriptedViewerPrompts prompts;
            ViewerWindow window(store, prompts, NoDrives());
            window.resize(1000, 700);
            window.SetCriterion(-0.95);
            window.show();
            window.close();
        }
        ViewerSettings reopened;
        QCOMPARE(reopened.Criterion(), -0.95);
        QVERIFY(reopened.FileName().endsWith("/Drovane Data Ltd./kelsit-viewer.conf"));
        QVERIFY(!reopened.Geometry().isEmpty());
        ScriptedViewerPrompts prompts;
        ViewerWindow window(reopened, prompts, NoDrives());
        QCOMPARE(window.size(), QSize(1000, 700));
        // A hand-edited value that is not a number falls back to the default.
        QSettings(reopened.FileName(), QSettings::IniFormat).setValue("Plot/Criterion", "abc");
        QCOMPARE(ViewerSettings().Criterion(), -0.85);
        // So does one outside the tool bar's range.
        QSettings(reopened.FileName(), QSettings::IniFormat).setValue("Plot/Criterion", "-12");
        QCOMPARE(ViewerSettings().Criterion(), -0.85);
    }

    void theCriterionReadsEitherDecimalSeparatorInADecimalCommaLocale() {
        TempSettings settings;
        // Must come before the window: its fields take their locale from the default in force when
        // they are created.
        const GermanLocale locale;
        QVERIFY2(locale.Set(), "the de_DE.UTF-8 locale is missing; ./test.sh generates it");
        ViewerSettings store;
        ScriptedViewerPrompts prompts;
        ViewerWindow window(store, prompts, NoDrives());
        window.show();
        auto* box = window.findChild<QDoubleSpinBox*>("Criterion");
        QVERIFY(box);
        struct Case {
            const char* typed;
            double volts;
            const char* saved;
        };
        // The rows run in order on one box without a reset. The refused "-12" leaves the value of
        // the row before it, so "-0,85" has to stay ahead of it. In "-1.2.3" only the second point
        // is refused, and the 3 typed after it still counts, giving -1.23.
        const Case cases[] = {
            {"-0.9", -0.9, "-0.900"},
            {"-0,85", -0.85, "-0.850"},
            {"-12", -0.85, "-0.850"},    // out of range: refused
            {"-1.2.3", -1.23, "-1.230"}, // the second point is not taken
        };
        for (const Case& c : cases) {
            TypeInto(box, c.typed);
            QCOMPARE(box->value(), c.volts);
            QCOMPARE(window.OverTimePlot()->Criterion(), std::optional<double>(c.volts));
            // Read through a separate QSettings to see what is stored right after Enter. The saved
            // text has a point and three decimals whatever was typed, so the file reads the same
            // in any locale.
            QCOMPARE(QSettings(store.FileName(), QSettings::NativeFormat).value("Plot/Criterion").toString(),
                     QString::fromLatin1(c.saved));
        }
        TypeInto(box, "-0,85");
        QCOMPARE(box->text(), QStringLiteral("-0.850 V"));
    }

    void aThresholdFieldReadsEitherDecimalSeparatorInADecimalCommaLocale() {
        const GermanLocale locale;
        QVERIFY2(locale.Set(), "the de_DE.UTF-8 locale is missing; ./test.sh generates it");
        CheckThresholdsDialog dialog;
        dialog.show();
        auto* box = dialog.findChild<QDoubleSpinBox*>("stillMetres"); // one decimal, 0.1 to 1000 m
        QVERIFY(box);
        struct Case {
            const char* typed;
            double metres;
            const char* shown;
        };
        // In German "1.000" would normally mean one thousand, which is within this field's range
        // and would be accepted without notice, hence the row that expects 1.0. In "-4" the sign
        // is refused as a key press and the 4 goes in by itself.
        const Case cases[] = {
            {"2.5", 2.5, "2.5 m"},     {"2,5", 2.5, "2.5 m"}, // either separator
            {"1.000", 1.0, "1.0 m"},                          // a point is never a group separator
            {"12,34", 12.3, "12.3 m"},                        // no more decimals than the field has
            {"0.05", 3.0, "3.0 m"},                           // below the range: the value before stays
            {"-4", 4.0, "4.0 m"},                             // no sign where none is allowed
            {"abc", 3.0, "3.0 m"},
        };
        for (const Case& c : cases) {
            // Goes back to the default thresholds before every row, so the rows do not depend on
            // each other. The default here is 3.0 m, which is what the refused entries "0.05" and
            // "abc" leave in place.
            dialog.SetThresholds({});
            TypeInto(box, c.typed);
            QCOMPARE(dialog.Thresholds().stillMetres, c.metres);
            QCOMPARE(box->text(), QString::fromLatin1(c.shown));
        }
    }

    void savesPicturesAndCopiesTheVisibleValues() {
        TempSettings settings;
        QTemporaryDir folder;
        const QString path = fixture::Write(folder.filePath("survey.RKM"));
        ViewerSettings store;
        ScriptedViewerPrompts prompts;
        ViewerWindow window(store, prompts, NoDrives());
        window.resize(1200, 700);
        window.show();
        window.OpenPaths({path});
        WAIT_IDLE(window);

        // Each save takes the next name from the queue, and the ending decides the format. The
        // last one is not supported: it must give the only warning and leave no file.
        for (const char* name : {"plot.png", "plot.svg", "plot.pdf", "plot.bmp"})
            prompts.saveFiles.push_back(folder.filePath(name));
        for (int i = 0; i < 4; ++i)
            window.SavePicture();
        QImage png(folder.filePath("plot.png"));
        QVERIFY(!png.isNull());
        QVERIFY(png.width() >= 640 && png.height() >= 400);
        QVERIFY(QSvgRenderer(folder.filePath("plot.svg")).isValid());
        const QByteArray pdf = FileBytes(folder.filePath("plot.pdf"));
        QVERIFY(pdf.startsWith("%PDF-"));
        QVERIFY(pdf.trimmed().endsWith("%%EOF"));
        QVERIFY(!QFile::exists(folder.filePath("plot.bmp")));
        QCOMPARE(prompts.warned.size(), 1);
        QVERIFY(prompts.warned[0].contains("must end in .png, .svg or .pdf"));

        // Ten cycles in view: a header line and ten lines of values.
        window.OverTimePlot()->SetXRange(CycleX(100) - 0.1, CycleX(109) + 0.1);
        window.CopyVisibleValues();
        const QStringList lines = QGuiApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 11);
        QCOMPARE(lines[0], QString("Time (UTC)\tOn DC (V)\tOff DC (V)\tOn AC (V)\tOff AC (V)"));
        // Cycle 100 starts 100 s after 14:56:07.890. By the fixture's formulas its On reading is
        // -1200 + 100 % 7 = -1198 mV, its Off reading -900 mV, and the AC values are 20 + 1 and 10
        // + 1 mV.
        QCOMPARE(lines[1], QString("2014-04-19 14:57:47.890\t-1.198\t-0.900\t0.021\t0.011"));
    }

    void exportsEachFormatAndReadsItBack() {
        TempSettings settings;
        QTemporaryDir folder, out;
        fixture::Write(folder.filePath("0000007_001500_20140419_145607.RKM"));
        ViewerSettings store;
        ScriptedViewerPrompts prompts;
        ViewerWindow window(store, prompts, NoDrives());
        window.OpenStoredCopies(folder.path());
        WAIT_IDLE(window);
        SelectRows(window, {"0000007_001500_20140419_145607.RKM"});
        const QString stem = out.filePath("0000007_001500_20140419_145607");
        ExportInEveryFormat(window, prompts, out.path());
        QCOMPARE(prompts.warned, QStringList());
        QCOMPARE(prompts.informed.size(), 4);
        // The CSV export writes four files for one recording, and its message is the last of the
        // four runs.
        QCOMPARE(prompts.informed[3], QString("Wrote 4 files into %1.").arg(out.path()));

        QCOMPARE(CountElements(stem + ".kml", "Placemark") >= 20, true);
        QCOMPARE(CountElements(stem + ".kml", "LineString"), 1);
        QCOMPARE(CountElements(stem + ".gpx", "wpt"), 20);
        QCOMPARE(CountElements(stem + ".gpx", "trkpt"), 20);

        const QList<QByteArray> cycles = FileBytes(stem + "_tidy_cycles.csv").split('\n');
        QCOMPARE(cycles.size(), 2002); // a header, 2000 rows, nothing after the last line end
        QVERIFY(cycles[0].endsWith('\r'));
        QVERIFY(cycles[1].startsWith("2014-04-19T14:56:07.890Z,"));

        // The workbook is opened by a separate library, so the test does not depend on the
        // viewer's own idea of the format. The error output must be empty, so a mere warning from
        // the library fails the test too. The 2001 rows are the heading and 2000 cycles.
        QProcess python;
        // Debian's python3, which has python3-openpyxl.
        python.start("/usr/bin/python3", {"-c",
                                          "import openpyxl, sys\n"
                                          "book = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
                                          "print(book.sheetnames, book['Cycles'].max_row)\n",
                                          stem + ".xlsx"});
        QVERIFY(python.waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(python.readAllStandardError()), QString());
        QCOMPARE(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
                 QString("['Header', 'Cycles', 'Waveform', 'GPS'] 2001"));
    }

    // The CSV delimiter, decimal comma and time style of kelsit-cli export,
    // chosen in the Export Selected menu and remembered; a decimal comma never
    // goes with a comma delimiter, and a time style keeps both.
    void exportsTidyCsvInTheChosenStyle() {
        // One settings folder serves all the steps on purpose: each new window starts from the
        // choice the step before it left, so the steps are a sequence and cannot be reordered.
        TempSettings settings;
        QTemporaryDir folder;
        fixture::Write(folder.filePath("0000007_001500_20140419_145607.RKM"));
        const QString stem = "0000007_001500_20140419_145607";
        struct Step {
            const char* action;
            const char* checked; // the delimiter action checked after it
            bool decimalComma;
            const char* cycleRow;
        };
        // The first step starts from the default comma delimiter, and turning on the decimal comma
        // moves it to the semicolon. The tab can stay beside a decimal comma. Choosing the comma
        // as delimiter turns the decimal comma off, and going back to the semicolon does not bring
        // it back.
        const Step steps[] = {
            {"CsvDecimalComma", "CsvDelimiterSemicolon", true,
             "2014-04-19T14:56:07.890Z;-1,200;-0,900;0,020;0,010;"},
            {"CsvDelimiterTab", "CsvDelimiterTab", true,
             "2014-04-19T14:56:07.890Z\t-1,200\t-0,900\t0,020\t0,010\t"},
            {"CsvDelimiterComma", "CsvDelimiterComma", false,
             "2014-04-19T14:56:07.890Z,-1.200,-0.900,0.020,0.010,"},
            {"CsvDelimiterSemicolon", "CsvDelimiterSemicolon", false,
             "2014-04-19T14:56:07.890Z;-1.200;-0.900;0.020;0.010;"},
            {"CsvTimesSpreadsheet", "CsvDelimiterSemicolon", false,
             "2014-04-19 14:56:07.890;-1.200;-0.900;0.020;0.010;"},
        };
        // The last column, the chainage, is empty: the recording has no GPS fix.
        for (const Step& step : steps) {
            QTemporaryDir out;
            ViewerSettings store;
            ScriptedViewerPrompts prompts;
            ViewerWindow window(store, prompts, NoDrives());
            window.OpenStoredCopies(folder.path());
            WAIT_IDLE(window);
            SelectRows(window, {stem + ".RKM"});
            auto* action = window.findChild<QAction*>(step.action);
            QVERIFY2(action, step.action);
            action->trigger();
            QVERIFY(window.findChild<QAction*>(step.checked)->isChecked());
            QCOMPARE(window.findChild<QAction*>("CsvDecimalComma")->isChecked(), step.decimalComma);
            prompts.folders.push_back(out.path());
            window.ExportSelected(ExportFormat::Csv);
            WAIT_IDLE(window);
            QCOMPARE(prompts.warned, QStringList());
            const QList<QByteArray> rows = FileBytes(out.filePath(stem + "_tidy_cycles.csv")).split('\n');
            QVERIFY(rows.size() > 2);
            // Row 1 is cycle 0, with readings of -1200, -900, 20 and 10 mV. Lines end in a
            // carriage return and a line feed; splitting at the line feed leaves the carriage
            // return on the row.
            QCOMPARE(rows[1], QByteArray(step.cycleRow) + "\r");
        }
        // Remembered: a new window starts with the last choice.
        ViewerSettings store;
        ScriptedViewerPrompts prompts;
        ViewerWindow window(store, prompts, NoDrives());
        QVERIFY(window.findChild<QAction*>("CsvDelimiterSemicolon")->isChecked());
        QVERIFY(!window.findChild<QAction*>("CsvDecimalComma")->isChecked());
        QVERIFY(window.findChild<QAction*>("CsvTimesSpreadsheet")->isChecked());
        QVERIFY(!window.findChild<QAction*>("CsvTimesIso")->isChecked());
    }

    // Qt's application object sets the process's locale from LANG and LC_ALL;
    // every export must be the same as in "C".
    void exportsAreTheSameInADecimalCommaLocale() {
        TempSettings settings;
        QTemporaryDir folder;
        fixture::Write(folder.filePath("0000007_001500_20140419_145607.RKM"));
        // One map of file name to contents for each run, so that the two runs can be compared file
        // by file after their folders are gone.
        std::map<QString, QByteArray> written[2];
        const char* const locales[2] = {"C", kDecimalCommaLocale};
        for (int run = 0; run < 2; ++run) {
            // Declared inside the loop and before the window, so the locale is in force from the
            // window's creation to the end of the export, and the next run begins with its own.
            const ScopedProcessLocale locale(locales[run]);
            QVERIFY2(locale.Set(), "the de_DE.UTF-8 locale is missing; ./test.sh generates it");
            QTemporaryDir out;
            ViewerSettings store;
            ScriptedViewerPrompts prompts;
            ViewerWindow window(store, prompts, NoDrives());
            window.OpenStoredCopies(folder.path());
            WAIT_IDLE(window);
            SelectRows(window, {"0000007_001500_20140419_145607.RKM"});
            ExportInEveryFormat(window, prompts, out.path());
            QCOMPARE(prompts.warned, QStringList());
            for (const QString& name : QDir(out.path()).entryList(QDir::Files)) {
                const QString path = out.filePath(name);
                if (!name.endsWith(".xlsx")) {
                    written[run][name] = FileBytes(path);
                    continue;
                }
                // The workbook's creation time may differ: compare what it holds.
                const std::optional<std::string> cells = WorkbookCells(QFile::encodeName(path).toStdString());
                QVERIFY2(cells, "openpyxl refuses the workbook");
                written[run][name] = QByteArray::fromStdString(*cells);
            }
        }
        // One file each for KML, GPX and XLSX, and four for CSV. Without this count, two runs that
        // wrote nothing would agree.
        QCOMPARE(written[0].size(), size_t(7));
        for (const auto& [name, bytes] : written[0]) {
            // Looked up first because the index operator on a map would add an empty entry for a
            // missing name and hide the real cause.
            QVERIFY2(written[1].count(name), qPrintable(name));
            QCOMPARE(written[1][name], bytes);
        }
        const QByteArray cells = written[0]["0000007_001500_20140419_145607.xlsx"];
        // Two runs could agree and both be wrong, so a few contents are fixed as well: the
        // firmware version is text, a reading is a true number, and the criterion and the version
        // have a decimal point.
        QVERIFY2(cells.contains("Header B4 str '1.11'\n"), cells.constData());
        QVERIFY2(cells.contains("Cycles B2 float -1.2\n"), cells.constData());
        QVERIFY(written[0]["0000007_001500_20140419_145607.kml"].contains("Off at or below -0.850 V"));
        QVERIFY(written[0]["0000007_001500_20140419_145607_tidy_header.csv"].contains(
            "RKM1 Firmware Version,1.11\r\n"));
    }

    // Two recordings with one header's name: the second is exported under the
    // variant, the message says so, and neither overwrites the other.
    void exportsRecordingsSharingANameUnderVariants() {
        TempSettings settings;
        QTemporaryDir folder, out;
        fixture::Write(folder.filePath("first.RKM"));
        fixture::Options other;
        // Station, chainage and start stay the same, so both recordings ask for one name. With
        // 1000 cycles the second has 10 fixes instead of 20, which makes the two tracks differ and
        // lets the last check notice if one was written twice.
        other.cycles = 1000; // half the track
        fixture::Write(folder.filePath("second.RKM"), other);
        ViewerSettings store;
        ScriptedViewerPrompts prompts;
        ViewerWindow window(store, prompts, NoDrives());
        window.OpenStoredCopies(folder.path());
        WAIT_IDLE(window);
        SelectRows(window, {"first.RKM", "second.RKM"});
        prompts.folders.push_back(out.path());
        window.ExportSelected(ExportFormat::Gpx);
        WAIT_IDLE(window);
        QCOMPARE(prompts.warned, QStringList());
        QCOMPARE(prompts.informed.size(), 1);
        const QStringList files = QDir(out.path()).entryList({"*.gpx"}, QDir::Files, QDir::Name);
        QCOMPARE(files.size(), 2);
        // Removes ".gpx". The plain name sorts before its variant because a point comes before an
        // underscore, so files[0] is the one without a suffix.
        const QString stem = files[0].chopped(4);
        QCOMPARE(files[1], stem + "_2.gpx");
        QVERIFY2(prompts.informed[0].startsWith(QString("Wrote 2 files into %1.").arg(out.path())),
                 qPrintable(prompts.informed[0]));
        QVERIFY2(prompts.informed[0].contains(": another recording of this export has the name " + stem +
                                              "; this one is named " + stem + "_2"),
                 qPrintable(prompts.informed[0]));
        QVERIFY(FileBytes(out.filePath(files[0])) != FileBytes(out.filePath(files[1])));
    }

    void opensDroppedFiles() {
        TempSettings settings;
        QTemporaryDir folder;
        const QString path = fixture::Write(folder.filePath("dropped.rkm"));
        ViewerSettings store;
        ScriptedViewerPrompts prompts;
        ViewerWindow window(store, prompts, NoDrives());
        window.show();
        // The events refer to this object without owning it, so it has to outlive both of them.
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &enter);
        // In a real drag a drop follows only when the entering drag was accepted. Here both events
        // are sent by hand, so this has to be checked separately.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &drop);
        WAIT_IDLE(window);
        QCOMPARE(window.Model()->rowCount(), 1);
        QCOMPARE(RecordingTableModel::StateText(window.Model()->Entry(0)), QString("Opened file"));
        QVERIFY(window.Current());
    }
};

// Provides main(), which creates the application object before any test builds a widget and then
// runs the slots. The generated moc file is included after it because a class with Q_OBJECT in a
// source file needs its meta-object code in the same file.
QTEST_MAIN(ViewerWindowTest)
#include "ViewerWindowTest.moc"
