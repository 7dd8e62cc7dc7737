// Renders every window offscreen into build/screenshots/, to look at.

#include "CfileProgressDlg.h"
#include "CmainselectDlg.h"
#include "GuiTestSupport.h"

#include <QProgressBar>
#include <QtTest>

using namespace kelsit;
using namespace kelsit::gui;

namespace {

void Save(QWidget& window, const QString& name) {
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
    void mainSelection() {
        TempSettings settings;
        ScriptedPrompts prompts;
        CmainselectDlg dialog(MakeContext(settings, prompts, NoDrives()));
        dialog.m_title = "Drovane TVX1/RKM1 Utilities v1.0.0.10";
        dialog.Create();
        Save(dialog, "main-selection");
    }

    void fileCopyProgress() {
        TempSettings settings;
        ScriptedPrompts prompts;
        CfileProgressDlg dialog(MakeContext(settings, prompts, NoDrives()));
        dialog.Create();
        dialog.m_progress->setValue(40);
        dialog.SetFileText("/media/field/RKM1/S0000123/DRVX0007.rkm");
        Save(dialog, "file-copy-progress");
    }
};

QTEST_MAIN(ScreenshotTest)
#include "ScreenshotTest.moc"
