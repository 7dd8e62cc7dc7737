// The main selection window: layout, tab order, the calibration switch and the
// tool windows it opens.

#include "CmainselectDlg.h"
#include "GuiTestSupport.h"

#include <QPushButton>
#include <QtTest>

using namespace kelsit;
using namespace kelsit::gui;

namespace {

// The ids of the dialog's push buttons in focus-chain order, from the first.
QStringList TabOrder(QWidget* dialog) {
    QStringList ids;
    QWidget* first = FindControl<QPushButton>(dialog, 1);
    QWidget* widget = first;
    do {
        if (qobject_cast<QPushButton*>(widget) && widget->focusPolicy() & Qt::TabFocus)
            ids << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != first && widget != nullptr);
    return ids;
}

} // namespace

class MainSelectTest : public QObject {
    Q_OBJECT

  private slots:
    void layoutInDialogUnits() {
        TempSettings settings;
        ScriptedPrompts prompts;
        CmainselectDlg dialog(MakeContext(settings, prompts, NoDrives()));
        dialog.m_title = "Drovane TVX1/RKM1 Utilities v1.0.0.10";
        QVERIFY(dialog.Create());
        DialogUnits units(dialog.font());
        QCOMPARE(dialog.size(), units.Size(223, 82));
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QCOMPARE(dialog.windowTitle(), dialog.m_title);
        QVERIFY(!dialog.windowIcon().isNull());

        struct Expected {
            int id;
            const char* caption;
            QRect rect;
        };
        const Expected buttons[] = {
            {1, "Exit Application", units.Rect(7, 60, 209, 14)},
            {1032, "Schedule Editor", units.Rect(7, 7, 209, 14)},
            {1033, "File Extraction and Conversion", units.Rect(7, 24, 209, 14)},
            {1034, "Calibrate Analog Inputs", units.Rect(7, 41, 209, 14)},
        };
        for (const Expected& expected : buttons) {
            auto* button = FindControl<QPushButton>(&dialog, expected.id);
            QVERIFY2(button != nullptr, qPrintable(ControlName(expected.id)));
            QCOMPARE(button->text(), QString(expected.caption));
            QCOMPARE(button->geometry(), expected.rect);
        }
        QVERIFY(FindControl<QPushButton>(&dialog, 1)->isDefault());
        QCOMPARE(TabOrder(&dialog), (QStringList{"1", "1032", "1033", "1034"}));
        QCOMPARE(dialog.m_calibrateButton, FindControl<QPushButton>(&dialog, 1034));
    }

    void enableCalSwitchesTheCalibrateButton_data() {
        QTest::addColumn<QVariant>("stored"); // invalid: no value stored
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("writtenBack");
        QTest::newRow("missing") << QVariant() << false << "0";
        QTest::newRow("0") << QVariant(0) << false << "0";
        QTest::newRow("1") << QVariant(1) << true << "1";
        QTest::newRow("-5") << QVariant(-5) << true << "-5";
        QTest::newRow("7") << QVariant(7) << true << "7";
    }
    void enableCalSwitchesTheCalibrateButton() {
        QFETCH(QVariant, stored);
        TempSettings settings;
        if (stored.isValid())
            settings.store->WriteProfileInt("AccessControl", "EnableCal", stored.toInt());
        ScriptedPrompts prompts;
        CmainselectDlg dialog(MakeContext(settings, prompts, NoDrives()));
        dialog.Create();
        QTEST(dialog.m_calibrateButton->isEnabled(), "enabled");
        QTEST(settings.Stored("AccessControl/EnableCal").toString(), "writtenBack");
        // Read once: a later change of the store does not reach the open window.
        settings.store->WriteProfileInt("AccessControl", "EnableCal", stored.toInt() == 0 ? 1 : 0);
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
        TempSettings settings;
        ScriptedPrompts prompts;
        CmainselectDlg dialog(MakeContext(settings, prompts, NoDrives()));
        QTimer::singleShot(0, [&] {
            dialog.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
        });
        QTEST(dialog.DoModal(), "result");
        QVERIFY(!dialog.isVisible());
    }
};

QTEST_MAIN(MainSelectTest)
#include "MainSelectTest.moc"
