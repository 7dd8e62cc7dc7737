// The viewer's window around its recordings: Quit during an extraction, what
// start-up selects and says while it reads, and the logger coming and going.

#include "MapWidget.h"
#include "PathText.h"
#include "PlotWidget.h"
#include "StopSignalNotifier.h"
#include "ViewerSettings.h"
#include "ViewerStartup.h"
#include "ViewerTestSupport.h"
#include "base/ManualResetEvent.h"
#include "jobs/SelectionExtraction.h"

#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <stop_token>
#include <thread>

using namespace kelsit;
using namespace kelsit::viewer;

namespace {

// A converter that holds the file in hand until the test lets it go (or a
// safety minute has passed, so a broken build fails instead of hanging).
class HeldConverter {
  public:
    ConversionResult Convert(const std::string& source, const std::string& destination, int convert,
                             NameStampZone stamps, std::string& stored) {
        std::unique_lock lock(m_mutex);
        m_entered = true;
        m_changed.notify_all();
        m_changed.wait_for(lock, std::chrono::minutes(1), [this] { return m_released; });
        lock.unlock();
        const ConversionResult result =
            SelectionExtraction::ConvertStoringCopy(source, destination, convert, stamps, stored);
        lock.lock();
        m_returned = true;
        return result;
    }
    bool Entered() {
        std::lock_guard lock(m_mutex);
        return m_entered;
    }
    bool Returned() {
        std::lock_guard lock(m_mutex);
        return m_returned;
    }
    void Release() {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_entered = false, m_released = false, m_returned = false;
};

QString ListedName(ViewerWindow& window, int row) {
    return window.Table()->model()->index(row, RecordingTableModel::File).data().toString();
}

QString CurrentName(ViewerWindow& window) {
    const QModelIndex index = window.Table()->currentIndex();
    return index.isValid() ? ListedName(window, index.row()) : QString();
}

// Two recordings on a logger and the viewer's window on it, for the tests of
// an extraction that something ends early.
struct TwoRecordingsOnALogger {
    // Lists the logger, selects both and extracts them into the destination,
    // deleting each from the logger once it is stored.
    void ExtractAllDeletingSources() {
        window.show();
        window.RefreshLogger();
        WAIT_IDLE(window);
        window.Table()->selectAll();
        prompts.folders.push_back(destination.path());
        prompts.confirmations.push_back(true);
        window.ExtractSelected();
    }

    TempSettings settings;
    QTemporaryDir logger, destination;
    const QString first = fixture::Write(logger.filePath("S0000001/DRVX0001.rkm"));
    const fixture::Options other = [] {
        fixture::Options options;
        options.stationSeries = 9;
        return options;
    }();
    const QString second = fixture::Write(logger.filePath("S0000001/DRVX0002.rkm"), other);
    ViewerSettings store;
    ScriptedViewerPrompts prompts;
    ViewerWindow window{store, prompts, LoggerAt(logger.path())};
};

} // namespace

class ViewerLifecycleTest : public QObject {
    Q_OBJECT

  private slots:
    void quitDuringAnExtractionLeavesAtOnceAndEndsWithoutABox() {
        TwoRecordingsOnALogger on;
        ViewerWindow& window = on.window;
        HeldConverter held;
        window.SetExtractionFactory([&held] {
            return std::make_unique<SelectionExtraction>(
                [&held](const std::string& s, const std::string& d, int c, NameStampZone z, std::string& o) {
                    return held.Convert(s, d, c, z, o);
                });
        });
        QSignalSpy closed(&window, &ViewerWindow::Closed);
        on.ExtractAllDeletingSources();
        QVERIFY(!QTest::currentTestFailed());
        QTRY_VERIFY(held.Entered());

        // Quit: the window is gone while the first file is still in hand.
        window.close();
        QVERIFY(!window.isVisible());
        QVERIFY(!held.Returned());
        QCOMPARE(closed.count(), 0);

        // That file finishes in the background; the run stops there and the
        // window closes for good, with no box for anyone to answer.
        held.Release();
        QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 30000);
        QVERIFY(on.prompts.informed.isEmpty());
        QVERIFY(on.prompts.warned.isEmpty());
        // One file stored and deleted from the logger, the other never tried and kept.
        QCOMPARE(QDir(on.destination.path()).entryList({"*.RKM"}, QDir::Files).size(), 1);
        QCOMPARE(int(QFile::exists(on.first)) + int(QFile::exists(on.second)), 1);
    }

    // A logout or shutdown during an extraction: the file in hand is cut short
    // at once, no CSV file of it is left, no source is deleted although the
    // user asked for it, and no box waits for an answer.
    void aSignalCutsTheExtractionShortAndEndsTheProgram() {
        TwoRecordingsOnALogger on;
        ViewerWindow& window = on.window;
        ManualResetEvent entered(false);
        std::string inHand;
        window.SetExtractionFactory([&] {
            return std::make_unique<SelectionExtraction>(
                [&](const std::string& s, const std::string& d, int c, NameStampZone z, std::string& o,
                    std::atomic<std::uint64_t>* bytes, std::stop_token stop) {
                    inHand = s;
                    entered.Set();
                    // Held until the stop, so that it comes while this file is in work.
                    std::mutex mutex;
                    std::condition_variable_any never;
                    std::unique_lock lock(mutex);
                    never.wait(lock, stop, [] { return false; });
                    return SelectionExtraction::ConvertCountingBytes(s, d, c, z, o, bytes, stop);
                });
        });
        StopSignalNotifier stopSignals;
        connect(&stopSignals, &StopSignalNotifier::Caught, &window, &ViewerWindow::EndBySignal);
        QSignalSpy ended(&window, &ViewerWindow::EndedBySignal);
        on.ExtractAllDeletingSources();
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(entered.Wait(std::chrono::seconds(30)));

        ::raise(SIGTERM);
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 30000);
        QCOMPARE(ended.at(0).at(0).toInt(), 143);
        QVERIFY(!window.Busy());
        QCOMPARE(QDir(on.destination.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"temp.bin"});
        QVERIFY(inHand == PathBytes(on.first) || inHand == PathBytes(on.second));
        QVERIFY(QFile::exists(on.first));
        QVERIFY(QFile::exists(on.second));
        QVERIFY(on.prompts.informed.isEmpty());
        QVERIFY(on.prompts.warned.isEmpty());

        // A second signal finds the program ending already.
        window.EndBySignal(SIGHUP);
        QCOMPARE(ended.count(), 1);
        // Without an extraction there is nothing to cut short.
        QCOMPARE(window.StopExtractionNow(), std::string());
    }

    void aRememberedFolderThatIsGoneIsSkippedAndSaidSo() {
        TempSettings settings;
        QTemporaryDir parent;
        ViewerSettings store;
        store.SetLastFolder("StoredCopies", parent.filePath("gone"));
        ScriptedViewerPrompts prompts;
        ViewerWindow window(store, prompts, NoDrives());
        OpenAtStart(window, {});
        WAIT_IDLE(window);
        QCOMPARE(window.Model()->rowCount(), 0);
        QVERIFY(!window.Table()->currentIndex().isValid());
        QVERIFY(!window.Current());
        const QString note = window.statusBar()->currentMessage();
        QVERIFY2(note.contains(parent.filePath("gone")) && note.contains("not there"), qPrintable(note));
    }

    void theCommandLinesFileIsShownAndSaysItIsReadingMeanwhile() {
        TempSettings settings;
        QTemporaryDir copies, elsewhere;
        // The stored copy starts earlier, so it sorts first and lists first.
        fixture::Options early;
        early.stationSeries = 3;
        early.start = fixture::kStart - 86400000;
        fixture::Write(copies.filePath("early.RKM"), early);
        const QString given = fixture::Write(elsewhere.filePath("given.RKM"));
        ViewerSettings store;
        store.SetLastFolder("StoredCopies", copies.path());
        ScriptedViewerPrompts prompts;
        ViewerWindow window(store, prompts, NoDrives());
        const QString untouched = "Select a recording on the left, open files or drop them here.";
        QCOMPARE(window.OverTimePlot()->Placeholder(), untouched);
        QCOMPARE(window.Map()->Placeholder(), untouched);

        OpenAtStart(window, {given});
        WAIT_IDLE(window);
        QCOMPARE(window.Model()->rowCount(), 2);
        QCOMPARE(CurrentName(window), QString("given.RKM"));
        QVERIFY(window.Current());
        QCOMPARE(window.Current()->path, given);

        // Each pane says what it waits for until the next recording is read.
        QVERIFY(window.SelectRecording(copies.filePath("early.RKM")));
        for (PlotWidget* plot : {window.OverTimePlot(), window.AlongLinePlot(), window.WaveformPlot()})
            QCOMPARE(plot->Placeholder(), QString("Reading early.RKM..."));
        QCOMPARE(window.Map()->Placeholder(), QString("Reading early.RKM..."));
        QVERIFY(!window.OverTimePlot()->Data());
        WAIT_IDLE(window);
        QCOMPARE(window.Current()->path, copies.filePath("early.RKM"));
        QVERIFY(window.OverTimePlot()->Data());
        QCOMPARE(window.Map()->Placeholder(), QString("This recording has no GPS fixes."));
    }

    void theLoggerIsListedWhenItAppearsAndDroppedWhenItGoes() {
        TempSettings settings;
        QTemporaryDir place;
        const QString root = place.filePath("RKM1");
        ViewerSettings store;
        ScriptedViewerPrompts prompts;
        ViewerWindow window(store, prompts, LoggerAt(root));
        window.RefreshLogger();
        WAIT_IDLE(window);
        QCOMPARE(window.Model()->rowCount(), 0);

        // Plugged in: the whole card appears at once.
        fixture::Write(place.filePath("card/S0000001/DRVX0001.rkm"));
        QVERIFY(QDir().rename(place.filePath("card"), root));
        QTRY_COMPARE_WITH_TIMEOUT(window.Model()->rowCount(), 1, 30000);
        QCOMPARE(window.Model()->Entry(0).source, RecordingSource::Logger);
        QVERIFY2(window.statusBar()->currentMessage().contains("plugged in"),
                 qPrintable(window.statusBar()->currentMessage()));
        WAIT_IDLE(window);

        // Pulled out: its rows go.
        QVERIFY(QDir(root).removeRecursively());
        QTRY_COMPARE_WITH_TIMEOUT(window.Model()->rowCount(), 0, 30000);
        QVERIFY2(window.statusBar()->currentMessage().contains("unplugged"),
                 qPrintable(window.statusBar()->currentMessage()));
    }
};

QTEST_MAIN(ViewerLifecycleTest)
#include "ViewerLifecycleTest.moc"
