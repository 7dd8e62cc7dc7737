/*
 * Edits a logger schedule and reads or writes it as a schedule file. Start and end are second
 * counts, each kept in two members, one for the calendar and one for the time picker; the other
 * fields live in m_settings. DoDataExchange moves them between members and controls, so code that
 * changes members calls UpdateData(false) to show them, and SaveSchedule calls UpdateData(true)
 * before using them. SaveSchedule then joins each pair into one count, normalizes the settings and
 * writes the file. OnInitDialog fixes the clock offset first, since the default times are computed
 * from it.
 */
#include "CkelsitDlg.h"

#include "AppIcon.h"
#include "DataExchange.h"
#include "PathText.h"
#include "Prompts.h"
#include "base/UserTexts.h"
#include "io/Console.h"
#include "logger/ScheduleClock.h"
#include "logger/ScheduleFile.h"
#include "logger/ScheduleRanges.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimeEdit>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

namespace kelsit::gui {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int64_t kDefaultLength = 28800; // a new schedule runs for 8 hours
constexpr qint64 kJulianDayOf1970 = 2440588;   // count 0 is 1970-01-01 00:00:00

// The days a calendar offers: the clock starts in 1970, and later than 3000
// no logger will be waiting.
QDate FirstDate() {
    return QDate(1970, 1, 1);
}
QDate LastDate() {
    return QDate(3000, 12, 31);
}

// Division that rounds down for a positive divisor, so counts before 1970 land on the right day:
// -1 / 86400 is 0 in C++, but the remainder -1 lowers the result to day -1, which is 1969-12-31.
std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor) {
    return value / divisor - (value % divisor < 0 ? 1 : 0);
}

// A count on the schedule clock read as a plain calendar value: whole days of
// 86400 seconds from 1970-01-01, no time zone.
QDate DateOfCount(std::int64_t count) {
    return QDate::fromJulianDay(kJulianDayOf1970 + FloorDiv(count, kSecondsPerDay));
}
QTime TimeOfDayOfCount(std::int64_t count) {
    // The floored day leaves 0 to 86399 seconds even for negative counts: -1 gives -1 + 86400 =
    // 86399, or 23:59:59. The milliseconds therefore fit an int.
    std::int64_t seconds = count - FloorDiv(count, kSecondsPerDay) * kSecondsPerDay;
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(seconds) * 1000);
}
std::int64_t CountOfDate(QDate date) {
    return (date.toJulianDay() - kJulianDayOf1970) * kSecondsPerDay;
}
std::int64_t CountOfTimeOfDay(QTime time) {
    // Whole seconds only; any milliseconds of the time are dropped.
    return time.msecsSinceStartOfDay() / 1000;
}

void ExchangeDate(QCalendarWidget* calendar, bool save, std::int64_t& value) {
    if (save) {
        // The calendar carries only a date; the member keeps its time of day.
        value = JoinDateAndTime(CountOfDate(calendar->selectedDate()), value);
    } else {
        // A count outside the calendar's range is shown as the nearest day offered. The member
        // itself changes only when the controls are read.
        calendar->setSelectedDate(std::clamp(DateOfCount(value), FirstDate(), LastDate()));
    }
}

// The counterpart of ExchangeDate: the picker carries only a time of day, and the member keeps its
// date.
void ExchangeTimeOfDay(QTimeEdit* picker, bool save, std::int64_t& value) {
    if (save)
        value = JoinDateAndTime(value, CountOfTimeOfDay(picker->time()));
    else
        picker->setTime(TimeOfDayOfCount(value));
}

// The folder part of path with its trailing separator; empty for a bare name.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

CkelsitDlg::CkelsitDlg(const AppContext& context, QWidget* parent)
    : DialogBase(context, parent), m_hIcon(AppIcon()), m_loggerDrive(context.drives) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Drovane TVX1/RKM1 Schedule Editor"));
    SetTemplateSize(439, 289);
    BuildControls();
}

void CkelsitDlg::BuildControls() {
    // Group boxes and labels take id 0, as nothing here refers to them later.
    auto group = [this](int x, int y, int width, int height, const char* title) {
        AddControl<QGroupBox>(0, x, y, width, height)->setTitle(QString::fromLatin1(title));
    };
    auto calendar = [this](Control id, int x, int y) {
        auto* control = AddControl<QCalendarWidget>(id, x, y, 140, 100);
        control->setDateRange(FirstDate(), LastDate());
        control->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        control->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
        return control;
    };
    auto timePicker = [this](Control id, int x, int y) {
        auto* control = AddControl<QTimeEdit>(id, x, y, 140, 15);
        // The counts carry no time zone, so the picker must not apply the local one, where a
        // change to summer time can make an hour invalid.
        control->setTimeSpec(Qt::UTC);
        control->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        return control;
    };
    // An edit field with its caption as a label to its right.
    auto field = [this](Control id, int y, const char* label) {
        auto* control = AddControl<QLineEdit>(id, 171, y, 40, 14);
        AddControl<QLabel>(0, 215, y + 3, 128, 8, QString::fromLatin1(label));
        return control;
    };
    auto check = [this](Control id, int x, int y, int width, const char* caption) {
        return AddControl<QCheckBox>(id, x, y, width, 10, QString::fromLatin1(caption));
    };
    auto button = [this](Control id, int y, int height, const char* caption) {
        return AddControl<QPushButton>(id, 356, y, 72, height, QString::fromLatin1(caption));
    };

    group(7, 7, 154, 136, "Schedule Start");
    m_startCalendar = calendar(kStartDate, 14, 17);
    m_startTimePicker = timePicker(kStartTime, 14, 121);
    group(7, 145, 154, 136, "Schedule End");
    m_endCalendar = calendar(kEndDate, 14, 156);
    m_endTimePicker = timePicker(kEndTime, 14, 260);
    group(165, 7, 181, 68, "Schedule Details");
    m_cycleTime = field(kCycleTime, 18, "Cycle Time(ms)");
    m_offTime = field(kOffTime, 33, "Off Time(ms)");
    m_daily = check(kDaily, 171, 48, 71, "Daily");
    m_scheduleEnabled = check(kScheduleEnabled, 171, 59, 72, "Schedule Enabled");
    group(166, 79, 181, 202, "Datalogger");
    m_dataloggerEnabled = check(kDataloggerEnabled, 171, 91, 79, "Datalogger Enabled");
    m_stationSeries = field(kStationSeries, 102, "Station Series Number");
    m_chainage = field(kChainage, 117, "Chainage(meters)");
    m_onOffset = field(kOnOffset, 132, "On Offset(ms)");
    m_offOffset = field(kOffOffset, 147, "Off Offset(ms)");
    m_fastAcquisition = field(kFastAcquisition, 162, "Fast Acquisition Inteval(minutes)");
    group(172, 178, 168, 54, "Meter Range");
    m_meterRangeGroup = new QButtonGroup(this);
    const struct {
        Control id;
        int y, width;
        const char* caption;
    } ranges[] = {{kRange6V, 189, 99, "+/-6V peak (+/-12V peak)"},
                  {kRange20V, 199, 56, "+/-20V peak"},
                  {kRange60V, 209, 56, "+/-60V peak"},
                  {kRange150V, 220, 60, "+/-150V peak"}};
    // The position becomes the button's id in the group and so the number exchanged with
    // meterRange; +/-60V peak, for example, is 2. Reordering the table would change what the
    // stored numbers mean.
    for (int position = 0; position < 4; ++position) {
        const auto& range = ranges[position];
        m_meterRangeGroup->addButton(AddControl<QRadioButton>(range.id, 177, range.y, range.width, 10,
                                                              QString::fromLatin1(range.caption)),
                                     position);
    }
    m_digitalFilter = check(kDigitalFilter, 174, 235, 81, "Digital Filter Enabled");
    AddControl<QLabel>(0, 171, 250, 20, 8, QStringLiteral("Notes"));
    m_notes = AddControl<QLineEdit>(kNotes, 171, 260, 169, 14);

    QPushButton* done = button(kDone, 14, 16, "Done");
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &CkelsitDlg::accept);
    connect(button(kDefaults, 94, 14, "Defaults"), &QPushButton::clicked, this, &CkelsitDlg::OnDefaults);
    connect(button(kOpenFile, 111, 14, "Open File"), &QPushButton::clicked, this, &CkelsitDlg::OnOpenFile);
    const struct {
        Control id;
        int y;
        const char* caption;
    } saves[] = {{kSaveManual, 131, "Save Schedule MAN"}, {kSave1, 150, "Save Schedule 1"},
                 {kSave2, 169, "Save Schedule 2"},        {kSave3, 188, "Save Schedule 3"},
                 {kSave4, 207, "Save Schedule 4"},        {kSave5, 226, "Save Schedule 5"},
                 {kSave6, 245, "Save Schedule 6"},        {kSave7, 264, "Save Schedule 7"}};
    // The position is also the schedule number: 0 is the MAN button, 1 to 7 are the numbered ones.
    // It is captured by value, since the loop variable is gone when a button is clicked.
    for (std::uint8_t number = 0; number < 8; ++number) {
        connect(button(saves[number].id, saves[number].y, 14, saves[number].caption), &QPushButton::clicked,
                this, [this, number] { SaveSchedule(number); });
    }
    m_bluetooth = check(kBluetooth, 257, 235, 74, "Bluetooth Enabled");
    m_cycleStartsWithOn = check(kCycleStartsWithOn, 243, 48, 99, "Cycle Starts With On Time");
}

void CkelsitDlg::OnInitDialog() {
    DialogBase::OnInitDialog();
    setWindowIcon(m_hIcon);
    // Needed by ScheduleClockNow below, and kept for OnDefaults.
    m_clockOffset = ComputeClockOffset();
    // For the rest of the session, converted files are named in UTC (the
    // extraction tool shares this choice through the context).
    Context().nameStamps->SwitchToUtc();
    m_startDate = m_startTime = ScheduleClockNow(m_clockOffset);
    // Both members of a pair hold the full count, so an end past midnight carries the next date: a
    // start at 20:00:00 plus 28800 seconds ends at 04:00:00 the day after.
    m_endDate = m_endTime = m_startDate + kDefaultLength;
    UpdateData(false);
    // Centres the window: with a free area of 1920 by 1080, centre 959,539, an 800 by 600 window
    // with centre 399,299 goes to 560,240.
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

// Runs in both directions and stops at the first number that is refused. When reading, fields
// handled before it are then already stored in the members and the later ones are not, so the
// members are a mixture after a false result.
bool CkelsitDlg::DoDataExchange(bool save) {
    ScheduleSettings& s = m_settings;
    ExchangeTimeOfDay(m_startTimePicker, save, m_startTime);
    ExchangeDate(m_startCalendar, save, m_startDate);
    ExchangeDate(m_endCalendar, save, m_endDate);
    ExchangeTimeOfDay(m_endTimePicker, save, m_endTime);
    const auto number = [&](QLineEdit* field, const ScheduleNumberRange& range) {
        return ExchangeNumber(prompts(), this, save, field, s, range);
    };
    if (!number(m_cycleTime, kCycleTimeRange) || !number(m_offTime, kOffTimeRange))
        return false;
    ExchangeCheck(m_daily, save, s.daily);
    ExchangeCheck(m_scheduleEnabled, save, s.scheduleEnabled);
    ExchangeCheck(m_dataloggerEnabled, save, s.dataloggerEnabled);
    if (!number(m_stationSeries, kStationSeriesRange) || !number(m_chainage, kChainageRange) ||
        !number(m_onOffset, kOnOffsetRange) || !number(m_offOffset, kOffOffsetRange))
        return false;
    ExchangeText(m_notes, save, s.notes);
    if (!number(m_fastAcquisition, kFastAcquisitionRange))
        return false;
    ExchangeRadio(m_meterRangeGroup, save, s.meterRange);
    ExchangeCheck(m_digitalFilter, save, s.digitalFilterEnabled);
    ExchangeCheck(m_bluetooth, save, s.bluetoothEnabled);
    ExchangeCheck(m_cycleStartsWithOn, save, s.cycleStartsWithOnTime);
    return true;
}

void CkelsitDlg::OnDefaults() {
    // The dates and times are set anew from the current clock, not put back to the values the
    // dialog opened with.
    m_startDate = m_startTime = ScheduleClockNow(m_clockOffset);
    m_endDate = m_endTime = m_startDate + kDefaultLength;
    // The digital filter is a property of the installation, not of one schedule:
    // it stays as the box shows it.
    const bool digitalFilter = m_digitalFilter->isChecked();
    // The box was read above because m_settings may lag behind the screen; UpdateData(false) would
    // otherwise overwrite a change not yet read.
    m_settings = ScheduleSettings{};
    m_settings.digitalFilterEnabled = digitalFilter;
    UpdateData(false);
}

void CkelsitDlg::OnOpenFile() {
    // Not finding the logger is no error here; the chooser then starts from the bare pattern.
    m_loggerDrive.Locate();
    FileChooser chooser;
    chooser.initialPath = m_loggerDrive.m_found ? PathText(ScheduleFilePattern(m_loggerDrive.m_rootPath))
                                                : QStringLiteral("sch*.bin");
    chooser.defaultExtension = QStringLiteral("bin");
    chooser.filter = QStringLiteral("Schedule Files (sch*.bin)");
    const std::optional<QString> chosen = prompts().ChooseOpenFile(this, chooser);
    if (!chosen) {
        UpdateData(false);
        return;
    }
    switch (ReadScheduleFile(PathBytes(*chosen), m_settings)) {
    case ScheduleReadOutcome::Read:
        // The settings hold one count for the start and one for the end, so both members of a pair
        // get it, one for its date and one for its time of day.
        m_startDate = m_startTime = m_settings.scheduleStart;
        m_endDate = m_endTime = m_settings.scheduleEnd;
        UpdateData(false);
        break;
    case ScheduleReadOutcome::CannotOpen:
    case ScheduleReadOutcome::NotRegularFile:
        ShowError(QString::fromUtf8(kScheduleReadErrorMessage));
        UpdateData(false);
        break;
    case ScheduleReadOutcome::ReadShort:
        ShowError(QString::fromUtf8(kScheduleReadErrorMessage));
        break;
    case ScheduleReadOutcome::NotScheduleFile:
        ShowError(QString::fromUtf8(kInvalidScheduleFileMessage));
        break;
    }
}

void CkelsitDlg::SaveSchedule(std::uint8_t number) {
    // Located again at each save, so the proposed path follows the drive as it is found now.
    m_loggerDrive.Locate();
    if (!UpdateData(true)) {
        // A refused entry ends the save before anything is written, and the controls go back to
        // what the members hold.
        UpdateData(false);
        return;
    }
    // The number picks the fixed file name, which serves as the proposal, the filter and the final
    // name.
    const std::string name = ScheduleFileName(number);
    FileChooser chooser;
    chooser.initialPath =
        m_loggerDrive.m_found ? PathText(ScheduleFilePath(m_loggerDrive.m_rootPath, name)) : PathText(name);
    chooser.defaultExtension = QStringLiteral("bin");
    chooser.filter = QStringLiteral("Schedule %1 Files (%2)").arg(number).arg(PathText(name));
    chooser.confirmOverwrite = true;
    const std::optional<QString> chosen = prompts().ChooseSaveFile(this, chooser);
    if (!chosen) {
        UpdateData(false);
        return;
    }
    // The logger looks for its schedules by name: whatever name was typed, the
    // file goes into the chosen folder under the schedule's own name.
    const std::string target = FolderOf(PathBytes(*chosen)) + name;

    // After the exchange only the date of m_startDate and the time of day of m_startTime come from
    // the controls. With both at 100000, picking 1970-01-03 and 01:00:00 gives 186400 and 90000;
    // joined, they make 172800 + 3600 = 176400.
    m_startDate = m_startTime = JoinDateAndTime(m_startDate, m_startTime);
    m_endDate = m_endTime = JoinDateAndTime(m_endDate, m_endTime);
    m_settings.scheduleStart = m_startDate;
    m_settings.scheduleEnd = m_endDate;
    // Must come after the joined counts are stored, as it works on m_settings alone.
    NormalizeSchedule(m_settings);
    // NormalizeSchedule may have changed the end, so both end members take it back and the
    // controls show the end that goes into the file.
    m_endDate = m_endTime = m_settings.scheduleEnd;

    const SmallFileWriteResult written = WriteScheduleFile(target, m_settings);
    if (written.outcome != SmallFileWrite::Written)
        ConsolePrint(DescribeSmallFileWrite(written, target) + "\r\n");
    switch (written.outcome) {
    case SmallFileWrite::Written:
        break;
    case SmallFileWrite::CannotOpen:
    case SmallFileWrite::InTheWay:
        ShowError(QString::fromUtf8(kSaveFileErrorMessage));
        break;
    case SmallFileWrite::WriteFailed:
        ShowError(QString::fromUtf8(kSaveDataErrorMessage));
        break;
    }
    // Runs after a failed write too, so the screen shows the joined and normalized values in
    // either case.
    UpdateData(false);
}

void CkelsitDlg::ShowError(const QString& text) {
    prompts().ShowMessage(this, text, QStringLiteral("Error"), MessageIcon::Warning);
}

} // namespace kelsit::gui
