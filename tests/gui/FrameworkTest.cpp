// The window framework: dialog units, the settings store, the command line and
// the debug console.

#include "CommandLine.h"
#include "DebugConsole.h"
#include "DialogBase.h"
#include "DialogUnits.h"
#include "GuiTestSupport.h"
#include "io/Console.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

#include <thread>

using namespace kelsit;
using namespace kelsit::gui;

namespace {

// Long enough to overflow every place it is given, so label, check box and button start from the
// same need, and any difference in the result comes from the kind of control and its neighbours.
const QString kLong = QStringLiteral("A caption far wider than the place it was given in the layout");

// A window whose captions do not fit: some in a group box, some outside one.
class CaptionDialog : public DialogBase {
  public:
    // The ids are what the test finds the controls by, so each must stay unique within the dialog.
    // The group box is added with id 0 because no test looks it up.
    enum Control : int {
        kInGroupAlone = 2001,
        kInGroupBeforeCaption,
        kShortCaptionAfter,
        kShortCaptionBefore,
        kInGroupAfterCaption,
        kOutsideBeforeCaption,
        kOutsideShortAfter,
        kButton,
    };
    // Positions are dialog units measured from the dialog, also for controls drawn inside the
    // group box, which spans 10 to 110 across and 10 to 60 down. Moving one control can change
    // which neighbour limits another, so the expectations in captionsFitTheirRowAndGroupBox must
    // change with it.
    explicit CaptionDialog(const AppContext& context, QWidget* parent) : DialogBase(context, parent) {
        SetTemplateSize(250, 80);
        AddControl<QGroupBox>(0, 10, 10, 100, 50)->setTitle(QStringLiteral("Group"));
        AddControl<QLabel>(kInGroupAlone, 15, 20, 10, 8, kLong);
        // Spans 33 to 43 down while the label after it spans 34 to 42. The tops differ by one
        // unit, so the two share a row by overlapping, not by starting at the same height.
        AddControl<QCheckBox>(kInGroupBeforeCaption, 15, 33, 20, 10, kLong);
        AddControl<QLabel>(kShortCaptionAfter, 40, 34, 20, 8, QStringLiteral("C"));
        AddControl<QLabel>(kShortCaptionBefore, 15, 47, 30, 8, QStringLiteral("P"));
        // Starts at 60 and cannot fit the long text before the box ends at 110, so it has to grow
        // to the left, towards the caption that starts at 15.
        AddControl<QCheckBox>(kInGroupAfterCaption, 60, 46, 20, 10, kLong);
        AddControl<QLabel>(kOutsideBeforeCaption, 120, 66, 10, 8, kLong);
        AddControl<QLabel>(kOutsideShortAfter, 150, 66, 40, 8, QStringLiteral("E"));
        // There is free room to the right, up to the template width of 250, so an unchanged width
        // shows that buttons are exempt and not merely hemmed in.
        AddControl<QPushButton>(kButton, 120, 20, 20, 14, kLong);
    }
};

} // namespace

// Qt Test runs each private slot as a test, and one with a matching _data slot once per row. The
// tests keep their objects in locals. The settings path is process-wide, but every TempSettings
// points it at its own new folder, so no test reads what another stored.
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
        // The sample has 52 letters, so dividing by 26 gives twice the average width, and adding 1
        // before halving rounds to nearest. A width of 390 pixels gives 15, then 16 / 2 = 8, where
        // plain division by 52 would give 7.
        QCOMPARE(units.BaseX(), (letters / 26 + 1) / 2);
        QCOMPARE(units.BaseY(), metrics.height());
        // Four horizontal units make one average character, eight vertical units one line.
        QCOMPARE(units.X(4), units.BaseX());
        QCOMPARE(units.Y(8), units.BaseY());
        // A large distance must scale before it is divided. With a base of 7, 400 units are 700
        // pixels; rounding one unit to 1 pixel first would give only 400.
        QCOMPARE(units.X(400), units.BaseX() * 100);
        QCOMPARE(units.Rect(4, 8, 8, 16),
                 QRect(units.BaseX(), units.BaseY(), 2 * units.BaseX(), 2 * units.BaseY()));
    }

    void captionsFitTheirRowAndGroupBox() {
        DialogHarness<CaptionDialog> harness;
        CaptionDialog& dialog = harness.dialog();
        // Built from the dialog's own font, so the expected pixels hold for whatever font the
        // desktop supplies.
        const DialogUnits units(dialog.font());
        auto at = [&](int id) { return FindControl<QWidget>(&dialog, id)->geometry(); };
        // Captions end short of the group box's inner edge.
        const int groupInnerRight = units.Rect(10, 10, 100, 50).right() - units.X(3) - 1;
        // QRect::right() is the last pixel covered, hence the extra 1 wherever the gap is
        // subtracted. With a neighbour at 200 and a gap of 4, the caption ends at 195 and pixels
        // 196 to 199 stay free.
        const int gap = units.X(2);

        // Alone on its row in a group box: as wide as the box allows, no wider.
        QCOMPARE(at(CaptionDialog::kInGroupAlone).right(), groupInnerRight);
        QCOMPARE(at(CaptionDialog::kInGroupAlone).topLeft(), units.Rect(15, 20, 10, 8).topLeft());

        // A short caption after it moves right to the box's edge, and it widens up to that.
        const QRect after = at(CaptionDialog::kShortCaptionAfter);
        QVERIFY(after.left() > units.X(40));
        QCOMPARE(after.top(), units.Y(34));
        QVERIFY(after.right() <= groupInnerRight);
        QCOMPARE(at(CaptionDialog::kInGroupBeforeCaption).right(), after.left() - gap - 1);

        // With no room to its right it starts earlier, short of the caption before it.
        const QRect later = at(CaptionDialog::kInGroupAfterCaption);
        const QRect before = at(CaptionDialog::kShortCaptionBefore);
        QVERIFY(later.left() < units.X(60));
        QCOMPARE(later.right(), groupInnerRight);
        QVERIFY(before.right() < later.left());
        QCOMPARE(before.left(), units.X(15));
        // The caption in front may give up spare width to its neighbour, but never so much that
        // its own text is cut.
        QVERIFY(before.width() >=
                FindControl<QLabel>(&dialog, CaptionDialog::kShortCaptionBefore)->sizeHint().width());

        // Outside a group box it widens up to its neighbour, and nothing moves.
        QCOMPARE(at(CaptionDialog::kOutsideShortAfter), units.Rect(150, 66, 40, 8));
        QCOMPARE(at(CaptionDialog::kOutsideBeforeCaption).topLeft(), units.Rect(120, 66, 10, 8).topLeft());
        QCOMPARE(at(CaptionDialog::kOutsideBeforeCaption).right(), units.X(150) - gap - 1);

        // Only captions widen; a button keeps its place.
        QCOMPARE(at(CaptionDialog::kButton), units.Rect(120, 20, 20, 14));
    }

    void settingsRoundTripThroughAPlainIniFile() {
        TempSettings settings;
        SettingsStore& store = *settings.store;
        QCOMPARE(store.GetProfileInt("AccessControl", "EnableCal", 0), 0);
        // A second default for the same absent key shows that the first read did not store its 0.
        QCOMPARE(store.GetProfileInt("AccessControl", "EnableCal", 42), 42);
        QVERIFY(!QFile::exists(settings.FileName())); // a read alone writes nothing

        // Unlike GetProfileInt, this leaves the key in the file even when it was absent, so it
        // must come after the check that no file exists.
        QCOMPARE(store.ReadAndWriteBack("Options", "DeleteSource"), 0);
        QCOMPARE(settings.Stored("Options/DeleteSource").toString(), QString("0"));

        QVERIFY(store.WriteProfileInt("AccessControl", "EnableCal", -5));
        QCOMPARE(store.GetProfileInt("AccessControl", "EnableCal", 0), -5);
        QVERIFY(settings.FileName().endsWith("/Drovane Data Ltd./" + ApplicationName() + ".conf"));
        // Reads the raw bytes, so the write must have reached the disk by the time WriteProfileInt
        // returned.
        QString text = QString::fromUtf8(FileBytes(settings.FileName()));
        QVERIFY2(text.contains("[AccessControl]\nEnableCal=-5\n"), qPrintable(text));
    }

    void settingsTakeHandEditedValues_data() {
        QTest::addColumn<QString>("written");
        QTest::addColumn<int>("read");
        QTest::newRow("plain") << "7" << 7;
        QTest::newRow("blanks") << " 12 " << 12;
        QTest::newRow("negative") << "-3" << -3;
        // Text in the unsigned 32-bit range is taken by its bit pattern: 4294967295 has all 32
        // bits set, which is -1 as an int. One more no longer fits in 32 bits and reads as 0.
        QTest::newRow("unsigned 32-bit") << "4294967295" << -1;
        QTest::newRow("not a number") << "yes" << 0;
        QTest::newRow("too large") << "4294967296" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void settingsTakeHandEditedValues() {
        QFETCH(QString, written);
        QFETCH(int, read);
        TempSettings settings;
        // Opening a file for writing does not create its folders, and the temporary folder starts
        // out empty.
        QDir().mkpath(QFileInfo(settings.FileName()).path());
        QFile file(settings.FileName());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(("[AccessControl]\nEnableDebugConsole=" + written + "\n").toUtf8());
        // Closing flushes the buffered text; without it the store could read an empty file.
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
        // The path holds a blank but is a single word, so the parser must not split words again.
        QTest::newRow("root") << QStringList{"--logger-root", "/media/x y"} << false << false << "/media/x y"
                              << false;
        QTest::newRow("root=") << QStringList{"--logger-root=/tmp/d"} << false << false << "/tmp/d" << false;
        QTest::newRow("root missing") << QStringList{"--logger-root"} << false << false << "" << true;
        // An empty value after the equals sign is an error, just like a missing one, and leaves
        // the root empty.
        QTest::newRow("root empty") << QStringList{"--logger-root="} << false << false << "" << true;
        QTest::newRow("unknown") << QStringList{"--delete-everything"} << false << false << "" << true;
    }
    void commandLine() {
        QFETCH(QStringList, args);
        std::vector<std::string> words;
        for (const QString& arg : args)
            words.push_back(arg.toStdString());
        // The words exclude the program name, which is why an empty list is the valid "none" case.
        CommandLine line = ParseCommandLine(words);
        QTEST(line.help, "help");
        QTEST(line.version, "version");
        QTEST(QString::fromStdString(line.loggerRoot), "root");
        // Only the presence of an error text is compared, so its wording can change freely.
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
            // Each call prints one complete line, and the tag tells the workers apart. The index
            // runs from 0000 to 0199, always four digits, as the pattern below expects.
            auto print = [](char tag) {
                for (int i = 0; i < kLines; ++i)
                    ConsolePrintf("File: /media/RKM1/S0000001/DRVX%04d.rkm from worker %c\r\n", i, tag);
            };
            std::thread first(print, 'a');
            std::thread second(print, 'b');
            first.join();
            second.join();
            // Widgets belong to the GUI thread, so the view is examined only after both workers
            // have ended and pending events have been handled here.
            QCoreApplication::processEvents();

            QStringList lines = console.Text().split('\n');
            // Exactly 400 also rules out a trailing line break, which would add an empty last
            // entry, and a CR LF pair counted as two breaks.
            QCOMPARE(lines.size(), 2 * kLines);
            // Anchored at both ends, so a line mixed from two workers or one with a leftover
            // carriage return fails. The order of the workers' lines is left open.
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

// Supplies main with the QApplication that widgets and fonts need. The moc output is included
// below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(FrameworkTest)
#include "FrameworkTest.moc"
