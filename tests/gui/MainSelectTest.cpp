// The main selection window: layout, tab order, the calibration switch and the
// tool windows it opens.

#include "CcalibrateDlg.h"
#include "CfileExtraction.h"
#include "CfileProgressDlg.h"
#include "CmainselectDlg.h"
#include "DataFileFixture.h"
#include "GuiTestSupport.h"
#include "base/ManualResetEvent.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <chrono>
#include <thread>

using namespace kelsit;
using namespace kelsit::gui;

namespace {

// The ids of the dialog's push buttons in focus-chain order, from the first.
QStringList TabOrder(QWidget* dialog) {
    // The walk starts at the Exit button, which must exist, and follows Qt's circular focus chain
    // until it comes round again. The object names are the numeric control ids, so the result can
    // be compared with a plain list of numbers.
    QStringList ids;
    QWidget* first = FindControl<QPushButton>(dialog, CmainselectDlg::kExit);
    QWidget* widget = first;
    do {
        // The chain also holds the dialog itself and widgets that Tab passes over, so a widget is
        // kept when it is a push button and its policy includes Tab. The bitwise test binds
        // tighter than the logical one.
        if (qobject_cast<QPushButton*>(widget) && widget->focusPolicy() & Qt::TabFocus)
            ids << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != first && widget != nullptr);
    return ids;
}

} // namespace

// Each test builds its own harness, so stored settings and scripted prompts do not carry over from
// one test to the next. Qt Test runs the private slots as tests; a slot ending in _data fills the
// table for the slot of the same name, which then runs once per row.
class MainSelectTest : public QObject {
    Q_OBJECT

  private slots:
    void layoutInDialogUnits() {
        DialogHarness<CmainselectDlg> harness;
        // The window is made without being created, so that m_title can be filled first; Create is
        // then expected to carry it to the title bar.
        CmainselectDlg& dialog = harness.MakeUncreated(NoDrives());
        dialog.m_title = "Drovane TVX1/RKM1 Utilities v1.0.0.10";
        dialog.Create();
        QVERIFY(dialog.IsCreated());
        // Positions are in dialog units and converted with the dialog's own font, so the expected
        // pixels follow whatever font is in use. The three tool buttons start 17 units apart (7,
        // 24, 41); Exit at 60 leaves a slightly wider gap above it.
        DialogUnits units(dialog.font());
        QCOMPARE(dialog.size(), units.Size(223, 82));
        // Equal minimum and maximum sizes mean the user cannot resize the window.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QCOMPARE(dialog.windowTitle(), dialog.m_title);
        QVERIFY(!dialog.windowIcon().isNull());
        // Every rendered size is in the resources under the name the icon asks for.
        QCOMPARE(dialog.windowIcon().availableSizes(),
                 QList<QSize>({QSize(16, 16), QSize(22, 22), QSize(24, 24), QSize(32, 32), QSize(48, 48),
                               QSize(64, 64), QSize(128, 128), QSize(256, 256)}));

        QVERIFY(LaidOut(&dialog, {
                                     {1, "Exit Application", units.Rect(7, 60, 209, 14)},
                                     {1032, "Schedule Editor", units.Rect(7, 7, 209, 14)},
                                     {1033, "File Extraction and Conversion", units.Rect(7, 24, 209, 14)},
                                     {1034, "Calibrate Analog Inputs", units.Rect(7, 41, 209, 14)},
                                 }));
        QVERIFY(FindControl<QPushButton>(&dialog, CmainselectDlg::kExit)->isDefault());
        // Exit comes first in the focus chain although it is the lowest button in the window.
        QCOMPARE(TabOrder(&dialog), (QStringList{"1", "1032", "1033", "1034"}));
        QCOMPARE(dialog.m_calibrateButton, FindControl<QPushButton>(&dialog, CmainselectDlg::kCalibrate));
    }

    void enableCalSwitchesTheCalibrateButton_data() {
        QTest::addColumn<QVariant>("stored"); // invalid: no value stored
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("writtenBack");
        // A missing value counts as 0 and is written back, so the store holds an explicit "0"
        // afterwards.
        QTest::newRow("missing") << QVariant() << false << "0";
        QTest::newRow("0") << QVariant(0) << false << "0";
        QTest::newRow("1") << QVariant(1) << true << "1";
        // A number other than zero enables the button, even a negative one, and goes back to the
        // store as it was: -5 stays "-5" and is not reduced to 1.
        QTest::newRow("-5") << QVariant(-5) << true << "-5";
        QTest::newRow("7") << QVariant(7) << true << "7";
    }
    void enableCalSwitchesTheCalibrateButton() {
        QFETCH(QVariant, stored);
        DialogHarness<CmainselectDlg> harness;
        if (stored.isValid())
            harness.settings.store->WriteProfileInt("AccessControl", "EnableCal", stored.toInt());
        // The setting has to be in the store before this call, because the dialog takes it while
        // it is being made. In the "missing" row nothing was written at all.
        CmainselectDlg& dialog = harness.dialog();
        QTEST(dialog.m_calibrateButton->isEnabled(), "enabled");
        QTEST(harness.settings.Stored("AccessControl/EnableCal").toString(), "writtenBack");
        // Read once: a later change of the store does not reach the open window.
        harness.settings.store->WriteProfileInt("AccessControl", "EnableCal", stored.toInt() == 0 ? 1 : 0);
        // By now the store holds the opposite setting: 1 for the rows "missing" and "0", and 0 for
        // the rest. A button that followed the store on showing would change state here.
        dialog.ShowWindow();
        QTEST(dialog.m_calibrateButton->isEnabled(), "enabled");
    }

    void okAndCancelEndTheModalRun_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(QDialog::Accepted);
        QTest::newRow("Esc") << int(Qt::Key_Escape) << int(QDialog::Rejected);
    }
    void okAndCancelEndTheModalRun() {
        QFETCH(int, key);
        DialogHarness<CmainselectDlg> harness;
        CmainselectDlg& dialog = harness.MakeUncreated(NoDrives());
        // DoModal does not return until the dialog ends, so the key press is queued beforehand and
        // runs from the modal event loop once that has started.
        QTimer::singleShot(0, [&] {
            dialog.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            // The key goes to the widget that has the focus, as real typing would, so Enter and
            // Esc take the same route through the dialog as for a user. The wait above matters
            // because there may be no focus widget until the window is active.
            QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
        });
        QTEST(dialog.DoModal(), "result");
        QVERIFY(!dialog.isVisible());
    }

    void aToolOpenedTwiceIsOneWindow() {
        DialogHarness<CmainselectDlg> harness;
        // Without this the Calibrate button would be disabled, and click() on a disabled button
        // does nothing.
        harness.settings.store->WriteProfileInt("AccessControl", "EnableCal", 1);
        CmainselectDlg& dialog = harness.dialog();
        dialog.ShowWindow();
        // The tool does not exist until its button is first pressed.
        QVERIFY(dialog.m_calibrateDlg == nullptr);
        FindControl<QPushButton>(&dialog, CmainselectDlg::kCalibrate)->click();
        CcalibrateDlg* first = dialog.m_calibrateDlg;
        QVERIFY(first != nullptr);
        QVERIFY(first->isVisible());
        QCOMPARE(first->parentWidget(), &dialog); // owned: it closes with the main window
        FindControl<QPushButton>(&dialog, CmainselectDlg::kCalibrate)->click();
        QCOMPARE(dialog.m_calibrateDlg, first);
        // Comparing the pointers alone would miss a second window that was made but not stored in
        // the member, so the children are counted too.
        QCOMPARE(dialog.findChildren<CcalibrateDlg*>().size(), 1);
        QVERIFY(dialog.isVisible()); // the main window stays usable beside its tools
        QVERIFY(harness.prompts.messages.empty());
    }

    void hidingAToolKeepsItsContents_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Esc") << "esc";
        QTest::newRow("close box") << "close";
        QTest::newRow("Done") << "done";
    }
    void hidingAToolKeepsItsContents() {
        QFETCH(QString, how);
        DialogHarness<CmainselectDlg> harness;
        harness.settings.store->WriteProfileInt("AccessControl", "EnableCal", 1);
        CmainselectDlg& dialog = harness.dialog();
        FindControl<QPushButton>(&dialog, CmainselectDlg::kCalibrate)->click();
        CcalibrateDlg* tool = dialog.m_calibrateDlg;
        FindControl<QLineEdit>(tool, CcalibrateDlg::kVoltage)->setText("1234");
        FindControl<QCheckBox>(tool, CcalibrateDlg::kAcCalibration)->click();
        // The three ways of leaving the tool must all hide it without destroying it, since the
        // same pointer is used again below.
        if (how == "esc")
            QTest::keyClick(tool, Qt::Key_Escape);
        else if (how == "close")
            tool->close();
        else
            FindControl<QPushButton>(tool, CcalibrateDlg::kDone)->click();
        QVERIFY(!tool->isVisible());

        FindControl<QPushButton>(&dialog, CmainselectDlg::kCalibrate)->click();
        QCOMPARE(dialog.m_calibrateDlg, tool);
        QVERIFY(tool->isVisible());
        // Not initialised again: what the user left is still there.
        QCOMPARE(FindControl<QLineEdit>(tool, CcalibrateDlg::kVoltage)->text(), QString("1234"));
        QVERIFY(FindControl<QCheckBox>(tool, CcalibrateDlg::kAcCalibration)->isChecked());
        // Typed text stays in the control until Done takes it into the member. So m_voltage is
        // 1234 after Done, but keeps its earlier 4000 after Esc or the close box, although the
        // edit field shows 1234 in all three cases.
        QCOMPARE(tool->m_voltage, how == "done" ? 1234 : 4000);
    }

    void theExtractionToolInitialisesOnce() {
        DialogHarness<CmainselectDlg> harness;
        CmainselectDlg& dialog = harness.dialog();
        FindControl<QPushButton>(&dialog, CmainselectDlg::kFileExtraction)->click();
        CfileExtraction* tool = dialog.m_extractionDlg;
        QVERIFY(tool != nullptr && tool->isVisible());
        // Opening the tool for the first time has written the default of this option to the store.
        QCOMPARE(harness.settings.Stored("Options/DeleteSource").toString(), QString("0"));
        FindControl<QCheckBox>(tool, CfileExtraction::kDeleteSourceBox)->click();
        QTest::keyClick(tool, Qt::Key_Escape);
        QVERIFY(!tool->isVisible());
        // The store changes behind its back; the window keeps what the user left.
        harness.settings.store->WriteProfileInt("Options", "OpenDestination", 1);
        FindControl<QPushButton>(&dialog, CmainselectDlg::kFileExtraction)->click();
        QCOMPARE(dialog.m_extractionDlg, tool);
        QCOMPARE(dialog.findChildren<CfileExtraction*>().size(), 1);
        QVERIFY(FindControl<QCheckBox>(tool, CfileExtraction::kDeleteSourceBox)->isChecked());
        // The store says 1 for this option by now, so a box that was filled again on the second
        // opening would be ticked.
        QVERIFY(!FindControl<QCheckBox>(tool, CfileExtraction::kOpenDestinationBox)->isChecked());
        // Ticking the box and leaving with Esc has not touched the store; the tick lives in the
        // window alone.
        QCOMPARE(harness.settings.Stored("Options/DeleteSource").toString(), QString("0"));
    }

    void allToolsOpenAtOnceAndGoWithTheMainWindow() {
        DialogHarness<CmainselectDlg> harness;
        harness.settings.store->WriteProfileInt("AccessControl", "EnableCal", 1);
        // The test makes this dialog itself, on the heap, because it deletes the dialog half-way
        // and then looks at what is left.
        auto* dialog = new CmainselectDlg(harness.Context(NoDrives()));
        dialog->Create();
        dialog->ShowWindow();
        FindControl<QPushButton>(dialog, CmainselectDlg::kCalibrate)->click();
        FindControl<QPushButton>(dialog, CmainselectDlg::kFileExtraction)->click();
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->m_extractionDlg->isVisible());
        QVERIFY(dialog->m_calibrateDlg->isVisible());

        QStringList deleted;
        connect(dialog->m_extractionDlg, &QObject::destroyed, [&] { deleted << "extraction"; });
        connect(dialog->m_calibrateDlg, &QObject::destroyed, [&] { deleted << "calibration"; });
        delete dialog;
        // The extraction tool goes first although the calibration tool was opened first, so the
        // order of destruction is not the order of opening.
        QCOMPARE(deleted, (QStringList{"extraction", "calibration"}));
        for (QWidget* window : QApplication::topLevelWidgets())
            QVERIFY2(!window->isVisible(), qPrintable(window->windowTitle()));
    }

    void exitDuringARunHidesEveryWindowBeforeWaitingForTheWorker() {
        DialogHarness<CmainselectDlg> harness;
        QTemporaryDir drive;
        QTemporaryDir destination;
        QVERIFY(fixture::WriteFile(drive.filePath("S0000001/DRVX0001.rkm"), fixture::DataFile(1, 1)));
        // This answers the prompt for a destination. The file name in it is a placeholder: the
        // converted file is looked for in the folder.
        harness.prompts.answers.push_back(destination.filePath("save here.txt"));
        const AppContext context = harness.Context(LoggerAt(drive.path()));
        auto* dialog = new CmainselectDlg(context);
        dialog->Create();
        dialog->ShowWindow();
        // The extraction tool's worker holds its file until the test lets it go.
        ManualResetEvent entered(false);
        ManualResetEvent release(false);
        // The converter given here runs on the worker's thread. It reports that it has started,
        // then blocks before doing the real conversion, so the test decides how long the run
        // lasts. The 20-second limit keeps a failed test from blocking for good.
        std::shared_ptr<ExtractionWorker> worker = ExtractionWorker::Create(
            [&](const std::string& source, const std::string& folder, int convert, NameStampZone zone) {
                entered.Set();
                release.Wait(std::chrono::seconds(20));
                return ConvertDataFile(source, folder, convert, zone);
            },
            [](const std::string&) { return true; }, std::chrono::milliseconds(1));
        // The tool is put into the member before its button is pressed, so the press shows this
        // one and the test keeps a handle on its worker. Both windows share one context.
        dialog->m_extractionDlg = new CfileExtraction(context, dialog, worker);
        dialog->m_extractionDlg->Create();
        FindControl<QPushButton>(dialog, CmainselectDlg::kFileExtraction)->click();
        CfileExtraction* tool = dialog->m_extractionDlg;
        QVERIFY(tool->isVisible());
        FindControl<QPushButton>(tool, CfileExtraction::kExtractOnly)->click();
        // Exit must come while a file is in progress, so the test goes on only after the converter
        // has been entered.
        QVERIFY(entered.Wait(std::chrono::seconds(20)));
        QVERIFY(tool->m_progressDlg != nullptr && tool->m_progressDlg->isVisible());

        // Seen from another thread once Exit has asked the worker to stop: the
        // main thread is then waiting and touches no window until the run ends.
        const QList<QWidget*> windows = QApplication::topLevelWidgets();
        QStringList visibleDuringWait;
        std::thread releaser([&] {
            // The poll gives up after about 20 seconds. The windows are looked at before release
            // is set, because the main thread can move on as soon as the worker finishes.
            for (int wait = 0; wait < 20000 && !worker->StopRequested(); ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (worker->StopRequested()) {
                for (QWidget* window : windows) {
                    if (window->isVisible())
                        visibleDuringWait << window->windowTitle();
                }
            }
            release.Set();
        });
        FindControl<QPushButton>(dialog, CmainselectDlg::kExit)->click(); // Exit Application
        delete dialog;
        // The other thread fills visibleDuringWait, so it has to be joined before the list is
        // read.
        releaser.join();
        QCOMPARE(visibleDuringWait, QStringList());
        QVERIFY(!worker->IsRunning());
        // A stop request does not abandon the file in hand: the held conversion finished and left
        // its one file in the destination.
        QCOMPARE(QDir(destination.path()).entryList(QDir::Files).size(), 1);
    }
};

// The macro supplies main with an application object for the widgets. The .moc file must be
// included after the class because a Q_OBJECT class defined in a .cpp file needs its generated
// code in the same file.
QTEST_MAIN(MainSelectTest)
#include "MainSelectTest.moc"
