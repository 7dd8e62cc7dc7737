// The schedule editor: its window, the defaults on the schedule clock, the
// validated exchange, Defaults, Open File, the eight saves with the bytes they
// write and the normalisation they show, Done and Esc, and the main window's
// button that opens it.

#include "CkelsitDlg.h"
#include "CmainselectDlg.h"
#include "GuiTestSupport.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QtTest>

#include <ctime>
#include <memory>

using namespace kelsit;
using namespace kelsit::gui;

namespace {

// Central European time with its summer rule: one hour east of UTC, and the
// rule adds another hour to the schedule clock all year round.
constexpr const char* kZone = "CET-1CEST,M3.5.0,M10.5.0/3";
// This is 3600 for the zone plus 3600 for the summer rule.
constexpr std::int64_t kOffset = 7200;

// 2024-03-10 12:34:56 on the schedule clock, and as stored (seconds from 2000).
constexpr std::int64_t kFixedStart = 1710074096;
// Low byte first: 1710074096 less the 946684800 seconds between 1970 and 2000 is 763389296, or
// 2d806570 in hexadecimal.
const char* const kFixedStartField = "70 65 80 2d";

// Zero works as a marker because no control in the lists has that id.
constexpr int kRange = 0; // stands for the radio group in the lists below

// The exchanged controls, dates and times aside, in exchange order.
const int kExchangeOrder[] = {1008, 1011, 1004, 1005,   1006, 1012, 1013, 1014,
                              1015, 1017, 1016, kRange, 1028, 1045, 1046};
// The position in this array is the meter range number, so button 1018 is range 0 and button 1029
// is range 3.
const int kRangeButtons[] = {1018, 1019, 1020, 1029};

// The entries must stay in the order of kExchangeOrder. Lists are compared whole, and some tests
// address entries by position, such as 12 for the digital filter.
const QStringList kDefaults = {
    "1008=5000", "1011=1000", "1004=0",   "1005=1",   "1006=1",
    "1012=0",    "1013=0",    "1014=100", "1015=100", "1017=General notes area, maximum 60 chars.",
    "1016=60",   "range=0",   "1028=1",   "1045=0",   "1046=0"};

// The schedule file of the defaults from offset 8 on.
QByteArray DefaultsFrom8() {
    // Numbers are stored low byte first: 80 70 is 28800 seconds from start to end, 88 13 is a
    // cycle of 5000, e8 03 an off time of 1000. The switches in 0d are schedule, datalogger and
    // digital filter. These 24 bytes, the 37 of the note and 36 zeros fill offsets 8 to 104.
    return QByteArray::fromHex(
               "80 70 00 00  88 13  e8 03  0d  00 00 00 00  00 00 00 00  64 00  64 00  3c 00  00") +
           QByteArray("General notes area, maximum 60 chars.") + QByteArray(36, '\0');
}

QString Key(int id) {
    return id == kRange ? QStringLiteral("range") : QString::number(id);
}

int CheckedRange(const QWidget* dialog) {
    for (int position = 0; position < 4; ++position) {
        if (FindControl<QRadioButton>(dialog, kRangeButtons[position])->isChecked())
            return position;
    }
    // No button is checked, which matches the value -1 that the settings use for no range.
    return -1;
}

// What the controls show, as "id=value".
QStringList ShownFields(const QWidget* dialog) {
    QStringList shown;
    for (int id : kExchangeOrder) {
        QString value;
        if (id == kRange)
            value = QString::number(CheckedRange(dialog));
        else if (auto* box = FindControl<QCheckBox>(dialog, id))
            value = box->isChecked() ? "1" : "0";
        else
            value = FindControl<QLineEdit>(dialog, id)->text();
        shown << Key(id) + "=" + value;
    }
    return shown;
}

// What the members hold, in the same form.
QStringList MemberFields(const CkelsitDlg& dialog) {
    // The order and the spelling of the values match ShownFields exactly, so one expected list can
    // check both the controls and the members.
    const ScheduleSettings& s = dialog.m_settings;
    auto number = [](std::uint32_t value) { return QString::number(value); };
    auto flag = [](bool value) { return value ? QString("1") : QString("0"); };
    return {"1008=" + number(s.cycleTimeMs),
            "1011=" + number(s.offTimeMs),
            "1004=" + flag(s.daily),
            "1005=" + flag(s.scheduleEnabled),
            "1006=" + flag(s.dataloggerEnabled),
            "1012=" + number(s.stationSeriesNumber),
            "1013=" + number(s.chainageMeters),
            "1014=" + number(s.onOffsetMs),
            "1015=" + number(s.offOffsetMs),
            "1017=" + QString::fromStdString(s.notes),
            "1016=" + number(s.fastAcquisitionMinutes),
            "range=" + QString::number(s.meterRange),
            "1028=" + flag(s.digitalFilterEnabled),
            "1045=" + flag(s.bluetoothEnabled),
            "1046=" + flag(s.cycleStartsWithOnTime)};
}

// Types, ticks and picks as a user would, from "id=value" entries.
void Enter(QWidget* dialog, const QStringList& entries) {
    // This changes the controls alone. The members follow when UpdateData(true) or a button takes
    // the values, and several tests depend on that gap.
    for (const QString& entry : entries) {
        const QString key = entry.section('=', 0, 0);
        // Everything after the first equals sign is the value, so a value may be empty or contain
        // further equals signs.
        const QString value = entry.section('=', 1);
        if (key == "range") {
            // The value is an index into kRangeButtons and must be 0 to 3. Checking one button
            // clears the others of the group, so -1 cannot be entered this way.
            FindControl<QRadioButton>(dialog, kRangeButtons[value.toInt()])->setChecked(true);
        } else if (auto* box = FindControl<QCheckBox>(dialog, key.toInt())) {
            box->setChecked(value == "1");
        } else {
            FindControl<QLineEdit>(dialog, key.toInt())->setText(value);
        }
    }
}

// The second count a calendar and a time picker show together.
std::int64_t ShownCount(const QWidget* dialog, int calendarId, int timeId) {
    const QDate date = FindControl<QCalendarWidget>(dialog, calendarId)->selectedDate();
    const QTime time = FindControl<QTimeEdit>(dialog, timeId)->time();
    // Counting whole days keeps time zones and summer time out of the sum. For 2024-03-10 12:34:56
    // it is 19792 days times 86400, plus 45296 seconds, which gives 1710074096.
    return (date.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * 86400 +
           time.msecsSinceStartOfDay() / 1000;
}
std::int64_t ShownStart(const QWidget* dialog) {
    return ShownCount(dialog, 1003, 1002);
}
std::int64_t ShownEnd(const QWidget* dialog) {
    return ShownCount(dialog, 1010, 1009);
}

void Pick(QWidget* dialog, int calendarId, int timeId, QDate date, QTime time) {
    FindControl<QCalendarWidget>(dialog, calendarId)->setSelectedDate(date);
    FindControl<QTimeEdit>(dialog, timeId)->setTime(time);
}

void Press(QWidget* dialog, int id) {
    // click() runs the button's handler before it returns, so the answers for the prompts it opens
    // have to be queued before the call.
    FindControl<QPushButton>(dialog, id)->click();
}

QByteArray Le32(std::int64_t value) {
    QByteArray bytes(4, '\0');
    // The low four bytes go out lowest first. The value is made unsigned before it is shifted, and
    // anything above 32 bits is dropped.
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF);
    return bytes;
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Opening for writing empties an existing file, so the given bytes become its whole content.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A schedule file as another program may have written it: start 2024-03-10
// 12:34:56, one hour, cycle 2500, off 500, Daily, digital filter, Bluetooth and
// cycle-starts-with-on switched on, the others off, meter range 2.
QByteArray GoodScheduleFile(const QByteArray& note = "Pipeline north") {
    // After the start come 3600 seconds (10 0e), cycle 2500 (c4 09), off time 500 (f4 01), the
    // switches, station 7654321, chainage 12345, the offsets 250 and 150, 15 minutes and range 2.
    // The switches 6a are 64 + 32 + 8 + 2, for the four that are on.
    QByteArray bytes =
        "DRKS" + QByteArray::fromHex(kFixedStartField) +
        QByteArray::fromHex("10 0e 00 00  c4 09  f4 01  6a  b1 cb 74 00  39 30 00 00  fa 00  96 00  "
                            "0f 00  02") +
        note;
    // Zeros fill the file up to its fixed 105 bytes. The note starts at offset 32, so it has to
    // fit into 73 bytes; "Pipeline north" takes 14 and leaves 59 zeros.
    bytes.append(105 - bytes.size(), '\0');
    return bytes;
}

// These are the values of GoodScheduleFile with its default note, in the order of kExchangeOrder.
const QStringList kGoodFileFields = {
    "1008=2500",    "1011=500",   "1004=1",   "1005=0",   "1006=0",
    "1012=7654321", "1013=12345", "1014=250", "1015=150", "1017=Pipeline north",
    "1016=15",      "range=2",    "1028=1",   "1045=1",   "1046=1"};

// The editor made on a fresh settings store with scripted prompts.
struct Editor : DialogHarness<CkelsitDlg> {
    // The harness is the base class, so it is complete before the member is initialised and Make
    // can be called on it here. Without an argument the editor finds no drives.
    explicit Editor(std::shared_ptr<const DriveTable> drives = NoDrives())
        : dialog(Make(std::move(drives))) {}
    // This name hides the harness's function of the same name, so tests write editor.dialog
    // without brackets.
    CkelsitDlg& dialog;
};

} // namespace

// Most tests follow one pattern: queue the answers for the file prompts, change the controls,
// press a button, then compare three things, namely the controls, the members and the bytes on
// disk. Keeping the three apart shows whether a value was merely typed, taken into the members or
// written.
class ScheduleEditorTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test calls this once before the other tests. The zone must be set before an editor is
    // made, since the expected clock offset depends on it; tzset makes the C library take up the
    // changed variable.
    void initTestCase() {
        qputenv("TZ", kZone);
        ::tzset();
    }

    void windowAndControls() {
        Editor editor;
        CkelsitDlg& dialog = editor.dialog;
        DialogUnits units(dialog.font());
        QCOMPARE(dialog.windowTitle(), QString("Drovane TVX1/RKM1 Schedule Editor"));
        QCOMPARE(dialog.size(), units.Size(439, 289));
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QVERIFY(dialog.windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(!dialog.windowIcon().isNull());

        // Places are in dialog units. The kind is the exact class name, and the caption is
        // compared for buttons, check boxes and radio buttons but not for the other controls.
        struct Expected {
            int id;
            const char* kind;
            const char* caption;
            int x, y, width, height;
        };
        const Expected controls[] = {
            {1003, "QCalendarWidget", "", 14, 17, 140, 100},
            {1002, "QTimeEdit", "", 14, 121, 140, 15},
            {1010, "QCalendarWidget", "", 14, 156, 140, 100},
            {1009, "QTimeEdit", "", 14, 260, 140, 15},
            {1008, "QLineEdit", "", 171, 18, 40, 14},
            {1011, "QLineEdit", "", 171, 33, 40, 14},
            {1004, "QCheckBox", "Daily", 171, 48, 71, 10},
            {1005, "QCheckBox", "Schedule Enabled", 171, 59, 72, 10},
            {1006, "QCheckBox", "Datalogger Enabled", 171, 91, 79, 10},
            {1012, "QLineEdit", "", 171, 102, 40, 14},
            {1013, "QLineEdit", "", 171, 117, 40, 14},
            {1014, "QLineEdit", "", 171, 132, 40, 14},
            {1015, "QLineEdit", "", 171, 147, 40, 14},
            {1016, "QLineEdit", "", 171, 162, 40, 14},
            {1018, "QRadioButton", "+/-6V peak (+/-12V peak)", 177, 189, 99, 10},
            {1019, "QRadioButton", "+/-20V peak", 177, 199, 56, 10},
            {1020, "QRadioButton", "+/-60V peak", 177, 209, 56, 10},
            {1029, "QRadioButton", "+/-150V peak", 177, 220, 60, 10},
            {1028, "QCheckBox", "Digital Filter Enabled", 174, 235, 81, 10},
            {1017, "QLineEdit", "", 171, 260, 169, 14},
            {1, "QPushButton", "Done", 356, 14, 72, 16},
            {1027, "QPushButton", "Defaults", 356, 94, 72, 14},
            {1000, "QPushButton", "Open File", 356, 111, 72, 14},
            {1001, "QPushButton", "Save Schedule MAN", 356, 131, 72, 14},
            {1007, "QPushButton", "Save Schedule 1", 356, 150, 72, 14},
            {1021, "QPushButton", "Save Schedule 2", 356, 169, 72, 14},
            {1022, "QPushButton", "Save Schedule 3", 356, 188, 72, 14},
            {1023, "QPushButton", "Save Schedule 4", 356, 207, 72, 14},
            {1024, "QPushButton", "Save Schedule 5", 356, 226, 72, 14},
            {1025, "QPushButton", "Save Schedule 6", 356, 245, 72, 14},
            {1026, "QPushButton", "Save Schedule 7", 356, 264, 72, 14},
            {1045, "QCheckBox", "Bluetooth Enabled", 257, 235, 74, 10},
            {1046, "QCheckBox", "Cycle Starts With On Time", 243, 48, 99, 10},
        };
        QStringList order;
        for (const Expected& expected : controls) {
            // The lookup takes any widget, so that a control of the wrong class fails on the class
            // comparison and not as a missing control.
            QWidget* control = FindControl<QWidget>(&dialog, expected.id);
            QVERIFY2(control != nullptr, qPrintable(ControlName(expected.id)));
            QCOMPARE(control->metaObject()->className(), expected.kind);
            const QRect place = units.Rect(expected.x, expected.y, expected.width, expected.height);
            if (auto* button = qobject_cast<QAbstractButton*>(control))
                QCOMPARE(button->text(), QString(expected.caption));
            if (qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control)) {
                // Captions may take room beside them for the desktop's font, but
                // stay on their row, near their place, and whole.
                QCOMPARE(control->y(), place.y());
                QCOMPARE(control->height(), place.height());
                // A check box or radio button may move sideways by up to 8 units and grow wider,
                // as long as it is at least as wide as its size hint. The other controls must
                // match their rectangle exactly.
                QVERIFY2(qAbs(control->x() - place.x()) <= units.X(8), qPrintable(control->objectName()));
                QVERIFY2(control->width() >= control->sizeHint().width(), qPrintable(control->objectName()));
            } else {
                QCOMPARE(control->geometry(), place);
            }
            order << control->objectName();
        }
        QVERIFY(FindControl<QPushButton>(&dialog, CkelsitDlg::kDone)->isDefault());

        // No two controls cover each other (neighbours may share the pixel row
        // that rounding gives them both).
        const QList<QWidget*> all = dialog.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        // Direct children alone are compared, which leaves out the inner parts of the calendars.
        // Ordering the pointers tests each pair once and keeps a widget from being compared with
        // itself. Group boxes are left out because they surround other controls.
        for (QWidget* a : all) {
            for (QWidget* b : all) {
                if (a < b && !qobject_cast<QGroupBox*>(a) && !qobject_cast<QGroupBox*>(b))
                    QVERIFY2(!a->geometry()
                                  .adjusted(0, 0, -1, -1)
                                  .intersects(b->geometry().adjusted(0, 0, -1, -1)),
                             qPrintable(a->objectName() + " / " + b->objectName()));
            }
        }

        // Each number field's caption is a label to its right.
        const struct {
            int id;
            const char* label;
        } labels[] = {{1008, "Cycle Time(ms)"},
                      {1011, "Off Time(ms)"},
                      {1012, "Station Series Number"},
                      {1013, "Chainage(meters)"},
                      {1014, "On Offset(ms)"},
                      {1015, "Off Offset(ms)"},
                      {1016, "Fast Acquisition Inteval(minutes)"}};
        for (const auto& expected : labels) {
            const QRect field = FindControl<QLineEdit>(&dialog, expected.id)->geometry();
            const QLabel* found = nullptr;
            for (const QLabel* label : dialog.findChildren<QLabel*>()) {
                if (label->text() == expected.label)
                    found = label;
            }
            QVERIFY2(found != nullptr, expected.label);
            // The fields end at 171 + 40 = 211 units, so the labels start 4 units to the right of
            // them.
            QCOMPARE(found->x(), units.X(215));
            // A label must lie within the height of its field, which ties each caption to the
            // right row.
            QVERIFY(found->geometry().top() >= field.top() && found->geometry().bottom() <= field.bottom());
            QVERIFY(found->width() >= found->sizeHint().width());
        }
        QStringList groups;
        for (const QGroupBox* box : dialog.findChildren<QGroupBox*>())
            groups << box->title();
        QCOMPARE(groups, (QStringList{"Schedule Start", "Schedule End", "Schedule Details", "Datalogger",
                                      "Meter Range"}));

        // Both calendars begin at 1970, where the second counts used for dates and times are zero.
        for (int id : {1003, 1010}) {
            auto* calendar = FindControl<QCalendarWidget>(&dialog, id);
            QCOMPARE(calendar->minimumDate(), QDate(1970, 1, 1));
            QCOMPARE(calendar->maximumDate(), QDate(3000, 12, 31));
        }
        QCOMPARE(dialog.m_startCalendar, FindControl<QCalendarWidget>(&dialog, CkelsitDlg::kStartDate));
        QCOMPARE(dialog.m_endCalendar, FindControl<QCalendarWidget>(&dialog, CkelsitDlg::kEndDate));
        // With UTC as their time spec the pickers treat a time as a plain time of day, untouched
        // by the local zone and its summer rule.
        for (int id : {1002, 1009}) {
            auto* picker = FindControl<QTimeEdit>(&dialog, id);
            QCOMPARE(picker->displayFormat(), QString("HH:mm:ss"));
            QCOMPARE(picker->timeSpec(), Qt::UTC);
        }

        // The focus moves through the controls in the order listed for the window.
        QStringList chain;
        QWidget* first = FindControl<QWidget>(&dialog, CkelsitDlg::kStartDate);
        QWidget* widget = first;
        do {
            // Inner parts of compound controls are in the focus chain too. A name that is not a
            // number marks them, so they are passed over.
            bool numbered = false;
            widget->objectName().toInt(&numbered);
            if (numbered && (widget->focusPolicy() & Qt::TabFocus))
                chain << widget->objectName();
            widget = widget->nextInFocusChain();
        } while (widget != first && widget != nullptr);
        // The check boxes 1045 and 1046 come last although they sit among the other controls in
        // the window.
        const QStringList expectedChain = {
            "1003", "1002", "1010", "1009", "1008", "1011", "1004", "1005", "1006", "1012", "1013",
            "1014", "1015", "1016", "1018", "1019", "1020", "1029", "1028", "1017", "1",    "1027",
            "1000", "1001", "1007", "1021", "1022", "1023", "1024", "1025", "1026", "1045", "1046"};
        QCOMPARE(chain, expectedChain);
    }

    void firstOpeningShowsTheDefaults() {
        // The editor reads the clock while it is being made. Taking the time on both sides gives a
        // range for its start, so the test still holds when a second ticks over in between.
        const std::int64_t before = std::time(nullptr);
        Editor editor;
        const std::int64_t after = std::time(nullptr);
        CkelsitDlg& dialog = editor.dialog;

        QCOMPARE(dialog.m_clockOffset, kOffset);
        QVERIFY(editor.nameStamps->Zone() == NameStampZone::Utc);
        const std::int64_t start = ShownStart(&dialog);
        QVERIFY2(start >= before + kOffset && start <= after + kOffset, qPrintable(QString::number(start)));
        // The date member and the time member each hold a full second count, not just a day or a
        // time of day. On first opening the two are equal.
        QCOMPARE(dialog.m_startDate, start);
        QCOMPARE(dialog.m_startTime, start);
        // The default schedule lasts 28800 seconds, which is eight hours.
        QCOMPARE(ShownEnd(&dialog), start + 28800);
        QCOMPARE(dialog.m_endDate, start + 28800);
        QCOMPARE(dialog.m_endTime, start + 28800);
        QCOMPARE(ShownFields(&dialog), kDefaults);
        QCOMPARE(MemberFields(dialog), kDefaults);
        QVERIFY(editor.prompts.messages.empty());
    }

    void defaultsResetAllButTheDigitalFilter_data() {
        QTest::addColumn<bool>("memberFilter"); // as the last transfer left it
        QTest::addColumn<bool>("boxFilter");    // as the user left the box
        QTest::newRow("ticked") << true << true;
        QTest::newRow("unticked since the last transfer") << true << false;
        QTest::newRow("unticked and taken") << false << false;
        QTest::newRow("ticked again since it was taken off") << false << true;
    }
    void defaultsResetAllButTheDigitalFilter() {
        QFETCH(bool, memberFilter);
        QFETCH(bool, boxFilter);
        Editor editor;
        CkelsitDlg& dialog = editor.dialog;
        // Each value here differs from its default, so a field that Defaults forgot to reset would
        // show up. The digital filter is entered separately because it varies by row.
        const QStringList typed = {"1008=6000", "1011=2000", "1004=1",   "1005=0",   "1006=0",
                                   "1012=42",   "1013=1500", "1014=200", "1015=300", "1017=Other",
                                   "1016=30",   "range=3",   "1045=1",   "1046=1"};
        Enter(&dialog, typed);
        Enter(&dialog, {QString("1028=") + (memberFilter ? "1" : "0")});
        Pick(&dialog, 1003, 1002, QDate(2021, 5, 6), QTime(7, 8, 9));
        Pick(&dialog, 1010, 1009, QDate(2021, 5, 7), QTime(7, 8, 9));
        // This takes the controls into the members. From here on, the members hold the typed
        // values and memberFilter.
        QVERIFY(dialog.UpdateData(true));
        // These entries stay in the controls alone, so the filter box and its member can disagree
        // when Defaults is pressed. The other two check that untaken text is dropped as well.
        Enter(&dialog, {"1008=777", "1017=not taken", QString("1028=") + (boxFilter ? "1" : "0")});

        const std::int64_t before = std::time(nullptr);
        Press(&dialog, CkelsitDlg::kDefaults);
        const std::int64_t after = std::time(nullptr);

        QStringList expected = kDefaults;
        // Entry 12 is the digital filter. The box decides and not the member: with the member on
        // and the box unticked, both must be off after Defaults.
        expected.replace(12, QString("1028=") + (boxFilter ? "1" : "0"));
        QCOMPARE(ShownFields(&dialog), expected);
        QCOMPARE(MemberFields(dialog), expected);
        const std::int64_t start = ShownStart(&dialog);
        QVERIFY(start >= before + kOffset && start <= after + kOffset);
        QCOMPARE(dialog.m_startTime, start);
        QCOMPARE(ShownEnd(&dialog), start + 28800);
        QCOMPARE(dialog.m_endDate, start + 28800);
        QVERIFY(editor.prompts.messages.empty());
    }

    void saveOfTheDefaultsOnTheLogger() {
        QTemporaryDir logger;
        // The editor proposes a path inside this folder on the logger, and the save below writes
        // there.
        QVERIFY(QDir(logger.path()).mkdir("schedule"));
        Editor editor(LoggerAt(logger.path()));
        CkelsitDlg& dialog = editor.dialog;
        const QString path = logger.path() + "/schedule/sch1.bin";
        editor.prompts.answers = {path};
        // The start is read before saving, because it came from the clock and the bytes and the
        // controls are compared with it afterwards.
        const std::int64_t start = ShownStart(&dialog);
        Press(&dialog, CkelsitDlg::kSave1);

        QCOMPARE(editor.prompts.choosers.size(), size_t(1));
        const ScriptedPrompts::Chooser& chooser = editor.prompts.choosers[0];
        QVERIFY(chooser.save);
        QCOMPARE(chooser.owner, &dialog);
        // With a logger attached, the prompt opens on the full path of this schedule's file on it.
        QCOMPARE(chooser.request.initialPath, path);
        QCOMPARE(chooser.request.filter, QString("Schedule 1 Files (sch1.bin)"));
        QCOMPARE(chooser.request.defaultExtension, QString("bin"));
        QVERIFY(chooser.request.confirmOverwrite);
        QVERIFY(editor.prompts.messages.empty());

        const QByteArray bytes = FileBytes(path);
        QCOMPARE(bytes.size(), 105);
        QCOMPARE(bytes.left(4), QByteArray("DRKS"));
        // The file counts from 2000, so the 946684800 seconds since 1970 are taken off the start
        // on the schedule clock.
        QCOMPARE(bytes.mid(4, 4), Le32(start - 946684800));
        QCOMPARE(bytes.mid(8), DefaultsFrom8());
        // What was saved is what is still shown.
        QCOMPARE(ShownFields(&dialog), kDefaults);
        QCOMPARE(ShownStart(&dialog), start);
        QCOMPARE(ShownEnd(&dialog), start + 28800);
    }

    void eachSaveWritesItsOwnNameInTheChosenFolder_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("number");
        // The button ids are not consecutive: MAN is 1001 with number 0, schedule 1 is 1007, and
        // schedules 2 to 7 are 1021 to 1026.
        QTest::newRow("Save Schedule MAN") << 1001 << 0;
        QTest::newRow("Save Schedule 1") << 1007 << 1;
        QTest::newRow("Save Schedule 2") << 1021 << 2;
        QTest::newRow("Save Schedule 3") << 1022 << 3;
        QTest::newRow("Save Schedule 4") << 1023 << 4;
        QTest::newRow("Save Schedule 5") << 1024 << 5;
        QTest::newRow("Save Schedule 6") << 1025 << 6;
        QTest::newRow("Save Schedule 7") << 1026 << 7;
    }
    void eachSaveWritesItsOwnNameInTheChosenFolder() {
        QFETCH(int, button);
        QFETCH(int, number);
        QTemporaryDir folder;
        Editor editor; // no logger attached
        // The chosen name differs from the schedule's own on purpose. The folder of the answer is
        // used, but not its file name.
        editor.prompts.answers = {folder.path() + "/abc.bin"};
        Press(&editor.dialog, button);

        const QString name = QString("sch%1.bin").arg(number);
        QCOMPARE(editor.prompts.choosers.size(), size_t(1));
        // With no logger attached, the prompt proposes the bare file name without a folder.
        QCOMPARE(editor.prompts.choosers[0].request.initialPath, name);
        QCOMPARE(editor.prompts.choosers[0].request.filter,
                 QString("Schedule %1 Files (%2)").arg(number).arg(name));
        QVERIFY(editor.prompts.messages.empty());
        // The list must hold exactly one name, which also proves that abc.bin was not written.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{name});
        // The first 8 bytes are skipped because they hold the signature and a start that depends
        // on the clock.
        QCOMPARE(FileBytes(folder.path() + "/" + name).mid(8), DefaultsFrom8());
    }

    void normalisationShownAfterSave_data() {
        QTest::addColumn<QDate>("endDate");
        QTest::addColumn<QTime>("endTime");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<std::int64_t>("shownEnd");
        QTest::addColumn<QStringList>("shown");  // the fields that differ from the defaults afterwards
        QTest::addColumn<QByteArray>("fields8"); // file bytes 8 to 31
        QTest::addColumn<QByteArray>("note");

        const QByteArray defaultNote = "General notes area, maximum 60 chars.";
        // An end before the start is moved up to the start, which makes the stored length zero.
        QTest::newRow("end before start")
            << QDate(2024, 3, 9) << QTime(8, 0) << QStringList{} << kFixedStart << QStringList{}
            << QByteArray::fromHex("00 00 00 00  88 13 e8 03 0d 00000000 00000000 6400 6400 3c00 00")
            << defaultNote;
        // A daily schedule is cut to one day: three days become 86400 seconds, stored as 80 51 01
        // 00. The switches become 0f, as daily adds 2 to the default 0d.
        QTest::newRow("three days, daily")
            << QDate(2024, 3, 13) << QTime(12, 34, 56) << QStringList{"1004=1"} << kFixedStart + 86400
            << QStringList{"1004=1"}
            << QByteArray::fromHex("80 51 01 00  88 13 e8 03 0f 00000000 00000000 6400 6400 3c00 00")
            << defaultNote;
        // Without the daily switch the same three days are kept whole, as 259200 seconds.
        QTest::newRow("three days") << QDate(2024, 3, 13) << QTime(12, 34, 56) << QStringList{}
                                    << kFixedStart + 3 * 86400 << QStringList{}
                                    << QByteArray::fromHex(
                                           "80 f4 03 00  88 13 e8 03 0d 00000000 00000000 6400 6400 3c00 00")
                                    << defaultNote;
        // Eight days would be 691200 seconds and are cut to 599940, which is 9999 minutes. The end
        // shown afterwards moves back to match.
        QTest::newRow("eight days") << QDate(2024, 3, 18) << QTime(12, 34, 56) << QStringList{}
                                    << kFixedStart + 599940 << QStringList{}
                                    << QByteArray::fromHex(
                                           "84 27 09 00  88 13 e8 03 0d 00000000 00000000 6400 6400 3c00 00")
                                    << defaultNote;
        // The on offset is measured against the on time, 5000 - 1000 = 4000, and the off offset
        // against the off time, 1000. Being one above, they drop to one below the limit: 3999 and
        // 999.
        QTest::newRow("offsets above their times")
            << QDate(2024, 3, 10) << QTime(20, 34, 56) << QStringList{"1014=4001", "1015=1001"}
            << kFixedStart + 28800 << QStringList{"1014=3999", "1015=999"}
            << QByteArray::fromHex("80 70 00 00  88 13 e8 03 0d 00000000 00000000 9f0f e703 3c00 00")
            << defaultNote;
        // An offset equal to its time is still allowed, so the limit is tested here at its exact
        // edge and both values stay.
        QTest::newRow("offsets equal to their times")
            << QDate(2024, 3, 10) << QTime(20, 34, 56) << QStringList{"1014=4000", "1015=1000"}
            << kFixedStart + 28800 << QStringList{"1014=4000", "1015=1000"}
            << QByteArray::fromHex("80 70 00 00  88 13 e8 03 0d 00000000 00000000 a00f e803 3c00 00")
            << defaultNote;
        // The off time is first cut to the cycle, from 4000 to 3000. That leaves an on time of 0,
        // so the on offset of 100 is too large and becomes 0, not -1. The off offset of 100 still
        // fits.
        QTest::newRow("off time above the cycle")
            << QDate(2024, 3, 10) << QTime(20, 34, 56) << QStringList{"1008=3000", "1011=4000"}
            << kFixedStart + 28800 << QStringList{"1008=3000", "1011=3000", "1014=0"}
            << QByteArray::fromHex("80 70 00 00  b8 0b b8 0b 0d 00000000 00000000 0000 6400 3c00 00")
            << defaultNote;
        // With an off time of 0 the default off offset of 100 is above it and becomes 0. The on
        // offset stays at 100, well below the on time of 5000.
        QTest::newRow("no off time") << QDate(2024, 3, 10) << QTime(20, 34, 56) << QStringList{"1011=0"}
                                     << kFixedStart + 28800 << QStringList{"1011=0", "1015=0"}
                                     << QByteArray::fromHex(
                                            "80 70 00 00  88 13 00 00 0d 00000000 00000000 6400 0000 3c00 00")
                                     << defaultNote;
        const QString seventy = QString("0123456789").repeated(7);
        // The note is cut to its first 60 characters in the file, in the member and in the field.
        QTest::newRow("note of 70 characters")
            << QDate(2024, 3, 10) << QTime(20, 34, 56) << QStringList{"1017=" + seventy}
            << kFixedStart + 28800 << QStringList{"1017=" + seventy.left(60)}
            << QByteArray::fromHex("80 70 00 00  88 13 e8 03 0d 00000000 00000000 6400 6400 3c00 00")
            << seventy.left(60).toLatin1();
    }
    void normalisationShownAfterSave() {
        QFETCH(QDate, endDate);
        QFETCH(QTime, endTime);
        QFETCH(QStringList, typed);
        QFETCH(std::int64_t, shownEnd);
        QFETCH(QStringList, shown);
        QFETCH(QByteArray, fields8);
        QFETCH(QByteArray, note);
        QTemporaryDir folder;
        Editor editor;
        CkelsitDlg& dialog = editor.dialog;
        // A fixed start makes the whole file predictable, so all 105 bytes can be compared in this
        // test.
        Pick(&dialog, 1003, 1002, QDate(2024, 3, 10), QTime(12, 34, 56));
        Pick(&dialog, 1010, 1009, endDate, endTime);
        Enter(&dialog, typed);
        editor.prompts.answers = {folder.path() + "/sch0.bin"};
        Press(&dialog, CkelsitDlg::kSaveManual);
        QVERIFY(editor.prompts.messages.empty());

        // The expected file is put together from the signature, the fixed start, the row's bytes 8
        // to 31 and the note, then filled with zeros to 105 bytes.
        QByteArray expected = "DRKS" + QByteArray::fromHex(kFixedStartField) + fields8 + note;
        expected.append(105 - expected.size(), '\0');
        QCOMPARE(FileBytes(folder.path() + "/sch0.bin"), expected);

        // The normalised end is taken back into the members and the controls, so the user sees
        // what was written. The start does not move in any of the rows.
        QCOMPARE(ShownStart(&dialog), kFixedStart);
        QCOMPARE(ShownEnd(&dialog), shownEnd);
        QCOMPARE(dialog.m_startDate, kFixedStart);
        QCOMPARE(dialog.m_startTime, kFixedStart);
        QCOMPARE(dialog.m_endDate, shownEnd);
        QCOMPARE(dialog.m_endTime, shownEnd);
        QStringList expectedFields = kDefaults;
        for (const QString& entry : shown) {
            // The loop goes by reference so that the entry with the same id is replaced inside the
            // list.
            for (QString& field : expectedFields) {
                if (field.section('=', 0, 0) == entry.section('=', 0, 0))
                    field = entry;
            }
        }
        QCOMPARE(ShownFields(&dialog), expectedFields);
        QCOMPARE(MemberFields(dialog), expectedFields);
    }

    void validationStopsAtTheFailingField_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // This message is for text that is not made of plain digits, while a number above the
        // limit gets the message with the range.
        const QString positive = "Enter a positive integer.";
        QTest::newRow("cycle time 60001") << 1008 << "60001"
                                          << "Enter an integer between 0 and 60000.";
        QTest::newRow("cycle time with a letter O") << 1008 << "5O00" << positive;
        QTest::newRow("off time negative") << 1011 << "-1" << positive;
        QTest::newRow("off time 60001") << 1011 << "60001"
                                        << "Enter an integer between 0 and 60000.";
        QTest::newRow("station series 10000000") << 1012 << "10000000"
                                                 << "Enter an integer between 0 and 9999999.";
        // A number too large for 32 bits is still a number, so it gets the range message and must
        // not wrap round to an allowed value.
        QTest::newRow("station series beyond 32 bits") << 1012 << "99999999999999999999"
                                                       << "Enter an integer between 0 and 9999999.";
        QTest::newRow("chainage 1000000") << 1013 << "1000000"
                                          << "Enter an integer between 0 and 999999.";
        QTest::newRow("on offset empty") << 1014 << "" << positive;
        QTest::newRow("off offset 60001") << 1015 << "60001"
                                          << "Enter an integer between 0 and 60000.";
        // A leading sign is refused even when the number itself would be in range.
        QTest::newRow("off offset with a sign") << 1015 << "+5" << positive;
        QTest::newRow("fast acquisition 65536") << 1016 << "65536"
                                                << "Enter an integer between 0 and 65535.";
        QTest::newRow("fast acquisition 1.5") << 1016 << "1.5" << positive;
        QTest::newRow("fast acquisition two numbers") << 1016 << "1 5" << positive;
    }
    void validationStopsAtTheFailingField() {
        QFETCH(int, id);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QTemporaryDir folder;
        Editor editor;
        CkelsitDlg& dialog = editor.dialog;
        // The blanks around 6000 are allowed, and the value is shown without them after the
        // exchange. All the entries differ from the defaults, so it is visible for each one
        // whether it was taken.
        QStringList typed = {"1008= 6000 ",  "1011=2000", "1004=1",   "1005=0",   "1006=0",
                             "1012=1234567", "1013=4321", "1014=200", "1015=300", "1017=Typed note",
                             "1016=30",      "range=2",   "1028=0",   "1045=1",   "1046=1"};
        // The position in the exchange order tells how many fields come before the failing one.
        // For the on offset, 1014, it is 7.
        const int failing = static_cast<int>(
            std::find(std::begin(kExchangeOrder), std::end(kExchangeOrder), id) - std::begin(kExchangeOrder));
        typed[failing] = QString::number(id) + "=" + text;
        Enter(&dialog, typed);
        FindControl<QTimeEdit>(&dialog, CkelsitDlg::kStartTime)->setTime(QTime(1, 2, 3));
        const std::int64_t startBefore = dialog.m_startDate;
        editor.prompts.answers = {folder.path() + "/sch0.bin"};
        Press(&dialog, CkelsitDlg::kSaveManual);

        QVERIFY(ShowedOneMessage(editor.prompts, message, ApplicationName(), MessageIcon::Warning));
        // Validation comes before the file prompt, so a field that fails stops the save with no
        // prompt and no file. The answer queued above stays unused.
        QVERIFY(editor.prompts.choosers.empty());
        QVERIFY(QDir(folder.path()).isEmpty());

        // Taken up to the failing field; it and every field after it show their
        // previous values again.
        typed[0] = "1008=6000";
        // With the on offset failing, entries 0 to 6 are the typed ones and entries 7 to 14 are
        // the defaults.
        const QStringList expected = typed.mid(0, failing) + kDefaults.mid(failing);
        QCOMPARE(ShownFields(&dialog), expected);
        QCOMPARE(MemberFields(dialog), expected);
        // The start time comes first in the exchange, so it was taken.
        QCOMPARE(dialog.m_startTime % 86400, std::int64_t(3723));
        // The new time of day went into the time member. The date member keeps its full count,
        // since the calendar was not changed.
        QCOMPARE(dialog.m_startDate, startBefore);
        QCOMPARE(FindControl<QTimeEdit>(&dialog, CkelsitDlg::kStartTime)->time(), QTime(1, 2, 3));
    }

    void doneTakesTheValuesAndHides() {
        Editor editor;
        CkelsitDlg& dialog = editor.dialog;
        dialog.ShowWindow();
        Enter(&dialog, {"1008=abc"});
        Press(&dialog, CkelsitDlg::kDone);
        QCOMPARE(editor.prompts.messages.size(), size_t(1));
        QCOMPARE(editor.prompts.messages[0].text, QString("Enter a positive integer."));
        // Done hides the window only if the exchange succeeds, so the user can correct the field
        // in place.
        QVERIFY(dialog.isVisible());

        Enter(&dialog, {"1008=7000", "1017=Kept"});
        Press(&dialog, CkelsitDlg::kDone);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.m_settings.cycleTimeMs, 7000u);
        QCOMPARE(dialog.m_settings.notes, std::string("Kept"));

        // Esc and the close box hide without taking; the window comes back as left.
        for (bool closeBox : {false, true}) {
            dialog.ShowWindow();
            Enter(&dialog, {"1008=6500"});
            if (closeBox)
                dialog.close();
            else
                QTest::keyClick(&dialog, Qt::Key_Escape);
            QVERIFY(!dialog.isVisible());
            // The member still holds the value from Done, while the field below shows the 6500
            // that was typed and not taken.
            QCOMPARE(dialog.m_settings.cycleTimeMs, 7000u);
            dialog.ShowWindow();
            QCOMPARE(FindControl<QLineEdit>(&dialog, CkelsitDlg::kCycleTime)->text(), QString("6500"));
        }
        // The one message is still the one from the first Done. Esc and the close box do not
        // validate anything.
        QCOMPARE(editor.prompts.messages.size(), size_t(1));
    }

    void openFileShowsTheSchedule() {
        QTemporaryDir logger;
        QVERIFY(QDir(logger.path()).mkdir("schedule"));
        const QString path = logger.path() + "/schedule/sch4.bin";
        WriteBytes(path, GoodScheduleFile());
        Editor editor(LoggerAt(logger.path()));
        CkelsitDlg& dialog = editor.dialog;
        editor.prompts.answers = {path};
        Press(&dialog, CkelsitDlg::kOpenFile);

        QCOMPARE(editor.prompts.choosers.size(), size_t(1));
        const ScriptedPrompts::Chooser& chooser = editor.prompts.choosers[0];
        QVERIFY(!chooser.save);
        QCOMPARE(chooser.owner, &dialog);
        // The open prompt starts with a pattern in the logger's schedule folder, so a schedule
        // with any number can be picked.
        QCOMPARE(chooser.request.initialPath, logger.path() + "/schedule/sch*.bin");
        QCOMPARE(chooser.request.filter, QString("Schedule Files (sch*.bin)"));
        QCOMPARE(chooser.request.defaultExtension, QString("bin"));
        QVERIFY(!chooser.request.confirmOverwrite);
        QVERIFY(editor.prompts.messages.empty());

        QCOMPARE(ShownFields(&dialog), kGoodFileFields);
        QCOMPARE(MemberFields(dialog), kGoodFileFields);
        QCOMPARE(ShownStart(&dialog), kFixedStart);
        // The file stores a length and not an end, so the end shown is the start plus 3600
        // seconds, 13:34:56 on the same day.
        QCOMPARE(ShownEnd(&dialog), kFixedStart + 3600);
        QCOMPARE(FindControl<QCalendarWidget>(&dialog, CkelsitDlg::kStartDate)->selectedDate(),
                 QDate(2024, 3, 10));
        QCOMPARE(FindControl<QTimeEdit>(&dialog, CkelsitDlg::kEndTime)->time(), QTime(13, 34, 56));
        QCOMPARE(dialog.m_startDate, kFixedStart);
        QCOMPARE(dialog.m_startTime, kFixedStart);
        QCOMPARE(dialog.m_endDate, kFixedStart + 3600);
        QCOMPARE(dialog.m_endTime, kFixedStart + 3600);

        // Saved again unchanged, it gives the same bytes (the switches the editor
        // does not know are not among them).
        editor.prompts.answers = {path};
        Press(&dialog, CkelsitDlg::kSave5);
        QCOMPARE(FileBytes(path), GoodScheduleFile());
    }

    void openFileFailures_data() {
        QTest::addColumn<QByteArray>("content"); // null: no file at all
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("refilled"); // the controls show the members again
        // A schedule file has 105 bytes, so 104 is the longest one that is too short.
        QTest::newRow("short, 104 bytes")
            << GoodScheduleFile().left(104) << false << "Error reading file!" << false;
        // An empty literal gives an empty array that is not null, so the file is written with no
        // bytes. The rows with a null array write no file.
        QTest::newRow("empty") << QByteArray("") << false << "Error reading file!" << false;
        // The length is right and just the fourth byte of the signature differs, which gets a
        // message of its own.
        QByteArray foreign = GoodScheduleFile();
        foreign.replace(0, 4, "DRKT");
        QTest::newRow("foreign") << foreign << false << "Invalid file!" << false;
        QTest::newRow("cannot open") << QByteArray() << false << "Error reading file!" << true;
        QTest::newRow("cancelled") << QByteArray() << true << "" << true;
    }
    void openFileFailures() {
        QFETCH(QByteArray, content);
        QFETCH(bool, cancel);
        QFETCH(QString, message);
        QFETCH(bool, refilled);
        QTemporaryDir folder;
        const QString path = folder.path() + "/sch2.bin";
        // A null array leaves the path without a file, which is how the "cannot open" row fails.
        if (!content.isNull())
            WriteBytes(path, content);
        Editor editor; // no logger attached
        CkelsitDlg& dialog = editor.dialog;
        const std::int64_t start = dialog.m_startDate;
        // These are typed into entries 0, 9 and 14 of the exchange order and never taken by a
        // successful exchange. They show whether the controls were filled again.
        const QStringList typed = {"1008=7777", "1017=typed, not taken", "1046=1"};
        Enter(&dialog, typed);
        FindControl<QCalendarWidget>(&dialog, CkelsitDlg::kEndDate)->setSelectedDate(QDate(2030, 1, 2));
        // An empty answer stands for a cancelled prompt.
        editor.prompts.answers = {cancel ? QString() : path};
        Press(&dialog, CkelsitDlg::kOpenFile);

        QCOMPARE(editor.prompts.choosers.size(), size_t(1));
        QCOMPARE(editor.prompts.choosers[0].request.initialPath, QString("sch*.bin"));
        if (message.isEmpty()) {
            QVERIFY(editor.prompts.messages.empty());
        } else {
            QVERIFY(ShowedOneMessage(editor.prompts, message, QString("Error"), MessageIcon::Warning));
            QCOMPARE(editor.prompts.messages[0].owner, &dialog);
        }
        // In all the rows the members stay as they were: neither the failed file nor the typed
        // text gets into them.
        QCOMPARE(MemberFields(dialog), kDefaults);
        QCOMPARE(dialog.m_startDate, start);
        QCOMPARE(dialog.m_endDate, start + 28800);
        // When the prompt is cancelled or the file cannot be opened, the controls go back to the
        // members and the typed text is lost. When a file was opened but its content is refused,
        // the controls keep what the user typed.
        if (refilled) {
            QCOMPARE(ShownFields(&dialog), kDefaults);
            QCOMPARE(ShownEnd(&dialog), start + 28800);
        } else {
            QStringList shown = kDefaults;
            shown[0] = typed[0];
            shown[9] = typed[1];
            shown[14] = typed[2];
            QCOMPARE(ShownFields(&dialog), shown);
            QCOMPARE(FindControl<QCalendarWidget>(&dialog, CkelsitDlg::kEndDate)->selectedDate(),
                     QDate(2030, 1, 2));
        }
    }

    void saveFailures_data() {
        QTest::addColumn<QString>("failure"); // what stands in the save's way
        QTest::addColumn<QString>("message");
        QTest::newRow("cannot open") << "missing folder"
                                     << "Error saving file!";
        QTest::newRow("link in the way") << "link"
                                         << "Error saving file!";
        QTest::newRow("write failed") << "full disk"
                                      << "Error saving data to file!";
    }
    void saveFailures() {
        QFETCH(QString, failure);
        QFETCH(QString, message);
        QTemporaryDir folder;
        QString chosen = folder.path() + "/missing/sch0.bin";
        const QString outside = folder.path() + "/outside.bin";
        // The name mine.bin is not used for the file. The save goes to sch0.bin in the same
        // folder, where the link is placed below.
        if (failure != "missing folder")
            chosen = folder.path() + "/mine.bin";
        // The link points at another file, and a save that followed it would overwrite "keep". The
        // save must fail and leave both the link and its target alone.
        if (failure == "link") {
            QFile file(outside);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("keep") == 4);
            file.close();
            QVERIFY(QFile::link(outside, folder.path() + "/sch0.bin"));
        }
        // The limit is held in an optional so that it exists for one row alone and can be lifted
        // straight after the save. At 50 bytes it stops a file of 105.
        std::optional<ScopedFileSizeLimit> fullDisk;
        if (failure == "full disk")
            fullDisk.emplace(50); // the schedule's write stops part-way
        Editor editor;
        CkelsitDlg& dialog = editor.dialog;
        Pick(&dialog, 1003, 1002, QDate(2024, 3, 10), QTime(12, 34, 56));
        // The end lies before the start and the on offset of 4500 is above the on time of 4000, so
        // normalisation has to change both, to the start and to 3999. That makes it visible even
        // when the save fails.
        Pick(&dialog, 1010, 1009, QDate(2024, 3, 1), QTime(0, 0));
        Enter(&dialog, {"1014=4500"});
        editor.prompts.answers = {chosen};
        Press(&dialog, CkelsitDlg::kSaveManual);
        fullDisk.reset();

        QVERIFY(ShowedOneMessage(editor.prompts, message, QString("Error"), MessageIcon::Warning));
        if (failure == "link") {
            QCOMPARE(FileBytes(outside), QByteArray("keep"));
            QVERIFY(QFileInfo(folder.path() + "/sch0.bin").isSymLink());
        }
        if (failure == "full disk") // a new file that could not be written whole is not left behind
            QVERIFY(!QFileInfo::exists(folder.path() + "/sch0.bin"));
        // The normalised values stay and are shown whatever the outcome.
        QCOMPARE(ShownEnd(&dialog), kFixedStart);
        QCOMPARE(dialog.m_endDate, kFixedStart);
        QCOMPARE(FindControl<QLineEdit>(&dialog, CkelsitDlg::kOnOffset)->text(), QString("3999"));
        QCOMPARE(dialog.m_settings.onOffsetMs, 3999u);
    }

    void cancelledSaveShowsTheTakenValues() {
        QTemporaryDir folder;
        Editor editor;
        CkelsitDlg& dialog = editor.dialog;
        Pick(&dialog, 1010, 1009, QDate(2024, 3, 1), QTime(0, 0)); // before the start: not normalised
        // The blanks show that the values were taken, since the field comes back as 7000 without
        // them. With that cycle the on time is 6000, so the offset of 9000 would be cut by a
        // normalisation.
        Enter(&dialog, {"1008= 7000 ", "1014=9000"});
        editor.prompts.answers = {QString()};
        Press(&dialog, CkelsitDlg::kSave7);
        QCOMPARE(editor.prompts.choosers.size(), size_t(1));
        QCOMPARE(editor.prompts.choosers[0].request.initialPath, QString("sch7.bin"));
        QVERIFY(editor.prompts.messages.empty());
        QCOMPARE(FindControl<QLineEdit>(&dialog, CkelsitDlg::kCycleTime)->text(), QString("7000"));
        // The offset is still 9000, so normalising comes after the prompt and not before it.
        QCOMPARE(FindControl<QLineEdit>(&dialog, CkelsitDlg::kOnOffset)->text(), QString("9000"));
        QCOMPARE(dialog.m_settings.cycleTimeMs, 7000u);
        QCOMPARE(ShownEnd(&dialog), std::int64_t(1709251200)); // 2024-03-01 00:00:00
        // Only the calendar's date and the picker's time of day count.
        QCOMPARE(dialog.m_endDate / 86400, std::int64_t(1709251200 / 86400));
        QCOMPARE(dialog.m_endTime % 86400, std::int64_t(0));
    }

    void meterRangeNoneIsMinusOne() {
        QTemporaryDir folder;
        Editor editor;
        CkelsitDlg& dialog = editor.dialog;
        dialog.m_settings.meterRange = -1;
        // UpdateData(false) copies the members to the controls, and UpdateData(true) copies them
        // back. A range of -1 must survive both directions.
        dialog.UpdateData(false);
        QCOMPARE(CheckedRange(&dialog), -1);
        QVERIFY(dialog.UpdateData(true));
        QCOMPARE(dialog.m_settings.meterRange, -1);
        // The step from 1 to -1 is the hard one, because an exclusive group of radio buttons does
        // not let its checked button simply be unchecked.
        for (int range : {3, 1, -1, 0}) {
            dialog.m_settings.meterRange = range;
            dialog.UpdateData(false);
            QCOMPARE(CheckedRange(&dialog), range);
        }
        dialog.m_settings.meterRange = -1;
        dialog.UpdateData(false);
        editor.prompts.answers = {folder.path() + "/sch0.bin"};
        Press(&dialog, CkelsitDlg::kSaveManual);
        QCOMPARE(FileBytes(folder.path() + "/sch0.bin").mid(8), DefaultsFrom8()); // stored as range 0
        // The 0 in the file is for the file alone; the member and the buttons still say that no
        // range is chosen.
        QCOMPARE(dialog.m_settings.meterRange, -1);
        QCOMPARE(CheckedRange(&dialog), -1);
    }

    void noteBytesTheLocaleCannotShowSurviveAnOpenAndSave() {
        QTemporaryDir folder;
        const QString path = folder.path() + "/sch1.bin";
        // The single byte e9 is not valid UTF-8 on its own. Turning the note into text and back
        // would lose it, so the bytes have to be carried through unchanged.
        WriteBytes(path, GoodScheduleFile("Caf\xe9 north"));
        Editor editor;
        CkelsitDlg& dialog = editor.dialog;
        // The answers are used in order, the first for opening and the second for saving.
        editor.prompts.answers = {path, path};
        Press(&dialog, CkelsitDlg::kOpenFile);
        QCOMPARE(dialog.m_settings.notes, std::string("Caf\xe9 north"));
        Press(&dialog, CkelsitDlg::kSave1);
        QVERIFY(editor.prompts.messages.empty());
        QCOMPARE(FileBytes(path), GoodScheduleFile("Caf\xe9 north"));

        // A note the user edits is stored as typed.
        Enter(&dialog, {"1017=Café south"});
        editor.prompts.answers = {path};
        Press(&dialog, CkelsitDlg::kSave1);
        // The note starts at offset 32. The edited text is stored as UTF-8, so the accented letter
        // takes two bytes and the text 11; two zeros follow it. The length is given because the
        // literal contains zero bytes.
        QCOMPARE(FileBytes(path).mid(32, 13), QByteArray("Caf\xc3\xa9 south\0\0", 13));
    }

    void theLoggerIsLookedForAtEveryOpenAndSave() {
        // A drive table whose logger comes and goes.
        class PluggedDriveTable : public DriveTable {
          public:
            // The list is read at each call, so the test can change roots while the editor holds
            // the same table.
            std::optional<std::vector<DriveRoot>> ListRoots() const override { return roots; }
            std::vector<DriveRoot> roots;
        };
        auto drives = std::make_shared<PluggedDriveTable>();
        QTemporaryDir logger;
        Editor editor(drives);
        const DriveRoot plugged{logger.path().toStdString() + "/", true, LoggerVolumeSerial};
        // The last round checks that a logger found earlier is forgotten once it is gone.
        for (bool attached : {false, true, false}) {
            drives->roots = attached ? std::vector<DriveRoot>{plugged} : std::vector<DriveRoot>{};
            // The recorded prompts are cleared so that each round counts its own two. No answers
            // are queued, so the presses reach the prompts but open and save nothing.
            editor.prompts.choosers.clear();
            Press(&editor.dialog, CkelsitDlg::kOpenFile);
            Press(&editor.dialog, CkelsitDlg::kSaveManual);
            QCOMPARE(editor.prompts.choosers.size(), size_t(2));
            // The schedule folder is not created on this logger, and the prompts are still
            // expected to start in it.
            const QString folder = attached ? logger.path() + "/schedule/" : QString();
            QCOMPARE(editor.prompts.choosers[0].request.initialPath, folder + "sch*.bin");
            QCOMPARE(editor.prompts.choosers[1].request.initialPath, folder + "sch0.bin");
        }
        QVERIFY(editor.prompts.messages.empty());
    }

    void mainWindowOpensOneEditor() {
        DialogHarness<CmainselectDlg> harness;
        CmainselectDlg& main = harness.dialog();
        main.ShowWindow();
        Press(&main, CmainselectDlg::kScheduleEditor);
        // The editor is looked up among the children of the main window, which shows that the
        // window owns it, and is then compared with the member.
        auto* editor = main.findChild<CkelsitDlg*>();
        QVERIFY(editor != nullptr);
        QCOMPARE(main.m_scheduleDlg, editor);
        QVERIFY(editor->isVisible());
        Enter(editor, {"1012=31"});
        Press(editor, CkelsitDlg::kDone);
        QVERIFY(!editor->isVisible());

        Press(&main, CmainselectDlg::kScheduleEditor);
        QCOMPARE(main.findChildren<CkelsitDlg*>().size(), qsizetype(1));
        QVERIFY(editor->isVisible());
        // The second press shows the same editor with its fields as they were. The number 31 is in
        // the field and, because Done took it, in the member as well.
        QCOMPARE(FindControl<QLineEdit>(editor, CkelsitDlg::kStationSeries)->text(), QString("31"));
        QCOMPARE(editor->m_settings.stationSeriesNumber, 31u);
        QVERIFY(harness.prompts.messages.empty());
    }
};

// The macro supplies main and its application object. The generated code for the Q_OBJECT class
// follows it, since the class is defined in this source file.
QTEST_MAIN(ScheduleEditorTest)
#include "ScheduleEditorTest.moc"
