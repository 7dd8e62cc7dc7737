// The window framework: dialog units, the settings store, the command line and
// the debug console.

#include "CommandLine.h"
#include "Console.h"
#include "DebugConsole.h"
#include "DialogUnits.h"
#include "GuiTestSupport.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QtTest>

#include <thread>

using namespace kelsit;
using namespace kelsit::gui;

class FrameworkTest : public QObject {
    Q_OBJECT

  private slots:
    void dialogUnitsFollowTheFont_data() {
        QTest::addColumn<int>("pointSize");
        QTest::newRow("8 pt") << 8;
        QTest::newRow("10 pt") << 10;
        QTest::newRow("16 pt") << 16;
    }
    void dialogUnitsFollowTheFont() {
        QFETCH(int, pointSize);
        QFont font = QApplication::font();
        font.setPointSize(pointSize);
        DialogUnits units(font);
        QFontMetrics metrics(font);
        int letters =
            metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        QCOMPARE(units.BaseX(), (letters / 26 + 1) / 2);
        QCOMPARE(units.BaseY(), metrics.height());
        // Four horizontal units make one average character, eight vertical units one line.
        QCOMPARE(units.X(4), units.BaseX());
        QCOMPARE(units.Y(8), units.BaseY());
        QCOMPARE(units.X(400), units.BaseX() * 100);
        QCOMPARE(units.Rect(4, 8, 8, 16),
                 QRect(units.BaseX(), units.BaseY(), 2 * units.BaseX(), 2 * units.BaseY()));
    }

    void settingsRoundTripThroughAPlainIniFile() {
        TempSettings settings;
        SettingsStore& store = *settings.store;
        QCOMPARE(store.GetProfileInt("AccessControl", "EnableCal", 0), 0);
        QCOMPARE(store.GetProfileInt("AccessControl", "EnableCal", 42), 42);
        QVERIFY(!QFile::exists(settings.FileName())); // a read alone writes nothing

        QCOMPARE(store.ReadAndWriteBack("Options", "DeleteSource"), 0);
        QCOMPARE(settings.Stored("Options/DeleteSource").toString(), QString("0"));

        QVERIFY(store.WriteProfileInt("AccessControl", "EnableCal", -5));
        QCOMPARE(store.GetProfileInt("AccessControl", "EnableCal", 0), -5);
        QVERIFY(settings.FileName().endsWith("/Drovane Data Ltd./" + ApplicationName() + ".conf"));
        QString text = QString::fromUtf8(FileBytes(settings.FileName()));
        QVERIFY2(text.contains("[AccessControl]\nEnableCal=-5\n"), qPrintable(text));
    }

    void settingsTakeHandEditedValues_data() {
        QTest::addColumn<QString>("written");
        QTest::addColumn<int>("read");
        QTest::newRow("plain") << "7" << 7;
        QTest::newRow("blanks") << " 12 " << 12;
        QTest::newRow("negative") << "-3" << -3;
        QTest::newRow("unsigned 32-bit") << "4294967295" << -1;
        QTest::newRow("not a number") << "yes" << 0;
        QTest::newRow("too large") << "4294967296" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void settingsTakeHandEditedValues() {
        QFETCH(QString, written);
        QFETCH(int, read);
        TempSettings settings;
        QDir().mkpath(QFileInfo(settings.FileName()).path());
        QFile file(settings.FileName());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(("[AccessControl]\nEnableDebugConsole=" + written + "\n").toUtf8());
        file.close();
        QCOMPARE(settings.store->GetProfileInt("AccessControl", "EnableDebugConsole", 0), read);
    }

    void commandLine_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("help");
        QTest::addColumn<bool>("version");
        QTest::addColumn<QString>("root");
        QTest::addColumn<bool>("error");
        QTest::newRow("none") << QStringList{} << false << false << "" << false;
        QTest::newRow("help") << QStringList{"--help"} << true << false << "" << false;
        QTest::newRow("version") << QStringList{"--version"} << false << true << "" << false;
        QTest::newRow("root") << QStringList{"--logger-root", "/media/x y"} << false << false << "/media/x y"
                              << false;
        QTest::newRow("root=") << QStringList{"--logger-root=/tmp/d"} << false << false << "/tmp/d" << false;
        QTest::newRow("root missing") << QStringList{"--logger-root"} << false << false << "" << true;
        QTest::newRow("root empty") << QStringList{"--logger-root="} << false << false << "" << true;
        QTest::newRow("unknown") << QStringList{"--delete-everything"} << false << false << "" << true;
    }
    void commandLine() {
        QFETCH(QStringList, args);
        std::vector<std::string> words;
        for (const QString& arg : args)
            words.push_back(arg.toStdString());
        CommandLine line = ParseCommandLine(words);
        QTEST(line.help, "help");
        QTEST(line.version, "version");
        QTEST(QString::fromStdString(line.loggerRoot), "root");
        QTEST(!line.error.empty(), "error");
    }

    void consoleShowsWholeLinesFromAnyThread() {
        {
            DebugConsole console;
            console.Attach();
            QCOMPARE(console.windowTitle(), QString("Debug Console"));
            auto* view = console.findChild<QPlainTextEdit*>();
            QVERIFY(view->isReadOnly());
            // The desktop's own fixed font, whichever it is: Qt calls some true
            // monospace fonts (Noto Sans Mono) not fixed-pitch.
            QCOMPARE(view->font(), QFontDatabase::systemFont(QFontDatabase::FixedFont));

            constexpr int kLines = 200;
            auto print = [](char tag) {
                for (int i = 0; i < kLines; ++i)
                    ConsolePrintf("File: /media/RKM1/S0000001/DRVX%04d.rkm from worker %c\r\n", i, tag);
            };
            std::thread first(print, 'a');
            std::thread second(print, 'b');
            first.join();
            second.join();
            QCoreApplication::processEvents();

            QStringList lines = console.Text().split('\n');
            QCOMPARE(lines.size(), 2 * kLines);
            QRegularExpression whole("^File: /media/RKM1/S0000001/DRVX\\d{4}\\.rkm from worker [ab]$");
            for (const QString& line : lines)
                QVERIFY2(whole.match(line).hasMatch(), qPrintable(line));
            // The newest line is in view.
            QCOMPARE(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
        }
        // With the window gone the lines go nowhere.
        ConsolePrint("after the console\r\n");
    }
};

QTEST_MAIN(FrameworkTest)
#include "FrameworkTest.moc"
