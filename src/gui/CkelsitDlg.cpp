#include "CkelsitDlg.h"

#include "AppIcon.h"
#include "LocalTimeSetting.h"
#include "Prompts.h"
#include "ScheduleClock.h"
#include "ScheduleFile.h"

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
#include <climits>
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

std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor) {
    return value / divisor - (value % divisor < 0 ? 1 : 0);
}

// A count on the schedule clock read as a plain calendar value: whole days of
// 86400 seconds from 1970-01-01, no time zone.
QDate DateOfCount(std::int64_t count) {
    return QDate::fromJulianDay(kJulianDayOf1970 + FloorDiv(count, kSecondsPerDay));
}
QTime TimeOfDayOfCount(std::int64_t count) {
    std::int64_t seconds = count - FloorDiv(count, kSecondsPerDay) * kSecondsPerDay;
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(seconds) * 1000);
}
std::int64_t CountOfDate(QDate date) {
    return (date.toJulianDay() - kJulianDayOf1970) * kSecondsPerDay;
}
std::int64_t CountOfTimeOfDay(QTime time) {
    return time.msecsSinceStartOfDay() / 1000;
}

// Blanks around one or more decimal digits; larger values than any range
// saturate, so they are reported as out of range rather than as not a number.
std::optional<std::uint64_t> ParseUnsigned(const QString& text) {
    const QString digits = text.trimmed();
    if (digits.isEmpty())
        return std::nullopt;
    constexpr std::uint64_t kCap = std::numeric_limits<std::uint32_t>::max() + std::uint64_t{1};
    std::uint64_t value = 0;
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = std::min(kCap, value * 10 + static_cast<std::uint64_t>(c.unicode() - '0'));
    }
    return value;
}

void ExchangeDate(const QWidget* window, bool save, int id, std::int64_t& value) {
    auto* calendar = FindControl<QCalendarWidget>(window, id);
    if (save) {
        // The calendar carries only a date; the member keeps its time of day.
        value = JoinDateAndTime(CountOfDate(calendar->selectedDate()), value);
    } else {
        calendar->setSelectedDate(std::clamp(DateOfCount(value), FirstDate(), LastDate()));
    }
}

void ExchangeTimeOfDay(const QWidget* window, bool save, int id, std::int64_t& value) {
    auto* picker = FindControl<QTimeEdit>(window, id);
    if (save)
        value = JoinDateAndTime(value, CountOfTimeOfDay(picker->time()));
    else
        picker->setTime(TimeOfDayOfCount(value));
}

void ExchangeCheck(const QWidget* window, bool save, int id, bool& value) {
    auto* box = FindControl<QCheckBox>(window, id);
    if (save)
        value = box->isChecked();
    else
        box->setChecked(value);
}

void ExchangeText(const QWidget* window, bool save, int id, std::string& value) {
    auto* field = FindControl<QLineEdit>(window, id);
    const QString shown = QString::fromLocal8Bit(QByteArray::fromStdString(value));
    if (save) {
        // A note from a file may hold bytes the locale cannot show; while the
        // text stays as shown they are kept as they are, not re-encoded.
        if (field->text() != shown)
            value = field->text().toLocal8Bit().toStdString();
    } else {
        field->setText(shown);
        field->setCursorPosition(0);
    }
}

void ExchangeRadio(QButtonGroup* group, bool save, int& value) {
    if (save) {
        value = group->checkedId(); // -1 when none is on
        return;
    }
    // An exclusive group refuses to turn its last button off.
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons())
        button->setChecked(group->id(button) == value);
    group->setExclusive(true);
}

QString PathText(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string PathBytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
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
    FitCaptions();
}

void CkelsitDlg::BuildControls() {
    auto group = [this](int x, int y, int width, int height, const char* title) {
        AddControl<QGroupBox>(0, x, y, width, height)->setTitle(QString::fromLatin1(title));
    };
    auto calendar = [this](int id, int x, int y) {
        auto* control = AddControl<QCalendarWidget>(id, x, y, 140, 100);
        control->setDateRange(FirstDate(), LastDate());
        control->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        control->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    };
    auto timePicker = [this](int id, int x, int y) {
        auto* control = AddControl<QTimeEdit>(id, x, y, 140, 15);
        control->setTimeSpec(Qt::UTC);
        control->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    };
    // An edit field with its caption as a label to its right.
    auto field = [this](int id, int y, const char* label) {
        AddControl<QLineEdit>(id, 171, y, 40, 14);
        AddControl<QLabel>(0, 215, y + 3, 128, 8, QString::fromLatin1(label));
    };
    auto check = [this](int id, int x, int y, int width, const char* caption) {
        AddControl<QCheckBox>(id, x, y, width, 10, QString::fromLatin1(caption));
    };
    auto button = [this](int id, int y, int height, const char* caption) {
        return AddControl<QPushButton>(id, 356, y, 72, height, QString::fromLatin1(caption));
    };

    group(7, 7, 154, 136, "Schedule Start");
    calendar(1003, 14, 17);
    timePicker(1002, 14, 121);
    group(7, 145, 154, 136, "Schedule End");
    calendar(1010, 14, 156);
    timePicker(1009, 14, 260);
    group(165, 7, 181, 68, "Schedule Details");
    field(1008, 18, "Cycle Time(ms)");
    field(1011, 33, "Off Time(ms)");
    check(1004, 171, 48, 71, "Daily");
    check(1005, 171, 59, 72, "Schedule Enabled");
    group(166, 79, 181, 202, "Datalogger");
    check(1006, 171, 91, 79, "Datalogger Enabled");
    field(1012, 102, "Station Series Number");
    field(1013, 117, "Chainage(meters)");
    field(1014, 132, "On Offset(ms)");
    field(1015, 147, "Off Offset(ms)");
    field(1016, 162, "Fast Acquisition Inteval(minutes)");
    group(172, 178, 168, 54, "Meter Range");
    m_meterRangeGroup = new QButtonGroup(this);
    const struct {
        int id, y, width;
        const char* caption;
    } ranges[] = {{1018, 189, 99, "+/-6V peak (+/-12V peak)"},
                  {1019, 199, 56, "+/-20V peak"},
                  {1020, 209, 56, "+/-60V peak"},
                  {1029, 220, 60, "+/-150V peak"}};
    for (int position = 0; position < 4; ++position) {
        const auto& range = ranges[position];
        m_meterRangeGroup->addButton(AddControl<QRadioButton>(range.id, 177, range.y, range.width, 10,
                                                              QString::fromLatin1(range.caption)),
                                     position);
    }
    check(1028, 174, 235, 81, "Digital Filter Enabled");
    AddControl<QLabel>(0, 171, 250, 20, 8, QStringLiteral("Notes"));
    AddControl<QLineEdit>(1017, 171, 260, 169, 14);

    QPushButton* done = button(1, 14, 16, "Done");
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &CkelsitDlg::accept);
    connect(button(1027, 94, 14, "Defaults"), &QPushButton::clicked, this, &CkelsitDlg::OnDefaults);
    connect(button(1000, 111, 14, "Open File"), &QPushButton::clicked, this, &CkelsitDlg::OnOpenFile);
    const struct {
        int id, y;
        const char* caption;
    } saves[] = {{1001, 131, "Save Schedule MAN"}, {1007, 150, "Save Schedule 1"},
                 {1021, 169, "Save Schedule 2"},   {1022, 188, "Save Schedule 3"},
                 {1023, 207, "Save Schedule 4"},   {1024, 226, "Save Schedule 5"},
                 {1025, 245, "Save Schedule 6"},   {1026, 264, "Save Schedule 7"}};
    for (std::uint8_t number = 0; number < 8; ++number) {
        connect(button(saves[number].id, saves[number].y, 14, saves[number].caption), &QPushButton::clicked,
                this, [this, number] { SaveSchedule(number); });
    }
    check(1045, 257, 235, 74, "Bluetooth Enabled");
    check(1046, 243, 48, 99, "Cycle Starts With On Time");
}

void CkelsitDlg::FitCaptions() {
    const QList<QWidget*> controls = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    auto isCaption = [](const QWidget* control) {
        return qobject_cast<const QLabel*>(control) != nullptr ||
               qobject_cast<const QCheckBox*>(control) != nullptr ||
               qobject_cast<const QRadioButton*>(control) != nullptr;
    };
    auto sameRow = [](const QRect& a, const QRect& b) {
        return a.top() <= b.bottom() && b.top() <= a.bottom();
    };
    // The inner right edge of the innermost group box around a control, or the window's margin.
    auto rightEdge = [&](const QWidget* control) {
        int edge = width() - Units().X(4);
        for (const QWidget* box : controls) {
            if (qobject_cast<const QGroupBox*>(box) &&
                box->geometry().contains(control->geometry().topLeft()))
                edge = std::min(edge, box->geometry().right() - Units().X(3));
        }
        return edge;
    };
    // The nearest control on the same row to the right of (or to the left of) control.
    auto neighbour = [&](const QWidget* control, bool right) -> QWidget* {
        QWidget* nearest = nullptr;
        const QRect place = control->geometry();
        for (QWidget* other : controls) {
            const QRect at = other->geometry();
            if (other == control || qobject_cast<QGroupBox*>(other) || !sameRow(place, at))
                continue;
            if (right && at.left() > place.left() && (!nearest || at.left() < nearest->x()))
                nearest = other;
            if (!right && at.left() < place.left() && (!nearest || at.left() > nearest->x()))
                nearest = other;
        }
        return nearest;
    };
    const int gap = Units().X(2);
    for (QWidget* control : controls) {
        QRect place = control->geometry();
        const int needed = control->sizeHint().width();
        if (!isCaption(control) || needed <= place.width())
            continue;
        // Widen to the right, short of the neighbour and inside the group box.
        QWidget* next = neighbour(control, true);
        const int limit = std::min(rightEdge(control), next ? next->x() - gap : INT_MAX);
        place.setWidth(std::max(place.width(), std::min(needed, limit - place.left())));
        int missing = needed - place.width();
        // A caption neighbour with room to spare on its right moves over.
        if (missing > 0 && next && isCaption(next)) {
            const int nextEnd = next->x() + std::max(next->width(), next->sizeHint().width());
            const int shift = std::min(missing, rightEdge(next) - nextEnd);
            if (shift > 0) {
                next->move(next->x() + shift, next->y());
                place.setWidth(place.width() + shift);
                missing -= shift;
            }
        }
        // A control with free space to its left starts earlier.
        QWidget* previous = neighbour(control, false);
        if (missing > 0 && previous && isCaption(previous)) {
            const int previousEnd = previous->x() + previous->sizeHint().width();
            const int shift = std::min(missing, place.left() - gap - previousEnd);
            if (shift > 0) {
                place.setLeft(place.left() - shift);
                previous->resize(std::min(previous->width(), place.left() - gap - previous->x()),
                                 previous->height());
            }
        }
        control->setGeometry(place);
    }
}

bool CkelsitDlg::OnInitDialog() {
    DialogBase::OnInitDialog();
    setWindowIcon(m_hIcon);
    m_clockOffset = ComputeClockOffset();
    // From here on every local-time conversion in the process, the names of
    // converted files included, gives UTC.
    SwitchLocalTimeToUtc();
    m_startDate = m_startTime = ScheduleClockNow(m_clockOffset);
    m_endDate = m_endTime = m_startDate + kDefaultLength;
    UpdateData(false);
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    return true;
}

bool CkelsitDlg::DoDataExchange(bool save) {
    ScheduleSettings& s = m_settings;
    ExchangeTimeOfDay(this, save, 1002, m_startTime);
    ExchangeDate(this, save, 1003, m_startDate);
    ExchangeDate(this, save, 1010, m_endDate);
    ExchangeTimeOfDay(this, save, 1009, m_endTime);
    if (!ExchangeNumber(save, 1008, s.cycleTimeMs, 0, 60000) ||
        !ExchangeNumber(save, 1011, s.offTimeMs, 0, 60000))
        return false;
    ExchangeCheck(this, save, 1004, s.daily);
    ExchangeCheck(this, save, 1005, s.scheduleEnabled);
    ExchangeCheck(this, save, 1006, s.dataloggerEnabled);
    if (!ExchangeNumber(save, 1012, s.stationSeriesNumber, 0, 9999999) ||
        !ExchangeNumber(save, 1013, s.chainageMeters, 0, 999999) ||
        !ExchangeNumber(save, 1014, s.onOffsetMs, 0, 60000) ||
        !ExchangeNumber(save, 1015, s.offOffsetMs, 0, 60000))
        return false;
    ExchangeText(this, save, 1017, s.notes);
    if (!ExchangeNumber(save, 1016, s.fastAcquisitionMinutes, 0, 65535))
        return false;
    ExchangeRadio(m_meterRangeGroup, save, s.meterRange);
    m_startCalendar = FindControl<QCalendarWidget>(this, 1003);
    m_endCalendar = FindControl<QCalendarWidget>(this, 1010);
    ExchangeCheck(this, save, 1028, s.digitalFilterEnabled);
    ExchangeCheck(this, save, 1045, s.bluetoothEnabled);
    ExchangeCheck(this, save, 1046, s.cycleStartsWithOnTime);
    return true;
}

bool CkelsitDlg::ExchangeNumber(bool save, int id, std::uint32_t& value, std::uint32_t low,
                                std::uint32_t high) {
    auto* field = FindControl<QLineEdit>(this, id);
    if (!save) {
        field->setText(QString::number(value));
        return true;
    }
    QString problem;
    const std::optional<std::uint64_t> number = ParseUnsigned(field->text());
    if (!number)
        problem = QStringLiteral("Enter a positive integer.");
    else if (*number < low || *number > high)
        problem = QStringLiteral("Enter an integer between %1 and %2.").arg(low).arg(high);
    if (!problem.isEmpty()) {
        prompts().ShowFrameworkMessage(this, problem);
        field->setFocus();
        field->selectAll();
        return false;
    }
    value = static_cast<std::uint32_t>(*number);
    return true;
}

void CkelsitDlg::OnDefaults() {
    m_startDate = m_startTime = ScheduleClockNow(m_clockOffset);
    m_endDate = m_endTime = m_startDate + kDefaultLength;
    // The digital filter is a property of the installation, not of one schedule:
    // it stays as the box shows it.
    const bool digitalFilter = FindControl<QCheckBox>(this, 1028)->isChecked();
    m_settings = ScheduleSettings{};
    m_settings.digitalFilterEnabled = digitalFilter;
    UpdateData(false);
}

void CkelsitDlg::OnOpenFile() {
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
        m_startDate = m_startTime = m_settings.scheduleStart;
        m_endDate = m_endTime = m_settings.scheduleEnd;
        UpdateData(false);
        break;
    case ScheduleReadOutcome::CannotOpen:
    case ScheduleReadOutcome::NotRegularFile:
        ShowError(QStringLiteral("Error reading file!"));
        UpdateData(false);
        break;
    case ScheduleReadOutcome::ReadShort:
        ShowError(QStringLiteral("Error reading file!"));
        break;
    case ScheduleReadOutcome::NotScheduleFile:
        ShowError(QStringLiteral("Invalid file!"));
        break;
    }
}

void CkelsitDlg::SaveSchedule(std::uint8_t number) {
    m_loggerDrive.Locate();
    if (!UpdateData(true)) {
        UpdateData(false);
        return;
    }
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

    m_startDate = m_startTime = JoinDateAndTime(m_startDate, m_startTime);
    m_endDate = m_endTime = JoinDateAndTime(m_endDate, m_endTime);
    m_settings.scheduleStart = m_startDate;
    m_settings.scheduleEnd = m_endDate;
    NormalizeSchedule(m_settings);
    m_endDate = m_endTime = m_settings.scheduleEnd;

    switch (WriteScheduleFile(target, m_settings)) {
    case ScheduleWriteOutcome::Written:
        break;
    case ScheduleWriteOutcome::CannotOpen:
        ShowError(QStringLiteral("Error saving file!"));
        break;
    case ScheduleWriteOutcome::WriteFailed:
        ShowError(QStringLiteral("Error saving data to file!"));
        break;
    }
    UpdateData(false);
}

void CkelsitDlg::ShowError(const QString& text) {
    prompts().ShowMessage(this, text, QStringLiteral("Error"), MessageIcon::Warning);
}

} // namespace kelsit::gui
