// The calibration dialog: its window, the request file's bytes for each
// choice, and every message.

#include "CcalibrateDlg.h"
#include "GuiTestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace kelsit;
using namespace kelsit::gui;

namespace {

const QString kSaved =
    "Calibration file saved successfully.  Unplug RKM1 USB connection to initiate calibration.";

// A logger drive with its state folder.
struct Drive {
    // The members are built before this body runs, so the temporary folder already exists here.
    // Just the state folder is made, not recal.bin, so a test can tell whether the dialog wrote
    // the file.
    Drive() { QDir(folder.path()).mkpath("state"); }
    QString RequestFile() const { return folder.filePath("state/recal.bin"); }
    QTemporaryDir folder;
};

QLineEdit* Voltage(CcalibrateDlg& dialog) {
    return FindControl<QLineEdit>(&dialog, CcalibrateDlg::kVoltage);
}

// click() runs the dialog's handler before it returns, so the tests check the message, the file
// and the window right after this call.
void Save(CcalibrateDlg& dialog) {
    FindControl<QPushButton>(&dialog, CcalibrateDlg::kSave)->click();
}

} // namespace

// Qt Test runs the private slots one after another. A slot whose name ends in _data fills a table
// first, and the slot of the same name without that ending then runs once for each row.
class CalibrationDialogTest : public QObject {
    Q_OBJECT

  private slots:
    // Positions and sizes are given in dialog units and turned into pixels with the dialog's own
    // font, so the expected numbers hold whatever font the test machine uses.
    void windowAndDefaults() {
        DialogHarness<CcalibrateDlg> harness;
        CcalibrateDlg& dialog = harness.dialog();
        QVERIFY(dialog.IsCreated());
        DialogUnits units(dialog.font());
        QCOMPARE(dialog.windowTitle(), QString("Drovane TVX1/RKM1 Calibration File Utility"));
        QCOMPARE(dialog.size(), units.Size(251, 138));
        // Equal minimum and maximum sizes mean the user can't resize the window.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QVERIFY(!(dialog.windowFlags() & Qt::WindowMinimizeButtonHint));

        QCOMPARE(Voltage(dialog)->geometry(), units.Rect(7, 7, 41, 14));
        QCOMPARE(Voltage(dialog)->text(), QString("4000"));
        auto* ac = FindControl<QCheckBox>(&dialog, CcalibrateDlg::kAcCalibration);
        QCOMPARE(ac->text(), QString("Perform AC Calibration"));
        QVERIFY(Placed(ac, units.Rect(140, 121, 89, 10)));
        QVERIFY(!ac->isChecked());
        auto* done = FindControl<QPushButton>(&dialog, CcalibrateDlg::kDone);
        QCOMPARE(done->text(), QString("Done"));
        QCOMPARE(done->geometry(), units.Rect(172, 25, 72, 14));
        QVERIFY(done->isDefault());
        auto* save = FindControl<QPushButton>(&dialog, CcalibrateDlg::kSave);
        QCOMPARE(save->text(), QString("Save Calibration File"));
        QCOMPARE(save->geometry(), units.Rect(172, 7, 72, 14));
        auto labels = dialog.findChildren<QLabel*>();
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels[0]->text(), QString("External Calibration Voltage(mV)"));
        QVERIFY(Placed(labels[0], units.Rect(51, 10, 104, 8)));

        const char* captions[] = {
            "6V Range AC Calibration",   "6V Range DC Calibration",   "20V Range AC Calibration",
            "20V Range DC Calibration",  "60V Range AC Calibration",  "60V Range DC Calibration",
            "150V Range AC Calibration", "150V Range DC Calibration", "All Ranges (Internal DC Cal Source)"};
        for (int i = 0; i < 9; ++i) {
            // The radio buttons have consecutive control numbers starting at kRange6VAc, so i
            // serves both as the caption's index and as the offset of the control. The "type"
            // column of the request file table counts the same way, from 0 to 8.
            auto* radio = FindControl<QRadioButton>(&dialog, CcalibrateDlg::kRange6VAc + i);
            QVERIFY(radio != nullptr);
            QCOMPARE(radio->text(), QString(captions[i]));
            QCOMPARE(radio->isChecked(), i == 0);
            // The radio buttons stay out of the Tab order, which is why the list of tab stops
            // below has no entry for them.
            QVERIFY(!(radio->focusPolicy() & Qt::TabFocus));
        }
        QVERIFY(Placed(FindControl<QRadioButton>(&dialog, CcalibrateDlg::kAllRanges),
                       units.Rect(7, 121, 129, 10)));
        // Its text may not run into the check box beside it.
        QVERIFY(FindControl<QRadioButton>(&dialog, CcalibrateDlg::kAllRanges)->geometry().right() <
                ac->geometry().left());

        // Tab stops in template order.
        QStringList order;
        QWidget* widget = Voltage(dialog);
        // Qt's focus chain is a ring, so the walk starts at the voltage field and ends when it
        // comes back there. The test stands at the bottom of the loop because the starting widget
        // is also the end mark.
        do {
            if (widget->focusPolicy() & Qt::TabFocus)
                order << widget->objectName();
            widget = widget->nextInFocusChain();
        } while (widget != Voltage(dialog));
        // Object names are the control numbers as text. The walk starts at the voltage field, so
        // its 1034 comes first; 1 is Done and 1028 is Save, so Done is reached before Save.
        QCOMPARE(order, (QStringList{"1034", "1031", "1", "1028"}));
    }

    // A request is five bytes: a type byte, then the voltage as a 32-bit number with its lowest
    // byte first. 4000 is 0x0FA0 and so becomes A0 0F 00 00. For a single range the type byte has
    // 1 (AC) or 2 (DC) in its upper half and 0 to 3 for 6, 20, 60 or 150 V in its lower half, so
    // 60V DC gives 0x22.
    void theRequestFileBytes_data() {
        QTest::addColumn<int>("type"); // index of the radio button, -1 for none
        QTest::addColumn<bool>("ac");
        QTest::addColumn<QString>("voltage");
        QTest::addColumn<QByteArray>("bytes");
        // The length 5 is passed because the bytes contain zeros; without it QByteArray would end
        // the data at the first one.
        QTest::newRow("defaults") << 0 << false << "4000" << QByteArray("\x10\xA0\x0F\x00\x00", 5);
        QTest::newRow("6V DC") << 1 << false << "4000" << QByteArray("\x20\xA0\x0F\x00\x00", 5);
        QTest::newRow("20V AC") << 2 << false << "4000" << QByteArray("\x11\xA0\x0F\x00\x00", 5);
        QTest::newRow("20V DC") << 3 << false << "4000" << QByteArray("\x21\xA0\x0F\x00\x00", 5);
        QTest::newRow("60V AC") << 4 << true << "4000" << QByteArray("\x12\xA0\x0F\x00\x00", 5);
        QTest::newRow("60V DC") << 5 << true << "4000" << QByteArray("\x22\xA0\x0F\x00\x00", 5);
        QTest::newRow("150V AC") << 6 << false << "4000" << QByteArray("\x13\xA0\x0F\x00\x00", 5);
        // The check box changes the type byte just for all ranges, from 0x01 to 0x02. With a
        // single range chosen, as here, the byte stays the same.
        QTest::newRow("150V DC, AC box ignored")
            << 7 << true << "4000" << QByteArray("\x23\xA0\x0F\x00\x00", 5);
        QTest::newRow("all ranges") << 8 << false << "4000" << QByteArray("\x01\xA0\x0F\x00\x00", 5);
        QTest::newRow("all ranges with AC") << 8 << true << "4000" << QByteArray("\x02\xA0\x0F\x00\x00", 5);
        // With no radio button checked the file is still written, with a type byte of 0 even
        // though the AC box is ticked.
        QTest::newRow("none checked") << -1 << true << "4000" << QByteArray("\x00\xA0\x0F\x00\x00", 5);
        QTest::newRow("0 mV") << 0 << false << "0" << QByteArray("\x10\x00\x00\x00\x00", 5);
        // The highest voltage accepted: 250000 is 0x0003D090, stored as 90 D0 03 00.
        QTest::newRow("250000 mV") << 0 << false << "250000" << QByteArray("\x10\x90\xD0\x03\x00", 5);
        // Reading stops at the first character that is not a digit, so "12abc" counts as 12, which
        // is 0x0C.
        QTest::newRow("12abc") << 0 << false << "12abc" << QByteArray("\x10\x0C\x00\x00\x00", 5);
        QTest::newRow("blanks and sign") << 0 << false << "  +77" << QByteArray("\x10\x4D\x00\x00\x00", 5);
    }
    void theRequestFileBytes() {
        QFETCH(int, type);
        QFETCH(bool, ac);
        QFETCH(QString, voltage);
        DialogHarness<CcalibrateDlg> harness;
        Drive drive;
        // Whatever was there before is replaced whole.
        QFile old(drive.RequestFile());
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The old file is longer than the five bytes of a request, so a save that failed to cut it
        // off would leave a tail of x and fail the comparison below.
        old.write(QByteArray(100, 'x'));
        old.close();

        CcalibrateDlg& dialog = harness.Make(LoggerAt(drive.folder.path()));
        dialog.ShowWindow();
        // A click can't uncheck a radio button of a group, so this case sets the member directly
        // and has UpdateData(false) carry it to the controls.
        if (type < 0) {
            dialog.m_calibrationType = -1;
            dialog.UpdateData(false);
        } else {
            FindControl<QRadioButton>(&dialog, CcalibrateDlg::kRange6VAc + type)->click();
        }
        if (ac)
            FindControl<QCheckBox>(&dialog, CcalibrateDlg::kAcCalibration)->click();
        Voltage(dialog)->setText(voltage);
        Save(dialog);

        // QTEST compares with the "bytes" column of the current row, which is why that column is
        // not fetched above.
        QTEST(FileBytes(drive.RequestFile()), "bytes");
        QVERIFY(ShowedOneMessage(harness.prompts, kSaved, QString("Status"), MessageIcon::None));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.m_calibrationType, type);

        // Shown again, it holds the values of the save.
        dialog.ShowWindow();
        // The field keeps the text as typed, not the number read from it: "12abc" comes back whole
        // although 12 was written to the file.
        QCOMPARE(Voltage(dialog)->text(), voltage);
        QCOMPARE(FindControl<QCheckBox>(&dialog, CcalibrateDlg::kAcCalibration)->isChecked(), ac);
    }

    // Text with no number at its start gets one message and a number outside the range gets the
    // other. -1 and 250001 lie one step beyond the limits, which the request file table shows to
    // be accepted. A number too large for 32 bits must count as out of range, not as unreadable.
    void invalidVoltages_data() {
        QTest::addColumn<QString>("voltage");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << ""
                               << "Enter an integer.";
        QTest::newRow("letters") << "abc"
                                 << "Enter an integer.";
        QTest::newRow("sign only") << "-"
                                   << "Enter an integer.";
        QTest::newRow("-1") << "-1"
                            << "Enter an integer between 0 and 250000.";
        QTest::newRow("250001") << "250001"
                                << "Enter an integer between 0 and 250000.";
        QTest::newRow("beyond 32 bits") << "99999999999"
                                        << "Enter an integer between 0 and 250000.";
    }
    void invalidVoltages() {
        QFETCH(QString, voltage);
        QFETCH(QString, message);
        DialogHarness<CcalibrateDlg> harness;
        Drive drive;
        CcalibrateDlg& dialog = harness.Make(LoggerAt(drive.folder.path()));
        dialog.ShowWindow();
        dialog.activateWindow();
        // QApplication::focusWidget() returns null unless a window of the program is active, so
        // the focus check below needs this wait.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // The focus starts away from the voltage field, and click() does not move it. Finding it
        // in the field afterwards shows that the dialog put it there.
        FindControl<QPushButton>(&dialog, CcalibrateDlg::kSave)->setFocus();
        Voltage(dialog)->setText(voltage);

        for (int button : {1028, 1}) { // Save, then Done
            // The message of the first button is dropped, so that the second pass finds one
            // message again and not two.
            harness.prompts.messages.clear();
            FindControl<QPushButton>(&dialog, button)->click();
            QVERIFY(ShowedOneMessage(harness.prompts, message, ApplicationName(), MessageIcon::Warning));
            QCOMPARE(QApplication::focusWidget(), Voltage(dialog));
            // The whole bad entry is selected, so the user can type over it. In the "empty" row
            // both sides are empty.
            QCOMPARE(Voltage(dialog)->selectedText(), voltage);
            QVERIFY(dialog.isVisible());
            QVERIFY(!QFile::exists(drive.RequestFile()));
        }
        // The close box hides it all the same.
        dialog.close();
        QVERIFY(!dialog.isVisible());
    }

    // The message tells which step failed: finding the logger, opening the request file, or
    // writing to it. A state folder that is a link is refused in the same way as a missing one.
    void fileFailures_data() {
        QTest::addColumn<QString>("drive"); // none, no state folder, a link in the way, full disk
        QTest::addColumn<QString>("message");
        QTest::newRow("no logger") << "none"
                                   << "Could not find RKM1 attached to system!";
        QTest::newRow("no state folder") << "nostate"
                                         << "Error saving file!";
        QTest::newRow("state folder is a link") << "linkedstate"
                                                << "Error saving file!";
        QTest::newRow("write fails") << "full"
                                     << "Error saving data to file!";
    }
    void fileFailures() {
        QFETCH(QString, drive);
        QFETCH(QString, message);
        DialogHarness<CcalibrateDlg> harness;
        QTemporaryDir folder, outside;
        std::shared_ptr<const DriveTable> drives = LoggerAt(folder.path());
        if (drive == "none")
            drives = NoDrives();
        if (drive == "linkedstate")
            QVERIFY(QFile::link(outside.path(), folder.filePath("state")));
        // The limit sits in an optional so that it starts after the folder is made and ends before
        // the checks. Two bytes leave room for the type byte and one of the voltage's four bytes.
        std::optional<ScopedFileSizeLimit> fullDisk;
        if (drive == "full") {
            QDir(folder.path()).mkpath("state");
            fullDisk.emplace(2); // the voltage's write stops part-way
        }
        CcalibrateDlg& dialog = harness.Make(drives);
        dialog.ShowWindow();
        Save(dialog);
        fullDisk.reset();
        QVERIFY(ShowedOneMessage(harness.prompts, message, QString("Error"), MessageIcon::Warning));
        QVERIFY(dialog.isVisible());
        // The link points to this folder, so a file here would mean that the dialog had followed
        // the link off the drive.
        QCOMPARE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        // The dialog may not create a missing state folder by itself, so the drive must still be
        // empty.
        if (drive == "nostate")
            QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }
};

// The test class is declared in this source file, so the moc output for its Q_OBJECT has to be
// included here as well.
QTEST_MAIN(CalibrationDialogTest)
#include "CalibrationDialogTest.moc"
