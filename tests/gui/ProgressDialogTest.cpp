// The copy progress window: its controls, the Stop flag and hiding.

#include "CfileProgressDlg.h"
#include "GuiTestSupport.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

using namespace kelsit;
using namespace kelsit::gui;

// The tests drive the window directly, with no copy running, so what they see is the window's own
// behaviour. They cover the fixed layout, the flag that Stop raises and the state that survives
// hiding.
class ProgressDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void windowAndControls() {
        DialogHarness<CfileProgressDlg> harness;
        CfileProgressDlg& dialog = harness.dialog();
        QVERIFY(dialog.IsCreated());
        DialogUnits units(dialog.font());
        QCOMPARE(dialog.windowTitle(), QString("File Copy Progress"));
        QVERIFY(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(dialog.windowFlags() & Qt::WindowMinimizeButtonHint));
        QCOMPARE(dialog.size(), units.Size(186, 63));
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());

        // The control is looked up by id and compared with the member, so both must be the same
        // bar. It runs from 0 to 100 and starts at 0.
        auto* bar = FindControl<QProgressBar>(&dialog, CfileProgressDlg::kProgress);
        QCOMPARE(bar, dialog.m_progress);
        QCOMPARE(bar->geometry(), units.Rect(7, 7, 172, 14));
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 100);
        QCOMPARE(bar->value(), 0);
        auto* file = FindControl<QLineEdit>(&dialog, CfileProgressDlg::kFile);
        QCOMPARE(file->geometry(), units.Rect(7, 26, 172, 12));
        QVERIFY(file->isReadOnly());
        // The mask drops the vertical alignment bits, so the comparison is about horizontal
        // centring alone.
        QCOMPARE(file->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        QVERIFY(file->text().isEmpty());
        auto* stop = FindControl<QPushButton>(&dialog, CfileProgressDlg::kStop);
        QCOMPARE(stop->text(), QString("Stop"));
        // The button is centred: 68 plus half of 50 is 93, half of the window's 186 units.
        QCOMPARE(stop->geometry(), units.Rect(68, 42, 50, 14));

        dialog.SetFileText("/media/RKM1/S0000001/DRVX0001.rkm");
        QCOMPARE(file->text(), QString("/media/RKM1/S0000001/DRVX0001.rkm"));
        // SetFileText changes the control and the member together, so the two must agree after a
        // single call.
        QCOMPARE(dialog.m_fileText, file->text());
    }

    void stopOnlyRaisesTheFlag() {
        DialogHarness<CfileProgressDlg> harness;
        CfileProgressDlg& dialog = harness.dialog();
        dialog.ShowWindow();
        QVERIFY(!dialog.m_stopRequested);
        auto* stop = FindControl<QPushButton>(&dialog, CfileProgressDlg::kStop);
        stop->click();
        QVERIFY(dialog.m_stopRequested);
        // A second press must leave the flag raised, not toggle it. The window stays open and the
        // button stays enabled, since pressing Stop does nothing to the window itself.
        stop->click();
        QVERIFY(dialog.m_stopRequested);
        QVERIFY(dialog.isVisible());
        QVERIFY(stop->isEnabled());
    }

    void escAndCloseBoxOnlyHide_data() {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Esc") << false;
        QTest::newRow("close box") << true;
    }
    void escAndCloseBoxOnlyHide() {
        QFETCH(bool, closeBox);
        DialogHarness<CfileProgressDlg> harness;
        CfileProgressDlg& dialog = harness.dialog();
        dialog.ShowWindow();
        dialog.SetFileText("/media/RKM1/S0000001/DRVX0002.rkm");
        if (closeBox)
            dialog.close();
        else
            QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        // Hiding the window is not a request to stop: neither Esc nor the close box raises the
        // flag.
        QVERIFY(!dialog.m_stopRequested);
        dialog.ShowWindow();
        // The text set before hiding is still there when the window is shown again.
        QCOMPARE(FindControl<QLineEdit>(&dialog, CfileProgressDlg::kFile)->text(),
                 QString("/media/RKM1/S0000001/DRVX0002.rkm"));
    }
};

QTEST_MAIN(ProgressDialogTest)
#include "ProgressDialogTest.moc"
