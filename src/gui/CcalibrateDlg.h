#pragma once
// "Drovane TVX1/RKM1 Calibration File Utility": writes the five-byte
// calibration request (what to calibrate and the external source's voltage)
// into the logger's state folder.

#include "DialogBase.h"
#include "LoggerDrive.h"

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
    explicit CcalibrateDlg(const AppContext& context, QWidget* parent = nullptr);

    void OnSaveCalibrationFile();

    QIcon m_hIcon;
    LoggerDrive m_loggerDrive;
    std::int32_t m_voltage = 4000; // millivolts, edit 1034
    int m_acCalibration = 0;       // check box 1031
    QCheckBox* m_acCheck = nullptr;
    QLineEdit* m_voltageEdit = nullptr;
    QRadioButton* m_firstType = nullptr;
    QPushButton* m_saveButton = nullptr;
    int m_calibrationType = 0; // checked radio button 0 to 8, -1 for none

  protected:
    bool OnInitDialog() override;
    bool DoDataExchange(bool save) override;

  private:
    // Shows a validation message, then puts the focus on the voltage with its text selected.
    void FailVoltage(const QString& message);

    QButtonGroup* m_types;
};

} // namespace kelsit::gui
