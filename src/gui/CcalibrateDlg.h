#pragma once
// "Drovane TVX1/RKM1 Calibration File Utility": writes the five-byte
// calibration request (what to calibrate and the external source's voltage)
// into the logger's state folder.

#include "DialogBase.h"
#include "logger/LoggerDrive.h"

#include <QIcon>

#include <cstdint>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kelsit::gui {

class CcalibrateDlg : public DialogBase {
    Q_OBJECT

  public:
    // The controls' ids, which are also their object names.
    enum Control : int {
        kDone = 1,
        kSave = 1028,
        kAcCalibration = 1031,
        kVoltage = 1034,
        kRange6VAc = 1044, // the first of the nine calibration types, in group order
        kRange6VDc = 1045,
        kRange20VAc = 1046,
        kRange20VDc = 1047,
        kRange60VAc = 1048,
        kRange60VDc = 1049,
        kRange150VAc = 1050,
        kRange150VDc = 1051,
        kAllRanges = 1052,
    };

    explicit CcalibrateDlg(const AppContext& context, QWidget* parent = nullptr);

    void OnSaveCalibrationFile();

    QIcon m_hIcon;
    LoggerDrive m_loggerDrive;
    std::int32_t m_voltage = 4000; // millivolts
    bool m_acCalibration = false;
    QCheckBox* m_acCheck = nullptr;
    QLineEdit* m_voltageEdit = nullptr;
    QRadioButton* m_firstType = nullptr;
    QPushButton* m_saveButton = nullptr;
    int m_calibrationType = 0; // checked radio button 0 to 8, -1 for none

  protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;

  private:
    QButtonGroup* m_types;
};

} // namespace kelsit::gui
