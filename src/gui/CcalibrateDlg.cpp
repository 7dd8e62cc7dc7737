/*
 * Builds the calibration dialog and writes the chosen request to the logger's drive. The voltage,
 * the AC box and the radio group are copied into members by DoDataExchange, and
 * OnSaveCalibrationFile uses those members only after that exchange has succeeded. It then locates
 * the logger, derives the path from the root just found, writes the file and reports the outcome.
 * A failure leaves the dialog open, while a successful save closes it.
 */
#include "CcalibrateDlg.h"

#include "AppIcon.h"
#include "DataExchange.h"
#include "Prompts.h"
#include "base/UserTexts.h"
#include "io/Console.h"
#include "logger/CalibrationFile.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace kelsit::gui {
namespace {

// Limits in millivolts for the voltage field, so 250000 stands for 250 V.
constexpr std::int32_t kMinVoltage = 0;
constexpr std::int32_t kMaxVoltage = 250000;

struct TypeButton {
    CcalibrateDlg::Control id;
    const char* caption;
    int x, y, width, height;
};

// In group order: the index of the checked one is the calibration type.
constexpr TypeButton kTypeButtons[] = {
    {CcalibrateDlg::kRange6VAc, "6V Range AC Calibration", 7, 27, 94, 10},
    {CcalibrateDlg::kRange6VDc, "6V Range DC Calibration", 7, 36, 94, 10},
    {CcalibrateDlg::kRange20VAc, "20V Range AC Calibration", 7, 50, 98, 10},
    {CcalibrateDlg::kRange20VDc, "20V Range DC Calibration", 7, 59, 98, 10},
    {CcalibrateDlg::kRange60VAc, "60V Range AC Calibration", 7, 72, 98, 10},
    {CcalibrateDlg::kRange60VDc, "60V Range DC Calibration", 7, 81, 98, 10},
    {CcalibrateDlg::kRange150VAc, "150V Range AC Calibration", 7, 94, 102, 10},
    {CcalibrateDlg::kRange150VDc, "150V Range DC Calibration", 7, 103, 102, 10},
    {CcalibrateDlg::kAllRanges, "All Ranges (Internal DC Cal Source)", 7, 121, 129, 10},
};

} // namespace

CcalibrateDlg::CcalibrateDlg(const AppContext& context, QWidget* parent)
    : DialogBase(context, parent), m_hIcon(AppIcon()), m_loggerDrive(context.drives),
      m_types(new QButtonGroup(this)) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Drovane TVX1/RKM1 Calibration File Utility"));
    SetTemplateSize(251, 138);

    m_voltageEdit = AddControl<QLineEdit>(kVoltage, 7, 7, 41, 14);
    AddControl<QLabel>(0, 51, 10, 104, 8, QStringLiteral("External Calibration Voltage(mV)"));
    m_acCheck =
        AddControl<QCheckBox>(kAcCalibration, 140, 121, 89, 10, QStringLiteral("Perform AC Calibration"));
    auto* done = AddControl<QPushButton>(kDone, 172, 25, 72, 14, QStringLiteral("Done"));
    done->setDefault(true);
    // Done goes straight to accept and skips OnSaveCalibrationFile; the save button is what writes
    // the request.
    connect(done, &QPushButton::clicked, this, &CcalibrateDlg::accept);
    m_saveButton = AddControl<QPushButton>(kSave, 172, 7, 72, 14, QStringLiteral("Save Calibration File"));
    connect(m_saveButton, &QPushButton::clicked, this, &CcalibrateDlg::OnSaveCalibrationFile);

    // The group id is the table position, not the control id: the 20V DC button has control id
    // 1047 but group id 3. Reordering the table would change the type that is saved.
    int index = 0;
    for (const TypeButton& button : kTypeButtons) {
        auto* radio = AddControl<QRadioButton>(button.id, button.x, button.y, button.width, button.height,
                                               QString::fromLatin1(button.caption));
        // Out of the tab order; arrow keys move within the group.
        radio->setFocusPolicy(Qt::ClickFocus);
        m_types->addButton(radio, index++);
    }
    m_firstType = qobject_cast<QRadioButton*>(m_types->button(0));
}

void CcalibrateDlg::OnInitDialog() {
    DialogBase::OnInitDialog();
    setWindowIcon(m_hIcon);
}

// A refused voltage ends the exchange at once, so the AC box and the radio group are then not read
// and their members keep the earlier values.
bool CcalibrateDlg::DoDataExchange(bool save) {
    if (!ExchangeNumber(prompts(), this, save, m_voltageEdit, m_voltage, kMinVoltage, kMaxVoltage))
        return false;
    ExchangeCheck(m_acCheck, save, m_acCalibration);
    ExchangeRadio(m_types, save, m_calibrationType);
    return true;
}

void CcalibrateDlg::OnSaveCalibrationFile() {
    if (!UpdateData(true))
        return;

    if (!LocateLoggerOrWarn(m_loggerDrive))
        return;

    // Built after the logger has been located, because m_rootPath is the drive found by that call.
    const std::string path = CalibrationFilePath(m_loggerDrive.m_rootPath);
    const SmallFileWriteResult written =
        WriteCalibrationFile(path, CalibrationModeCode(m_calibrationType, m_acCalibration), m_voltage);
    // The console gets the detail for this path, while the message boxes below show one of two
    // fixed texts.
    if (written.outcome != SmallFileWrite::Written)
        ConsolePrint(DescribeSmallFileWrite(written, path) + "\r\n");
    switch (written.outcome) {
    case SmallFileWrite::CannotOpen:
    case SmallFileWrite::InTheWay:
        prompts().ShowMessage(this, QString::fromUtf8(kSaveFileErrorMessage), QStringLiteral("Error"),
                              MessageIcon::Warning);
        return;
    case SmallFileWrite::WriteFailed:
        prompts().ShowMessage(this, QString::fromUtf8(kSaveDataErrorMessage), QStringLiteral("Error"),
                              MessageIcon::Warning);
        return;
    case SmallFileWrite::Written:
        break;
    }
    // Reached only when the file was written, since both failure branches return above.
    prompts().ShowMessage(this, QString::fromUtf8(kCalibrationSavedMessage), QStringLiteral("Status"),
                          MessageIcon::None);
    accept();
}

} // namespace kelsit::gui
