// The extraction dialog: options in the settings store, the destination
// chooser and its refusals, whole runs of the worker on drives made here, Stop,
// and the failure message.

#include "CfileExtraction.h"
#include "CfileProgressDlg.h"
#include "DataFileFixture.h"
#include "GuiTestSupport.h"
#include "ProcessLocale.h"
#include "base/ManualResetEvent.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <stop_token>
#include <thread>

using namespace kelsit;
using namespace kelsit::gui;
using namespace std::chrono_literals;

namespace {

// These two refusals come before a run starts, so the tests that expect them also check that no
// progress window was made.
const QString kNoLogger = "Could not find RKM1 attached to system!";
const QString kBackToLogger = "Can't extract files back to RKM1!";

// A logger drive and a destination folder, both fresh.
struct Folders {
    QTemporaryDir drive;
    QTemporaryDir destination;
    QString DriveFile(const QString& name) const { return drive.filePath(name); }
    // A run uses just the folder of this path. The file name is the one the chooser suggests, and
    // no file of that name is written.
    QString Chosen() const { return destination.filePath("save here.txt"); }
    // One data folder holding three different recordings.
    bool WriteThreeDataFiles() const {
        // Series and chainage both take the value of i. Output names are built from these two
        // header values, so the three recordings end up as three separate files in the
        // destination.
        for (int i = 1; i <= 3; ++i) {
            if (!fixture::WriteFile(DriveFile(QString("S0000001/DRVX000%1.rkm").arg(i)),
                                    fixture::DataFile(i, i)))
                return false;
        }
        return true;
    }
};

// Waits for the worker to end its run.
bool RunEnded(CfileExtraction& dialog) {
    // The end of a run does not by itself change the windows; the dialog notices it in OnTimer().
    // The tests therefore call OnTimer() after this wait instead of relying on the 250 ms timer.
    return dialog.m_worker->WaitUntilFinished(20s);
}

QStringList Names(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    // This sort is case-sensitive, so "S0000002" comes before "schedule", and the result can be
    // compared with a fixed list.
    names.sort();
    return names;
}

std::shared_ptr<ExtractionWorker> QuickWorker(ExtractionWorker::Converter converter = ConvertDataFile,
                                              std::vector<std::string>* opened = nullptr) {
    return ExtractionWorker::Create(
        std::move(converter),
        [opened](const std::string& folder) {
            if (opened)
                opened->push_back(folder);
            return true;
        },
        1ms);
}

} // namespace

class ExtractionDialogTest : public QObject {
    Q_OBJECT

  private slots:
    // Creating the dialog on an empty store is enough to write both options as 0; no button is
    // pressed before the store is checked.
    void firstOpeningWithAnEmptyStore() {
        DialogHarness<CfileExtraction> harness;
        CfileExtraction& dialog = harness.Make(NoDrives(), QuickWorker());
        QVERIFY(dialog.IsCreated());
        DialogUnits units(dialog.font());
        QCOMPARE(dialog.windowTitle(), QString("TVX1/RKM1 Data File Extraction Utility"));
        QCOMPARE(dialog.size(), units.Size(219, 86));
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QVERIFY(LaidOut(
            &dialog,
            {
                {1036, "Extract Only", units.Rect(7, 7, 205, 14)},
                {1037, "Extract and Convert", units.Rect(7, 23, 205, 14)},
                {1042, "Open Destination Folder In Explorer After Extraction", units.Rect(7, 42, 205, 10)},
                {1043, "Delete Files From RKM1 After Extraction", units.Rect(7, 53, 142, 10)},
                {1, "Done", units.Rect(7, 65, 205, 14)},
            },
            true));
        QVERIFY(FindControl<QPushButton>(&dialog, CfileExtraction::kDone)->isDefault());
        QVERIFY(!FindControl<QCheckBox>(&dialog, CfileExtraction::kOpenDestinationBox)->isChecked());
        QVERIFY(!FindControl<QCheckBox>(&dialog, CfileExtraction::kDeleteSourceBox)->isChecked());
        QCOMPARE(harness.settings.Stored("Options/DeleteSource").toString(), QString("0"));
        QCOMPARE(harness.settings.Stored("Options/OpenDestination").toString(), QString("0"));
    }

    // The stored 5 shows how a value other than 0 and 1 is handled: it ticks the box, and it stays
    // 5 in the store until Done saves the box.
    void optionsComeFromTheStoreAndOnlyDoneSavesThem_data() {
        QTest::addColumn<int>("storedDelete");
        QTest::addColumn<int>("storedOpen");
        QTest::addColumn<bool>("done"); // else the close box
        QTest::newRow("close box") << 0 << 0 << false;
        QTest::newRow("Done") << 0 << 0 << true;
        QTest::newRow("stored 5 and 1, Done") << 5 << 1 << true;
        QTest::newRow("stored 5 and 1, close box") << 5 << 1 << false;
    }
    void optionsComeFromTheStoreAndOnlyDoneSavesThem() {
        QFETCH(int, storedDelete);
        QFETCH(int, storedOpen);
        QFETCH(bool, done);
        DialogHarness<CfileExtraction> harness;
        // The options are stored before Make(), because the dialog takes its check boxes from the
        // store when it is set up.
        harness.settings.store->WriteProfileInt("Options", "DeleteSource", storedDelete);
        harness.settings.store->WriteProfileInt("Options", "OpenDestination", storedOpen);
        CfileExtraction& dialog = harness.Make(NoDrives(), QuickWorker());
        dialog.ShowWindow();
        auto* open = FindControl<QCheckBox>(&dialog, CfileExtraction::kOpenDestinationBox);
        auto* remove = FindControl<QCheckBox>(&dialog, CfileExtraction::kDeleteSourceBox);
        QCOMPARE(remove->isChecked(), storedDelete != 0);
        QCOMPARE(open->isChecked(), storedOpen != 0);
        // Read back unchanged, not normalised.
        QCOMPARE(harness.settings.Stored("Options/DeleteSource").toInt(), storedDelete);

        // Both boxes are flipped, so each differs from its stored value and a save can be told
        // from no save.
        remove->click();
        open->click();
        if (done)
            FindControl<QPushButton>(&dialog, CfileExtraction::kDone)->click();
        else
            dialog.close();
        QVERIFY(!dialog.isVisible());
        QVERIFY(harness.prompts.messages.empty());
        if (done) {
            // Done stores the state of the box as 0 or 1. A stored 5 showed as ticked, the click
            // cleared it, and 0 is saved; a stored 0 becomes 1.
            QCOMPARE(harness.settings.Stored("Options/DeleteSource").toInt(), storedDelete != 0 ? 0 : 1);
            QCOMPARE(harness.settings.Stored("Options/OpenDestination").toInt(), storedOpen != 0 ? 0 : 1);
            QVERIFY(dialog.m_worker->StopRequested()); // Done always asks a worker to stop
        } else {
            QCOMPARE(harness.settings.Stored("Options/DeleteSource").toInt(), storedDelete);
            QCOMPARE(harness.settings.Stored("Options/OpenDestination").toInt(), storedOpen);
            QVERIFY(!dialog.m_worker->StopRequested());
        }
    }

    // The drive is looked for before the chooser opens, so without a logger the user is not asked
    // for a destination first.
    void noLoggerAttached() {
        DialogHarness<CfileExtraction> harness;
        CfileExtraction& dialog = harness.Make(NoDrives(), QuickWorker());
        FindControl<QPushButton>(&dialog, CfileExtraction::kExtractOnly)->click();
        QVERIFY(ShowedOneMessage(harness.prompts, kNoLogger, QString("Error"), MessageIcon::Warning));
        QVERIFY(harness.prompts.choosers.empty());
        QVERIFY(dialog.m_progressDlg == nullptr);
    }

    // No answer is queued for the scripted prompts, so the chooser returns as if the user had
    // cancelled it.
    void theChooserPicksAFolderAndCancelDoesNothing() {
        Folders folders;
        DialogHarness<CfileExtraction> harness;
        CfileExtraction& dialog = harness.Make(LoggerAt(folders.drive.path()), QuickWorker());
        FindControl<QPushButton>(&dialog, CfileExtraction::kExtractAndConvert)->click();
        QCOMPARE(harness.prompts.choosers.size(), size_t(1));
        const ScriptedPrompts::Chooser& chooser = harness.prompts.choosers[0];
        // A folder is picked through a save chooser with a ready-made file name. No file of that
        // name is going to be written, so the overwrite question is turned off.
        QVERIFY(chooser.save);
        QCOMPARE(chooser.request.initialPath, QString("save here.txt"));
        QCOMPARE(chooser.request.defaultExtension, QString("txt"));
        QCOMPARE(chooser.request.filter, QString("Save Directory (*.txt)"));
        QVERIFY(!chooser.request.confirmOverwrite);
        QVERIFY(chooser.owner == &dialog); // blocks this tool only
        QVERIFY(harness.prompts.messages.empty());
        // After a cancel nothing of a run may exist: no progress window, no running worker and no
        // active timer.
        QVERIFY(dialog.m_progressDlg == nullptr);
        QVERIFY(!dialog.m_worker->IsRunning());
        QVERIFY(!dialog.m_timer.isActive());
    }

    // The rows reach the logger in four ways: its root, a folder on it, a link that leads to it,
    // and a path that leaves another folder through "..". The last two do not start with the
    // drive's path, so comparing the text of the paths would miss them.
    void aDestinationOnTheLoggerIsRefused_data() {
        QTest::addColumn<QString>("chosen"); // relative to the drive, "link:" through a link to it
        QTest::newRow("drive root") << "save here.txt";
        QTest::newRow("data folder") << "S0000001/save here.txt";
        QTest::newRow("through a link") << "link:S0000001/save here.txt";
        QTest::newRow("dot dot") << "outside:../drive/S0000001/save here.txt";
    }
    void aDestinationOnTheLoggerIsRefused() {
        QFETCH(QString, chosen);
        DialogHarness<CfileExtraction> harness;
        // The drive is a folder inside the base folder, which leaves room beside it for the link
        // and the outside folder.
        QTemporaryDir base;
        QString drive = base.filePath("drive");
        QVERIFY(fixture::WriteFile(drive + "/S0000001/DRVX0001.rkm", fixture::DataFile(1, 1)));
        // The outside folder has to exist, because a path that goes through it and back with ".."
        // can't be resolved otherwise.
        QDir().mkpath(base.filePath("outside"));
        QVERIFY(QFile::link(drive, base.filePath("link")));
        // This holds for a plain entry. The two prefixes replace it below, with mid(5) and mid(8)
        // cutting off "link:" and "outside:". The "dot dot" row becomes
        // outside/../drive/S0000001/save here.txt under the base folder.
        QString path = drive + "/" + chosen;
        if (chosen.startsWith("link:"))
            path = base.filePath("link/") + chosen.mid(5);
        else if (chosen.startsWith("outside:"))
            path = base.filePath("outside/") + chosen.mid(8);
        harness.prompts.answers.push_back(path);

        CfileExtraction& dialog = harness.Make(LoggerAt(drive), QuickWorker());
        FindControl<QPushButton>(&dialog, CfileExtraction::kExtractOnly)->click();
        QVERIFY(ShowedOneMessage(harness.prompts, kBackToLogger, QString("Error"), MessageIcon::Warning));
        QVERIFY(dialog.m_progressDlg == nullptr);
        QVERIFY(!dialog.m_worker->IsRunning());
        QVERIFY(QFile::exists(drive + "/S0000001/DRVX0001.rkm"));
    }

    // Opening the folder and deleting the sources are each switched on in one row and off in the
    // others, so the checks at the end cover both outcomes of each option.
    void aWholeRun_data() {
        QTest::addColumn<int>("convert");
        QTest::addColumn<bool>("deleteSource");
        QTest::addColumn<bool>("openDestination");
        QTest::newRow("extract only") << 0 << false << false;
        QTest::newRow("extract and convert") << 1 << false << true;
        QTest::newRow("convert and delete") << 1 << true << false;
    }
    void aWholeRun() {
        QFETCH(int, convert);
        QFETCH(bool, deleteSource);
        QFETCH(bool, openDestination);
        Folders folders;
        // Two of the three recordings are called DRVX0001.rkm, in different folders. They can both
        // arrive in one destination because the output name comes from the header: series 1 and
        // chainage 100 give 0000001_000100_.
        QVERIFY(fixture::WriteFile(folders.DriveFile("S0000001/DRVX0001.rkm"), fixture::DataFile(1, 100)));
        QVERIFY(fixture::WriteFile(folders.DriveFile("S0000001/DRVX0002.rkm"), fixture::DataFile(2, 200)));
        QVERIFY(fixture::WriteFile(folders.DriveFile("S0000002/DRVX0001.rkm"), fixture::DataFile(3, 300)));
        // "schedule" matches the data folder pattern too; its files keep it on the drive.
        QVERIFY(fixture::WriteFile(folders.DriveFile("schedule/sch0.bin"), QByteArray(105, '\0')));
        std::vector<std::string> opened;
        // The converter fills this set on the worker's thread. The test reads it after RunEnded(),
        // so the two threads do not use it at the same time.
        std::set<std::string> destinations;
        auto converter = [&](const std::string& source, const std::string& destination, int toCsv,
                             NameStampZone zone) {
            destinations.insert(destination);
            return ConvertDataFile(source, destination, toCsv, zone);
        };

        DialogHarness<CfileExtraction> harness;
        // The answer must be queued before the button is clicked, since the chooser is asked for
        // within that click.
        harness.prompts.answers.push_back(folders.Chosen());
        CfileExtraction& dialog =
            harness.Make(LoggerAt(folders.drive.path()), QuickWorker(converter, &opened));
        dialog.ShowWindow();
        if (deleteSource)
            FindControl<QCheckBox>(&dialog, CfileExtraction::kDeleteSourceBox)->click();
        if (openDestination)
            FindControl<QCheckBox>(&dialog, CfileExtraction::kOpenDestinationBox)->click();
        FindControl<QPushButton>(&dialog, convert ? CfileExtraction::kExtractAndConvert
                                                  : CfileExtraction::kExtractOnly)
            ->click();

        // The event loop does not run between the click and these checks, so the timer can't fire
        // in between. The window has to be up even if the worker is already through with its small
        // files.
        QVERIFY(dialog.m_progressDlg != nullptr);
        QVERIFY(dialog.m_progressDlg->isVisible());
        QVERIFY(dialog.m_timer.isActive());
        QCOMPARE(dialog.m_timer.interval(), 250);
        QVERIFY(RunEnded(dialog));
        // This is the tick that notices the finished run; it hides the progress window and stops
        // the timer.
        dialog.OnTimer();
        QVERIFY(!dialog.m_progressDlg->isVisible());
        QVERIFY(!dialog.m_timer.isActive());
        QVERIFY(harness.prompts.messages.empty());
        // A set with one entry means that the same destination was passed for all files. It is the
        // chosen path without its file name, ending in a slash.
        QCOMPARE(destinations, std::set<std::string>{folders.destination.path().toStdString() + "/"});

        QStringList outputs = Names(folders.destination.path());
        QStringList stems = {"0000001_000100_", "0000002_000200_", "0000003_000300_"};
        QStringList suffixes = {".RKM"};
        if (convert)
            suffixes << "_COMPOSITE.CSV"
                     << "_GPS.CSV"
                     << "_HDR.CSV"
                     << "_RKM.CSV"
                     << "_WAV.CSV";
        // Extracting gives 3 x 1 = 3 files, converting as well 3 x 6 = 18. With this exact count,
        // the search below for each pair of stem and suffix also shows that there are no extra
        // files. The part of the name between the two is left open.
        QCOMPARE(outputs.size(), stems.size() * suffixes.size());
        for (const QString& stem : stems) {
            for (const QString& suffix : suffixes) {
                bool found = false;
                for (const QString& name : outputs)
                    found = found || (name.startsWith(stem) && name.endsWith(suffix));
                QVERIFY2(found, qPrintable(stem + "..." + suffix));
            }
        }
        for (const QString& name : outputs) {
            if (name.endsWith(".RKM")) {
                // The copy is compared with freshly built bytes and not with the file on the
                // drive, which is gone in the row that deletes the sources.
                QByteArray copy = FileBytes(folders.destination.filePath(name));
                QVERIFY(copy == fixture::DataFile(1, 100) || copy == fixture::DataFile(2, 200) ||
                        copy == fixture::DataFile(3, 300));
            }
        }

        // Deleting removes the emptied data folders along with their files. The schedule folder
        // stays because sch0.bin is still in it.
        if (deleteSource)
            QCOMPARE(Names(folders.drive.path()), QStringList{"schedule"});
        else
            QCOMPARE(Names(folders.drive.path()), (QStringList{"S0000001", "S0000002", "schedule"}));
        // The list has a single entry although three files were extracted: the folder is opened
        // once for the run, not once for each file.
        if (openDestination)
            QCOMPARE(opened, std::vector<std::string>{folders.destination.path().toStdString() + "/"});
        else
            QVERIFY(opened.empty());
    }

    // Qt's application object sets the process's locale from LANG and LC_ALL;
    // the converted files must not follow it.
    void convertedFilesAreTheSameInADecimalCommaLocale() {
        // The first map holds the files written in the C locale, the second those written in the
        // locale with a decimal comma, both by file name.
        std::map<QString, QByteArray> written[2];
        const char* const locales[2] = {"C", kDecimalCommaLocale};
        for (int run = 0; run < 2; ++run) {
            // Being declared first in the loop body, this object is destroyed last, so the locale
            // stays in force until the dialog and its harness are gone.
            const ScopedProcessLocale locale(locales[run]);
            // A missing locale fails the test. Going on without it would compare two runs in the
            // same locale and prove nothing.
            QVERIFY2(locale.Set(), "the de_DE.UTF-8 locale is missing; ./test.sh generates it");
            Folders folders;
            QVERIFY(
                fixture::WriteFile(folders.DriveFile("S0000001/DRVX0001.rkm"), fixture::DataFile(1, 100)));
            DialogHarness<CfileExtraction> harness;
            harness.prompts.answers.push_back(folders.Chosen());
            CfileExtraction& dialog = harness.Make(LoggerAt(folders.drive.path()), QuickWorker());
            FindControl<QPushButton>(&dialog, CfileExtraction::kExtractAndConvert)->click();
            QVERIFY(RunEnded(dialog));
            dialog.OnTimer();
            QVERIFY(harness.prompts.messages.empty());
            for (const QString& name : Names(folders.destination.path()))
                written[run][name] = FileBytes(folders.destination.filePath(name));
        }
        // One recording gives six files, its .RKM copy and five CSV files. The lookups below go by
        // the names of the first run, so the names must not depend on the locale either.
        QCOMPARE(written[1].size(), size_t(6));
        for (const auto& [name, bytes] : written[0]) {
            QVERIFY2(written[1].count(name), qPrintable(name));
            QCOMPARE(written[1][name], bytes);
            // The firmware version 111 is written as 1.11. With a decimal comma it would read 1,11
            // and add a column to the row. The start date shows that large numbers get no grouping
            // marks.
            if (name.endsWith("_HDR.CSV"))
                QVERIFY2(bytes.contains("\r\n0,0,0,1.11,0,1,100,452000000000,1000,5000,0,0,100,100,"
                                        "0.0000000,0.0000000,0,\"Test point\","),
                         bytes.constData());
        }
    }

    void aFailedFileShowsOneMessageAfterTheWindowIsHidden() {
        Folders folders;
        QString failing = folders.DriveFile("S0000001/DRVX0002.rkm");
        QVERIFY(fixture::WriteFile(folders.DriveFile("S0000001/DRVX0001.rkm"), fixture::DataFile(1, 1)));
        QVERIFY(fixture::WriteFile(failing, fixture::DataFile(2, 2)));
        // The count is raised on the worker's thread and read on the test's, hence the atomic.
        std::atomic<int> attempts{0};
        auto converter = [&](const std::string& source, const std::string& destination, int convert,
                             NameStampZone zone) {
            if (source == failing.toStdString()) {
                ++attempts;
                // Both returns of the lambda must have the same type for it to be deduced, so the
                // code is wrapped in ConversionResult.
                return ConversionResult(-7);
            }
            return ConvertDataFile(source, destination, convert, zone);
        };
        DialogHarness<CfileExtraction> harness;
        harness.prompts.answers.push_back(folders.Chosen());
        CfileExtraction& dialog = harness.Make(LoggerAt(folders.drive.path()), QuickWorker(converter));
        // Starting from true makes the test fail if the message callback does not run at all.
        bool progressVisibleAtMessage = true;
        // The callback looks at the progress window at the moment the message is shown. A check
        // after OnTimer() could not tell which of the two came first.
        harness.prompts.onMessage = [&](const ScriptedPrompts::Message&) {
            progressVisibleAtMessage = dialog.m_progressDlg->isVisible();
        };
        // Whichever order the folder lists them in, the failing file ends the run.
        FindControl<QPushButton>(&dialog, CfileExtraction::kExtractOnly)->click();
        QVERIFY(RunEnded(dialog));
        dialog.OnTimer();
        // This delivers any events still queued, among them a late timer tick, which must not
        // bring up a second message.
        QCoreApplication::processEvents();

        QVERIFY(ShowedOneMessage(harness.prompts, "Failed to copy file " + failing + "(-7)!",
                                 QString("Error"), MessageIcon::Warning));
        QVERIFY(!progressVisibleAtMessage);
        QVERIFY(!dialog.m_timer.isActive());
        // The worker tries a failing file three times before it gives up and ends the run, and the
        // user still sees one message.
        QCOMPARE(attempts.load(), 3);
        QVERIFY(QFile::exists(failing));
    }

    void stopEndsTheRunAfterTheFileInWork() {
        Folders folders;
        QVERIFY(folders.WriteThreeDataFiles());
        // The two events hold the first file in work for as long as the test needs. The converter
        // sets "entered" once it has begun, then waits for "release", so the checks in between do
        // not depend on how fast the worker is.
        ManualResetEvent entered(false);
        ManualResetEvent release(false);
        std::atomic<int> calls{0};
        std::string firstFile;
        auto converter = [&](const std::string& source, const std::string& destination, int convert,
                             NameStampZone zone) {
            // The first call alone is held. Later calls, including those of the second run below,
            // go straight to the conversion.
            if (calls++ == 0) {
                // The name is stored before the event is set, and the test reads it after waiting
                // for that event. This order lets the string pass between the threads without a
                // lock.
                firstFile = source;
                entered.Set();
                // The limit lets the worker go on when the test stops at a failed check and never
                // sets the event.
                release.Wait(20s);
            }
            return ConvertDataFile(source, destination, convert, zone);
        };
        DialogHarness<CfileExtraction> harness;
        harness.prompts.answers.push_back(folders.Chosen());
        CfileExtraction& dialog = harness.Make(LoggerAt(folders.drive.path()), QuickWorker(converter));
        dialog.ShowWindow();
        FindControl<QPushButton>(&dialog, CfileExtraction::kExtractOnly)->click();
        CfileProgressDlg* progress = dialog.m_progressDlg;
        auto* fileText = FindControl<QLineEdit>(progress, CfileProgressDlg::kFile);
        // A start shows an empty bar and no file name, even if the worker has already begun; both
        // are filled in by the first tick.
        QCOMPARE(progress->m_progress->value(), 0);
        QCOMPARE(fileText->text(), QString());
        QVERIFY(entered.Wait(20s));

        // The bar shows activity: 10, 20, ..., 90 and round to 0; the text the file in work.
        for (int tick = 1; tick <= 10; ++tick) {
            dialog.OnTimer();
            QCOMPARE(progress->m_progress->value(), tick * 10 % 100);
        }
        QCOMPARE(fileText->text(), QString::fromStdString(firstFile));

        // A second start while the run is active does nothing but take the check boxes.
        FindControl<QCheckBox>(&dialog, CfileExtraction::kDeleteSourceBox)->click();
        FindControl<QPushButton>(&dialog, CfileExtraction::kExtractAndConvert)->click();
        // The count is still one from the first start, so the second click did not open the
        // chooser again.
        QCOMPARE(harness.prompts.choosers.size(), size_t(1));
        QVERIFY(harness.prompts.messages.empty());

        FindControl<QPushButton>(progress, CfileProgressDlg::kStop)->click();
        QVERIFY(!dialog.m_worker->StopRequested()); // the timer relays it
        dialog.OnTimer();
        QVERIFY(dialog.m_worker->StopRequested());
        // Passing on the stop does not hide the window. It stays until a tick finds that the run
        // has ended.
        QVERIFY(progress->isVisible());
        // The file in work may now finish. The stop request is already in place, so the worker
        // finds it before taking the next file.
        release.Set();
        QVERIFY(RunEnded(dialog));
        dialog.OnTimer();
        QVERIFY(!progress->isVisible());
        QVERIFY(harness.prompts.messages.empty());
        QCOMPARE(calls.load(), 1);
        // A single file also shows that the second click did not turn conversion on for the run
        // under way; otherwise five CSV files would lie beside the copy.
        QCOMPARE(Names(folders.destination.path()).size(), 1);
        // The file that went through was deleted, as the box asked by then.
        QVERIFY(!QFile::exists(QString::fromStdString(firstFile)));
        // Three recordings less the one that was extracted and deleted.
        QCOMPARE(Names(folders.drive.filePath("S0000001")).size(), 2);

        // The next start shows the window again, cleared.
        harness.prompts.answers.push_back(folders.Chosen());
        // This clears the box again, so the second run leaves its sources on the drive.
        FindControl<QCheckBox>(&dialog, CfileExtraction::kDeleteSourceBox)->click();
        // The worker still carries the stop request of the first run. It must not affect this
        // start, or the two files left would not be extracted.
        FindControl<QPushButton>(&dialog, CfileExtraction::kExtractOnly)->click();
        QCOMPARE(dialog.m_progressDlg, progress);
        QVERIFY(progress->isVisible());
        // Were this flag still set, the first tick would pass the old stop on to the new run.
        QVERIFY(!progress->m_stopRequested);
        QCOMPARE(progress->m_progress->value(), 0);
        QVERIFY(RunEnded(dialog));
        dialog.OnTimer();
        QVERIFY(!progress->isVisible());
        // One file from the first run and two from the second. The first source was deleted from
        // the drive, so it was not extracted again.
        QCOMPARE(Names(folders.destination.path()).size(), 3);
    }

    // A signal ends the program while a file is converted: that file is cut
    // short at once, no CSV file of it is left, nothing is deleted from the
    // logger although the box asks for it, and no box waits for an answer.
    void stopNowCutsTheFileInWorkShort() {
        Folders folders;
        QVERIFY(folders.WriteThreeDataFiles());
        ManualResetEvent entered(false);
        std::atomic<int> calls{0};
        std::string inWork;
        // This converter also takes the byte counter and the stop token, unlike the four-argument
        // ones in the other tests. The token is what lets a stop reach a conversion that has
        // already begun.
        auto converter = [&](const std::string& source, const std::string& destination, int convert,
                             NameStampZone zone, std::atomic<std::uint64_t>* bytesCopied,
                             std::stop_token stop) {
            ++calls;
            inWork = source;
            entered.Set();
            // Held until the stop, so that it comes while this file is in work.
            std::mutex mutex;
            // Nothing notifies this variable and its condition stays false, so the wait ends just
            // when a stop is requested. The _any type is needed because std::condition_variable
            // has no wait that takes a stop token.
            std::condition_variable_any never;
            std::unique_lock lock(mutex);
            never.wait(lock, stop, [] { return false; });
            // The real conversion starts with a token that is already stopped, so it has to give
            // up before it leaves a finished copy or a CSV file.
            return ConvertDataFileCountingBytes(source, destination, convert, zone, bytesCopied, stop);
        };
        DialogHarness<CfileExtraction> harness;
        harness.settings.store->WriteProfileInt("Options", "DeleteSource", 1);
        harness.prompts.answers.push_back(folders.Chosen());
        CfileExtraction& dialog = harness.Make(LoggerAt(folders.drive.path()),
                                               ExtractionWorker::Create(
                                                   converter, [](const std::string&) { return true; }, 1ms));
        dialog.ShowWindow();
        QVERIFY(FindControl<QCheckBox>(&dialog, CfileExtraction::kDeleteSourceBox)->isChecked());
        FindControl<QPushButton>(&dialog, CfileExtraction::kExtractAndConvert)->click();
        QVERIFY(entered.Wait(20s));

        // StopNow() gives back the source path of the file it cut short. It returns after the
        // worker has ended, so the checks that follow need neither a wait nor a timer tick.
        QCOMPARE(dialog.StopNow(), inWork);
        QVERIFY(!dialog.m_worker->IsRunning());
        QVERIFY(!dialog.m_progressDlg->isVisible());
        QVERIFY(!dialog.m_timer.isActive());
        QCOMPARE(calls.load(), 1);
        // The list is exact: what remains of the interrupted file is temp.bin, with no .RKM copy
        // beside it.
        QCOMPARE(Names(folders.destination.path()), QStringList{"temp.bin"});
        // All three recordings are still on the logger although the box is ticked, since a file
        // cut short does not count as extracted.
        QCOMPARE(Names(folders.drive.filePath("S0000001")).size(), 3);
        QVERIFY(harness.prompts.messages.empty());
        // With no run, nothing is cut short.
        QCOMPARE(dialog.StopNow(), std::string());
    }

    // The destructor must ask the worker to stop and then wait for it. The file in work is still
    // completed here, unlike with StopNow().
    void destructionDuringARunStopsTheWorker() {
        DialogHarness<CfileExtraction> harness;
        Folders folders;
        QVERIFY(folders.WriteThreeDataFiles());
        harness.prompts.answers.push_back(folders.Chosen());
        ManualResetEvent entered(false);
        ManualResetEvent release(false);
        std::atomic<int> calls{0};
        auto converter = [&](const std::string& source, const std::string& destination, int convert,
                             NameStampZone zone) {
            if (calls++ == 0) {
                entered.Set();
                release.Wait(20s);
            }
            return ConvertDataFile(source, destination, convert, zone);
        };
        // The test keeps its own share of the worker, so it can still ask for its state after the
        // dialog is gone.
        std::shared_ptr<ExtractionWorker> worker = QuickWorker(converter);
        // The dialog is made with new and not through the harness, so that the test decides when
        // it is destroyed. Create() therefore has to be called here as well.
        auto* dialog = new CfileExtraction(harness.Context(LoggerAt(folders.drive.path())), nullptr, worker);
        dialog->Create();
        FindControl<QPushButton>(dialog, CfileExtraction::kExtractOnly)->click();
        QVERIFY(entered.Wait(20s));
        // Let the file in work finish once the destructor has asked the worker to stop.
        std::thread releaser([&] {
            // The loop gives up after 20000 waits of 1 ms, at least 20 seconds, so a destructor
            // that never asks for a stop fails the checks below and does not hang the test.
            for (int wait = 0; wait < 20000 && !worker->StopRequested(); ++wait)
                std::this_thread::sleep_for(1ms);
            release.Set();
        });
        delete dialog;
        // The thread uses the local events by reference and must end before they go out of scope.
        // Destroying a std::thread that was not joined would also end the program.
        releaser.join();
        QVERIFY(!worker->IsRunning());
        // One call and one output file: the held file was finished, and the other two were not
        // begun.
        QCOMPARE(calls.load(), 1);
        QCOMPARE(Names(folders.destination.path()).size(), 1);
    }
};

// The main function made here creates the application object that the dialogs need. The moc output
// is included because the test class is declared in this source file.
QTEST_MAIN(ExtractionDialogTest)
#include "ExtractionDialogTest.moc"
