// Renders every window offscreen into build/screenshots/, to look at.

#include "CcalibrateDlg.h"
#include "CfileExtraction.h"
#include "CfileProgressDlg.h"
#include "CkelsitDlg.h"
#include "CmainselectDlg.h"
#include "DebugConsole.h"
#include "GuiTestSupport.h"
#include "io/Console.h"

#include <QProgressBar>
#include <QtTest>

using namespace kelsit;
using namespace kelsit::gui;

namespace {

// Showing the window and running the event loop once lets pending layout and paint work finish
// before the grab. A failed check in here leaves only this helper: the test is marked failed, but
// the calling slot goes on.
void Save(QWidget& window, const QString& name) {
    // The result is not looked at: if the folder cannot be made, the save below fails and names
    // the path.
    QDir().mkpath(KELSIT_SCREENSHOT_DIR);
    window.show();
    QCoreApplication::processEvents();
    QString path = QString(KELSIT_SCREENSHOT_DIR) + "/" + name + ".png";
    QVERIFY2(window.grab().save(path), qPrintable(path));
}

} // namespace

class ScreenshotTest : public QObject {
    Q_OBJECT

  private slots:
    void scheduleEditor() {
        DialogHarness<CkelsitDlg> harness;
        CkelsitDlg& dialog = harness.dialog();
        // A fixed schedule, so the picture does not change with the day it is taken.
        dialog.m_startDate = dialog.m_startTime = 1718454600; // 2024-06-15 12:30:00
        dialog.m_endDate = dialog.m_endTime = 1718483400;     // 2024-06-15 20:30:00
        dialog.m_settings.stationSeriesNumber = 1234567;
        dialog.m_settings.chainageMeters = 1500;
        // As in MFC, false copies from the members to the controls, so the values above have to be
        // set before it.
        dialog.UpdateData(false);
        Save(dialog, "schedule-editor");
    }

    void mainSelection() {
        TempSettings settings;
        ScriptedPrompts prompts;
        // Locals are destroyed in reverse order, so the settings and prompts given to the context
        // outlive the dialog.
        CmainselectDlg dialog(MakeContext(settings, prompts, NoDrives()));
        dialog.m_title = "Drovane TVX1/RKM1 Utilities v1.0.0.10";
        dialog.Create();
        Save(dialog, "main-selection");
    }

    void fileExtraction() {
        DialogHarness<CfileExtraction> harness;
        harness.settings.store->WriteProfileInt("Options", "OpenDestination", 1);
        CfileExtraction& dialog = harness.dialog();
        Save(dialog, "file-extraction");
    }

    void fileCopyProgress() {
        DialogHarness<CfileProgressDlg> harness;
        CfileProgressDlg& dialog = harness.dialog();
        dialog.m_progress->setValue(40);
        dialog.SetFileText("/media/field/RKM1/S0000123/DRVX0007.rkm");
        Save(dialog, "file-copy-progress");
    }

    void debugConsole() {
        DebugConsole console;
        // Attached before the first print, so that the lines below can reach this window.
        console.Attach();
        ConsolePrint("Debug console enabled.\r\n");
        // Prints DRVX0001 to DRVX0003. The format adds one unpadded digit, so a count past 9 would
        // lengthen the name.
        for (int i = 1; i <= 3; ++i)
            ConsolePrintf("File: /media/field/RKM1/S0000123/DRVX000%d.rkm\r\n", i);
        ConsolePrint("No directories found!\r\n");
        QCoreApplication::processEvents();
        console.resize(640, 200);
        Save(console, "debug-console");
    }

    void calibration() {
        DialogHarness<CcalibrateDlg> harness;
        CcalibrateDlg& dialog = harness.dialog();
        Save(dialog, "calibration");
    }
};

QTEST_MAIN(ScreenshotTest)
#include "ScreenshotTest.moc"
