#pragma once
// "Drovane TVX1/RKM1 Schedule Editor": composes one logger schedule on the
// schedule clock, resets it to the defaults, opens a schedule file and saves
// it as the manual schedule or one of schedules 1 to 7. Made once by the main
// window as a modeless tool; Done, Esc and the close box only hide it.

#include "DialogBase.h"
#include "LoggerDrive.h"
#include "ScheduleSettings.h"

#include <QIcon>

#include <cstdint>

class QButtonGroup;
class QCalendarWidget;

namespace kelsit::gui {

class CkelsitDlg : public DialogBase {
    Q_OBJECT

  public:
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
    QCalendarWidget* m_startCalendar = nullptr; // control 1003
    QCalendarWidget* m_endCalendar = nullptr;   // control 1010

  protected:
    bool OnInitDialog() override;
    bool DoDataExchange(bool save) override;

  private:
    void BuildControls();
    // Makes room for captions that the desktop's font draws wider than laid out.
    void FitCaptions();
    bool ExchangeNumber(bool save, int id, std::uint32_t& value, std::uint32_t low, std::uint32_t high);
    void ShowError(const QString& text);

    QButtonGroup* m_meterRangeGroup = nullptr;
};

} // namespace kelsit::gui
