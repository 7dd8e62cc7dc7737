// "Exit Application" while a tool waits in a chooser or message box: the box
// and every tool window go with the main window, the tool starts nothing, and
// the main window's run ends.

#include "CcalibrateDlg.h"
#include "CfileExtraction.h"
#include "CmainselectDlg.h"
#include "DataFileFixture.h"
#include "GuiTestSupport.h"
#include "Prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

using namespace kelsit;
using namespace kelsit::gui;

namespace {

// A click as the window system delivers it, so a window that a modal box
// blocks does not get it.
void ClickThroughWindow(QWidget* control) {
    QWidget* window = control->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                      control->mapTo(window, control->rect().center()));
}

} // namespace

class ExitTest : public QObject {
    Q_OBJECT

  private slots:
    void exitClosesEveryToolsBoxAndStartsNothing_data() {
        QTest::addColumn<int>("toolButton");
        QTest::addColumn<int>("pressButton");
        QTest::addColumn<bool>("loggerAttached");
        QTest::addColumn<QString>("boxClass");
        QTest::newRow("extraction's destination chooser") << 1033 << 1036 << true << "QFileDialog";
        QTest::newRow("extraction's no-logger box") << 1033 << 1037 << false << "QMessageBox";
        // "Enter an integer." over the calibration tool.
        QTest::newRow("calibration's message box") << 1034 << 1028 << true << "QMessageBox";
    }
    void exitClosesEveryToolsBoxAndStartsNothing() {
        QFETCH(int, toolButton);
        QFETCH(int, pressButton);
        QFETCH(bool, loggerAttached);
        QFETCH(QString, boxClass);
        TempSettings settings;
        settings.store->WriteProfileInt("AccessControl", "EnableCal", 1);
        QTemporaryDir logger, destination;
        QVERIFY(fixture::WriteFile(logger.filePath("S0000001/DRVX0001.rkm"), fixture::DataFile(7, 1500)));
        DesktopPrompts prompts;
        AppContext context{settings.store.get(), &prompts,
                           loggerAttached ? LoggerAt(logger.path()) : NoDrives()};
        CmainselectDlg dialog(context);

        QString seenBox;
        bool boxLeftOnScreen = true, toolLeftOnScreen = true;
        QTimer::singleShot(0, [&] {
            FindControl<QPushButton>(&dialog, 1033)->click(); // a second tool open beside it
            FindControl<QPushButton>(&dialog, toolButton)->click();
            QWidget* tool = toolButton == 1033 ? static_cast<QWidget*>(dialog.m_extractionDlg)
                                               : static_cast<QWidget*>(dialog.m_calibrateDlg);
            if (toolButton == 1034)
                FindControl<QLineEdit>(tool, CcalibrateDlg::kVoltage)->setText("abc");
            QTimer::singleShot(0, [&, tool] {
                QWidget* box = nullptr;
                QTRY_VERIFY((box = QApplication::activeModalWidget()) != nullptr);
                seenBox = box->metaObject()->className();
                QVERIFY(QTest::qWaitForWindowExposed(&dialog));
                ClickThroughWindow(FindControl<QPushButton>(&dialog, CmainselectDlg::kExit));
                boxLeftOnScreen = box->isVisible();
                toolLeftOnScreen = tool->isVisible() || dialog.m_extractionDlg->isVisible();
                // What a user could still do with a box left on screen.
                if (auto* chooser = qobject_cast<QFileDialog*>(box); chooser && chooser->isVisible()) {
                    chooser->selectFile(destination.filePath("save here.txt"));
                    QMetaObject::invokeMethod(chooser, "accept");
                } else if (auto* message = qobject_cast<QDialog*>(box); message && message->isVisible()) {
                    message->accept();
                }
            });
            FindControl<QPushButton>(tool, pressButton)->click();
        });
        dialog.DoModal();

        QCOMPARE(seenBox, boxClass);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!boxLeftOnScreen);
        QVERIFY(!toolLeftOnScreen);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY(!dialog.m_extractionDlg->m_worker->IsRunning());
        QVERIFY(!dialog.m_extractionDlg->m_worker->HasFinished()); // never started
        QCOMPARE(QDir(destination.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
        QVERIFY(QFile::exists(logger.filePath("S0000001/DRVX0001.rkm")));
    }
};

QTEST_MAIN(ExitTest)
#include "ExitTest.moc"
