#pragma once
// "Drovane TVX1/RKM1 Schedule Editor": composes one logger schedule on the
// schedule clock, resets it to the defaults, opens a schedule file and saves
// it as the manual schedule or one of schedules 1 to 7. Made once by the main
// window as a modeless tool; Done, Esc and the close box only hide it.

#include "DialogBase.h"
#include "logger/LoggerDrive.h"
#include "logger/ScheduleSettings.h"

#include <QIcon>

#include <cstdint>

class QButtonGroup;
class QCalendarWidget;
class QCheckBox;
class QLineEdit;
class QTimeEdit;

namespace kelsit::gui {

class CkelsitDlg : public DialogBase {
    Q_OBJECT

  public:
    // The controls' ids, which are also their object names.
    enum Control : int {
        kDone = 1,
        kOpenFile = 1000,
        kSaveManual = 1001,
        kStartTime = 1002,
        kStartDate = 1003,
        kDaily = 1004,
        kScheduleEnabled = 1005,
        kDataloggerEnabled = 1006,
        kSave1 = 1007,
        kCycleTime = 1008,
        kEndTime = 1009,
        kEndDate = 1010,
        kOffTime = 1011,
        kStationSeries = 1012,
        kChainage = 1013,
        kOnOffset = 1014,
        kOffOffset = 1015,
        kFastAcquisition = 1016,
        kNotes = 1017,
        kRange6V = 1018,
        kRange20V = 1019,
        kRange60V = 1020,
        kSave2 = 1021,
        kSave3 = 1022,
        kSave4 = 1023,
        kSave5 = 1024,
        kSave6 = 1025,
        kSave7 = 1026,
        kDefaults = 1027,
        kDigitalFilter = 1028,
        kRange150V = 1029,
        kBluetooth = 1045,
        kCycleStartsWithOn = 1046,
    };

    explicit CkelsitDlg(const AppContext& context, QWidget* parent = nullptr);

    void OnDefaults();
    void OnOpenFile();
    // The common work of the eight save buttons; number is 0 (manual) to 7.
    void SaveSchedule(std::uint8_t number);

    QIcon m_hIcon;
    std::int64_t m_clockOffset = 0; // seconds added to UTC to give the schedule clock
    LoggerDrive m_loggerDrive;
    // Second counts on the schedule clock: the date of each calendar and the
    // time of day of each time picker.
    std::int64_t m_startDate = 0;
    std::int64_t m_startTime = 0;
    std::int64_t m_endDate = 0;
    std::int64_t m_endTime = 0;
    // Every other value; its start and end are set only by a save and an open.
    ScheduleSettings m_settings;
    QCalendarWidget* m_startCalendar = nullptr;
    QCalendarWidget* m_endCalendar = nullptr;

  protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;

  private:
    void BuildControls();
    void ShowError(const QString& text);

    QTimeEdit* m_startTimePicker = nullptr;
    QTimeEdit* m_endTimePicker = nullptr;
    QLineEdit* m_cycleTime = nullptr;
    QLineEdit* m_offTime = nullptr;
    QLineEdit* m_stationSeries = nullptr;
    QLineEdit* m_chainage = nullptr;
    QLineEdit* m_onOffset = nullptr;
    QLineEdit* m_offOffset = nullptr;
    QLineEdit* m_fastAcquisition = nullptr;
    QLineEdit* m_notes = nullptr;
    QCheckBox* m_daily = nullptr;
    QCheckBox* m_scheduleEnabled = nullptr;
    QCheckBox* m_dataloggerEnabled = nullptr;
    QCheckBox* m_digitalFilter = nullptr;
    QCheckBox* m_bluetooth = nullptr;
    QCheckBox* m_cycleStartsWithOn = nullptr;
    QButtonGroup* m_meterRangeGroup = nullptr;
};

} // namespace kelsit::gui
