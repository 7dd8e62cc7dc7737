// Renders each view of the viewer on a simulated logger drive into
// build/screenshots/, to look at: the window with its list, and every tab.

#include "PlotWidget.h"
#include "ViewerSettings.h"
#include "ViewerTestSupport.h"
#include "recording/DataFileBuilder.h"

#include <QListWidget>
#include <QTabWidget>

using namespace kelsit;
using namespace kelsit::viewer;

namespace {

// A failed check returns from this function alone: the test counts as failed, but the caller goes
// on to its next picture.
void Save(QWidget& widget, const QString& name) {
    QDir().mkpath(KELSIT_SCREENSHOT_DIR);
    // Lets pending layout and paint events run, so that the picture shows the state just set.
    QCoreApplication::processEvents();
    const QString path = QString(KELSIT_SCREENSHOT_DIR) + "/" + name + ".png";
    QVERIFY2(widget.grab().save(path), qPrintable(path));
}

// A drive like the logger's: two station folders of generated surveys.
void WriteDrive(const QString& root) {
    // Halving i pairs the recordings by station, and the remainder numbers them within it: i = 3
    // gives station 1202 and the file S0001202/DRVX0002.rkm. Start times are one day (86400000 ms)
    // apart.
    for (int i = 0; i < 4; ++i) {
        RecordingOptions options;
        options.seed = 11 + static_cast<std::uint64_t>(i);
        options.stationSeries = 1201 + static_cast<std::uint32_t>(i / 2);
        options.chainage = 1500 + 250 * static_cast<std::uint32_t>(i);
        options.targetSize = 900 * 1024;
        options.gpsInterval = 30;
        options.wavePrintInterval = 5;
        options.startTime = 771148800000ULL + 86400000ULL * static_cast<std::uint64_t>(i); // June 2024
        const QString path = QString("%1/S%2/DRVX%3.rkm")
                                 .arg(root)
                                 .arg(options.stationSeries, 7, 10, QChar('0'))
                                 .arg(i % 2 + 1, 4, 10, QChar('0'));
        QDir().mkpath(QFileInfo(path).path());
        // On a failed write this leaves WriteDrive only; the row count in the test then stops the
        // run.
        QVERIFY(WriteRecording(QFile::encodeName(path).toStdString(), options));
    }
}

} // namespace

class ViewerScreenshotTest : public QObject {
    Q_OBJECT

  private slots:
    void everyView() {
        TempSettings settings;
        // Stored before the window is built, and after TempSettings is in place, so that the
        // window starts with it.
        ViewerSettings().SetShowAc(true); // every series on show
        QTemporaryDir drive;
        WriteDrive(drive.path());
        ViewerSettings store;
        ScriptedViewerPrompts prompts;
        ViewerWindow window(store, prompts, LoggerAt(drive.path()));
        window.resize(1400, 780);
        window.show();
        window.RefreshLogger();
        WAIT_IDLE(window);
        QCOMPARE(window.Model()->rowCount(), 4);
        // Nothing was selected here, so the window has to choose a recording by itself after
        // listing the logger.
        QVERIFY(window.Current());
        QVERIFY(window.Current()->series.cycles > 1000);

        // In tab order, as the loop uses one index for both the tab and the name; a moved tab
        // would be saved under the wrong name.
        const char* names[] = {"viewer-over-time", "viewer-along-the-line", "viewer-waveforms", "viewer-map"};
        for (int tab = 0; tab < 4; ++tab) {
            window.Tabs()->setCurrentIndex(tab);
            Save(window, names[tab]);
        }
        // A close look at an hour, with the hover readout.
        window.Tabs()->setCurrentIndex(ViewerWindow::kOverTime);
        PlotWidget* plot = window.OverTimePlot();
        const double start = plot->XRange().low;
        // The axis counts seconds, so this shows minutes 10 to 15 of the recording.
        plot->SetXRange(start + 600, start + 900);
        const QPoint centre(plot->width() / 2, plot->height() / 2);
        QMouseEvent hover(QEvent::MouseMove, centre, plot->mapToGlobal(centre), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        // Delivered before the call returns, so the readout is set by the time the plot is
        // grabbed, with no real pointer needed.
        QCoreApplication::sendEvent(plot, &hover);
        Save(*plot, "viewer-zoomed-plot");
    }
};

QTEST_MAIN(ViewerScreenshotTest)
#include "ViewerScreenshotTest.moc"
