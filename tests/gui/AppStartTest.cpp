// Start-up: the settings it reads and writes back, the debug console, the
// versioned title, and the ways the main window ends the utility.

#include "CfileExtraction.h"
#include "CkelsitApp.h"
#include "CmainselectDlg.h"
#include "DebugConsole.h"
#include "GuiTestSupport.h"

#include <QPushButton>
#include <QtTest>

#include <csignal>
#include <functional>

using namespace kelsit;
using namespace kelsit::gui;

namespace {

// Runs InitInstance; look is called with the main window while it runs, and
// must end it.
bool RunApp(CkelsitApp& app, const std::function<void(CmainselectDlg&)>& look) {
    // The zero timer is queued before InitInstance and fires once an event loop runs inside it, by
    // which time the main window must exist. Calling look directly would come too early, and after
    // InitInstance returns the window is gone.
    QTimer::singleShot(0, [&] {
        // QVERIFY returns from this lambda only, so after a failure here look is not called.
        QVERIFY(app.m_pMainWnd != nullptr);
        look(*app.m_pMainWnd);
    });
    return app.InitInstance();
}

// The file is closed, and so flushed, when it goes out of scope, before an app reads it. It is
// opened without text translation, so a CR LF in a test row reaches the disk unchanged.
void WriteRecord(const QString& path, const QByteArray& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

// Qt Test runs each slot once, or once per row where a slot of the same name with _data adds rows.
// Tests that start the app declare TempSettings ahead of it, so the store is in place before the
// app exists and outlives it.
class AppStartTest : public QObject {
    Q_OBJECT

  private slots:
    void firstRunWithAnEmptyStore() {
        TempSettings settings;
        ScriptedPrompts prompts;
        CkelsitApp app(NoDrives());
        app.m_prompts = &prompts;
        QString title;
        // Starts as the opposite of the expected value, as visible does, so the test fails if the
        // lambda never runs.
        bool calibrateEnabled = true;
        bool visible = false;
        bool result = RunApp(app, [&](CmainselectDlg& dialog) {
            title = dialog.windowTitle();
            visible = dialog.isVisible();
            calibrateEnabled = FindControl<QPushButton>(&dialog, CmainselectDlg::kCalibrate)->isEnabled();
            dialog.reject();
        });
        QCOMPARE(result, false);
        QVERIFY(visible);
        QCOMPARE(title, QString("Drovane TVX1/RKM1 Utilities v1.0.0.10"));
        QVERIFY(!calibrateEnabled);
        QVERIFY(app.Console() == nullptr);
        // The store began empty, so these values were written by the start-up itself: each missing
        // switch is stored as 0.
        QCOMPARE(settings.Stored("AccessControl/EnableDebugConsole").toString(), QString("0"));
        QCOMPARE(settings.Stored("AccessControl/EnableCal").toString(), QString("0"));
        // A second reader on the same file shows that start-up added no group besides this one.
        QSettings file(settings.FileName(), QSettings::IniFormat);
        QCOMPARE(file.childGroups(), QStringList{"AccessControl"});
        QVERIFY(prompts.messages.empty());
    }

    void debugConsoleOpensForAnyNonZeroValue() {
        TempSettings settings;
        // 7 rather than 1 shows that the switch is tested against zero, and the last check that it
        // is written back as 7, not reduced to 1.
        settings.store->WriteProfileInt("AccessControl", "EnableDebugConsole", 7);
        CkelsitApp app(NoDrives());
        bool consoleVisible = false;
        RunApp(app, [&](CmainselectDlg& dialog) {
            consoleVisible = app.Console() != nullptr && app.Console()->isVisible();
            dialog.reject();
        });
        QVERIFY(consoleVisible);
        QCOMPARE(app.Console()->windowTitle(), QString("Debug Console"));
        QCOMPARE(app.Console()->Text(), QString("Debug console enabled."));
        QCOMPARE(settings.Stored("AccessControl/EnableDebugConsole").toString(), QString("7"));
    }

    void theMainWindowEndsTheUtility_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Exit Application") << "exit";
        QTest::newRow("Enter right after start") << "enter";
        QTest::newRow("Esc") << "esc";
        QTest::newRow("close box") << "close";
    }
    void theMainWindowEndsTheUtility() {
        QFETCH(QString, how);
        TempSettings settings;
        CkelsitApp app(NoDrives());
        QString focus;
        bool result = RunApp(app, [&](CmainselectDlg& dialog) {
            // Keyboard focus exists only in an active window, so without this wait focusWidget()
            // could be null and the Enter row would have no target.
            dialog.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            // Keeps the name, not the widget, because the check comes after the window has ended.
            focus = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            if (how == "exit")
                FindControl<QPushButton>(&dialog, CmainselectDlg::kExit)->click();
            else if (how == "enter")
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            else if (how == "esc")
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                dialog.close();
        });
        // InitInstance returns false after a normal end too; the exit status tells the ends apart,
        // 0 here and 128 + the signal in the signal test.
        QCOMPARE(result, false);
        QCOMPARE(focus, QString("1"));
        QVERIFY(app.m_pMainWnd == nullptr);
        QCOMPARE(app.ExitStatus(), 0);
    }

    // A logout, a shutdown or Ctrl-C in the terminal that started it ends the
    // utility as Exit does (the extraction dialog's test shows a run cut
    // short), with 128 + the signal; after it the signals act as before (here
    // as Qt Test makes them act).
    void aSignalEndsTheUtilityWithItsStatus_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void aSignalEndsTheUtilityWithItsStatus() {
        QFETCH(int, signal);
        TempSettings settings;
        CkelsitApp app(NoDrives());
        // Taken before InitInstance, so it holds the action that must be back in place once the
        // run ends.
        struct sigaction before = {};
        ::sigaction(signal, nullptr, &before);
        bool toolOpen = false;
        const bool result = RunApp(app, [&](CmainselectDlg& dialog) {
            // Opens a tool window first, so the signal has to end the utility with a second window
            // showing. Nothing in this lambda closes the main window; only the signal does.
            FindControl<QPushButton>(&dialog, CmainselectDlg::kFileExtraction)->click();
            toolOpen = dialog.m_extractionDlg != nullptr && dialog.m_extractionDlg->isVisible();
            ::raise(signal);
        });
        QCOMPARE(result, false);
        QVERIFY(toolOpen);
        QVERIFY(app.m_pMainWnd == nullptr);
        // For example 143 for SIGTERM (15), 129 for SIGHUP (1) and 130 for SIGINT (2).
        QCOMPARE(app.ExitStatus(), 128 + signal);
        struct sigaction now = {};
        ::sigaction(signal, nullptr, &now);
        QVERIFY(now.sa_handler == before.sa_handler);
    }

    void versionRecord_data() {
        QTest::addColumn<QByteArray>("record"); // empty: no record at all
        QTest::addColumn<QString>("title");
        QTest::newRow("missing record") << QByteArray() << "Drovane TVX1/RKM1 Utilities v(Fix Me)";
        QTest::newRow("no ProductVersion")
            << QByteArray("LegalCopyright=(C) someone\n") << "Drovane TVX1/RKM1 Utilities v(Fix Me)";
        QTest::newRow("empty ProductVersion")
            << QByteArray("ProductVersion=\n") << "Drovane TVX1/RKM1 Utilities v(Fix Me)";
        QTest::newRow("other version")
            << QByteArray("ProductVersion=2.3.4.5\r\n") << "Drovane TVX1/RKM1 Utilities v2.3.4.5";
        QByteArray longVersion(300, 'x');
        // Repeating digits make a shifted or wrongly cut text visible: the 254 characters kept end
        // at index 253, a 3.
        for (int i = 0; i < 300; ++i)
            longVersion[i] = static_cast<char>('0' + i % 10);
        QTest::newRow("300 characters")
            << ("ProductVersion=" + longVersion + "\n")
            << "Drovane TVX1/RKM1 Utilities v" + QString::fromLatin1(longVersion.left(254));
    }
    void versionRecord() {
        QFETCH(QByteArray, record);
        QTemporaryDir folder;
        QString path = folder.filePath("version.txt");
        // For the missing record the path still points into the new folder, where no such file
        // exists.
        if (!record.isEmpty())
            WriteRecord(path, record);
        TempSettings settings;
        CkelsitApp app(NoDrives());
        // Must be set before InitInstance, which builds the title from the record.
        app.m_versionRecord = path;
        QString title;
        RunApp(app, [&](CmainselectDlg& dialog) {
            title = dialog.windowTitle();
            dialog.reject();
        });
        QTEST(title, "title");
    }

    void readVersionStringsKeepsToItsLength() {
        CkelsitApp app(NoDrives());
        std::string product;
        std::string legal;
        app.ReadVersionStrings(&product, &legal, 255);
        QCOMPARE(product, std::string("1.0.0.10"));
        QVERIFY(legal.find("Drovane Data Ltd.") != std::string::npos);

        std::string shortened;
        app.ReadVersionStrings(&shortened, nullptr, 4);
        QCOMPARE(shortened, std::string("1.0"));
        std::string nothing;
        app.ReadVersionStrings(&nothing, nullptr, 0);
        QCOMPARE(nothing, std::string());
        app.ReadVersionStrings(nullptr, nullptr, 255); // either string may be absent
    }
};

QTEST_MAIN(AppStartTest)
#include "AppStartTest.moc"
