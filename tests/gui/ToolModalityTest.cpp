// A tool's message boxes and file choosers block that tool only: while one is
// up, the main window opens another tool and that tool takes input.

#include "CcalibrateDlg.h"
#include "CfileExtraction.h"
#include "CkelsitDlg.h"
#include "CmainselectDlg.h"
#include "GuiTestSupport.h"
#include "Prompts.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

using namespace kelsit;
using namespace kelsit::gui;

namespace {

// What the test saw while a tool's box was up.
struct WhileUp {
    QString boxClass;
    Qt::WindowModality modality = Qt::NonModal;
    QWidget* boxParent = nullptr;
    QWidget* tool = nullptr; // the tool the box belongs to
    bool otherToolOpened = false;
    bool otherToolTookInput = false;
};

// A click as the window system delivers it, so a window that a modal box
// blocks does not get it (a click sent to the widget itself would).
void ClickThroughWindow(QWidget* control, QPoint at) {
    QWidget* window = control->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, control->mapTo(window, at));
}

} // namespace

class ToolModalityTest : public QObject {
    Q_OBJECT

  private:
    // Opens the main window with real boxes and choosers, opens the tool behind
    // toolButton, and presses its button pressButton (after prepare). While the
    // box or chooser that this brings up is open, clicks otherButton in the main
    // window and then the check box or edit of the tool it opens.
    WhileUp OpenAnotherToolWhileABoxIsUp(const QString& loggerRoot, int toolButton, int pressButton,
                                         int otherButton,
                                         const std::function<void(CmainselectDlg&)>& prepare) {
        TempSettings settings;
        settings.store->WriteProfileInt("AccessControl", "EnableCal", 1);
        DesktopPrompts prompts;
        AppContext context{settings.store.get(), &prompts, LoggerAt(loggerRoot)};
        CmainselectDlg dialog(context);
        dialog.Create();
        dialog.ShowWindow();
        if (!QTest::qWaitForWindowExposed(&dialog))
            return {};
        // Closed and opened again first: a tool shown anew still stands on its own.
        FindControl<QPushButton>(&dialog, toolButton)->click();
        ToolOf(dialog, toolButton)->hide();
        FindControl<QPushButton>(&dialog, toolButton)->click();
        prepare(dialog);

        WhileUp seen;
        QTimer::singleShot(0, [&] {
            QWidget* box = nullptr;
            QTRY_VERIFY((box = QApplication::activeModalWidget()) != nullptr);
            seen.boxClass = box->metaObject()->className();
            seen.modality = box->windowModality();
            seen.boxParent = box->parentWidget();
            seen.tool = ToolOf(dialog, toolButton);
            auto* button = FindControl<QPushButton>(&dialog, otherButton);
            ClickThroughWindow(button, button->rect().center());
            QWidget* other = otherButton == 1033 ? static_cast<QWidget*>(dialog.m_extractionDlg)
                                                 : static_cast<QWidget*>(dialog.m_calibrateDlg);
            seen.otherToolOpened = other != nullptr && other->isVisible();
            if (seen.otherToolOpened) {
                if (auto* check =
                        other->findChild<QCheckBox*>(ControlName(otherButton == 1033 ? 1043 : 1031))) {
                    const bool before = check->isChecked();
                    QVERIFY(QTest::qWaitForWindowExposed(other));
                    ClickThroughWindow(check, QPoint(4, check->height() / 2));
                    seen.otherToolTookInput = check->isChecked() != before;
                }
            }
            if (auto* dialogBox = qobject_cast<QDialog*>(box))
                dialogBox->reject();
        });
        FindControl<QPushButton>(ToolOf(dialog, toolButton), pressButton)->click();
        return seen;
    }

    static QWidget* ToolOf(CmainselectDlg& dialog, int toolButton) {
        if (toolButton == 1032)
            return dialog.m_scheduleDlg;
        if (toolButton == 1033)
            return dialog.m_extractionDlg;
        return dialog.m_calibrateDlg;
    }

  private slots:
    void aToolsBoxBlocksOnlyThatTool_data() {
        QTest::addColumn<int>("toolButton");
        QTest::addColumn<int>("pressButton");
        QTest::addColumn<int>("otherButton");
        QTest::addColumn<QString>("boxClass");
        // "Enter an integer." over the calibration tool.
        QTest::newRow("calibration's message box") << 1034 << 1028 << 1033 << "QMessageBox";
        // The schedule editor's Open File chooser.
        QTest::newRow("schedule editor's open chooser") << 1032 << 1000 << 1034 << "QFileDialog";
        // The extraction tool's destination chooser.
        QTest::newRow("extraction's save chooser") << 1033 << 1036 << 1034 << "QFileDialog";
    }
    void aToolsBoxBlocksOnlyThatTool() {
        QFETCH(int, toolButton);
        QFETCH(int, pressButton);
        QFETCH(int, otherButton);
        QFETCH(QString, boxClass);
        QTemporaryDir logger;
        QDir(logger.path()).mkpath("schedule");
        const WhileUp seen = OpenAnotherToolWhileABoxIsUp(
            logger.path(), toolButton, pressButton, otherButton, [&](CmainselectDlg& d) {
                if (toolButton == 1034)
                    FindControl<QLineEdit>(d.m_calibrateDlg, 1034)->setText("abc");
            });
        QCOMPARE(seen.boxClass, boxClass);
        QVERIFY(seen.otherToolOpened);
        QVERIFY(seen.otherToolTookInput);
        QCOMPARE(seen.modality, Qt::WindowModal);
        QCOMPARE(seen.boxParent, seen.tool);
    }
};

QTEST_MAIN(ToolModalityTest)
#include "ToolModalityTest.moc"
