#include "CcalibrateDlg.h"

#include "AppIcon.h"
#include "Prompts.h"
#include "logger/CalibrationFile.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cctype>
#include <limits>
#include <optional>

namespace kelsit::gui {
namespace {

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

// A decimal integer at the start of text: leading blanks and a sign accepted,
// anything after the digits ignored. Values beyond 32 bits saturate, so they
// fail the range check rather than wrap into it.
std::optional<std::int32_t> LeadingInteger(const QString& text) {
    QByteArray bytes = text.toLocal8Bit();
    const char* p = bytes.constData();
    while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    if (!std::isdigit(static_cast<unsigned char>(*p)))
        return std::nullopt;
    long long value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        if (value <= std::numeric_limits<std::int32_t>::max())
            value = value * 10 + (*p - '0');
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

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
    connect(done, &QPushButton::clicked, this, &CcalibrateDlg::accept);
    m_saveButton = AddControl<QPushButton>(kSave, 172, 7, 72, 14, QStringLiteral("Save Calibration File"));
    connect(m_saveButton, &QPushButton::clicked, this, &CcalibrateDlg::OnSaveCalibrationFile);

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

bool CcalibrateDlg::DoDataExchange(bool save) {
    if (save) {
        std::optional<std::int32_t> voltage = LeadingInteger(m_voltageEdit->text());
        if (!voltage) {
            FailVoltage(QStringLiteral("Enter an integer."));
            return false;
        }
        m_voltage = *voltage;
        if (m_voltage < kMinVoltage || m_voltage > kMaxVoltage) {
            FailVoltage(
                QStringLiteral("Enter an integer between %1 and %2.").arg(kMinVoltage).arg(kMaxVoltage));
            return false;
        }
        m_acCalibration = m_acCheck->isChecked();
        m_calibrationType = m_types->checkedId(); // -1 when none is checked
    } else {
        m_voltageEdit->setText(QString::number(m_voltage));
        m_acCheck->setChecked(m_acCalibration);
        // An exclusive group cannot clear its checked button.
        m_types->setExclusive(false);
        for (QAbstractButton* button : m_types->buttons())
            button->setChecked(m_types->id(button) == m_calibrationType);
        m_types->setExclusive(true);
    }
    return true;
}

void CcalibrateDlg::FailVoltage(const QString& message) {
    prompts().ShowFrameworkMessage(this, message);
    m_voltageEdit->setFocus();
    m_voltageEdit->selectAll();
}

void CcalibrateDlg::OnSaveCalibrationFile() {
    if (!UpdateData(true))
        return;

    if (!LocateLoggerOrWarn(m_loggerDrive))
        return;

    std::string path = CalibrationFilePath(m_loggerDrive.m_rootPath);
    switch (WriteCalibrationFile(path, CalibrationModeCode(m_calibrationType, m_acCalibration), m_voltage)) {
    case CalibrationWriteOutcome::CannotOpen:
        prompts().ShowMessage(this, QStringLiteral("Error saving file!"), QStringLiteral("Error"),
                              MessageIcon::Warning);
        return;
    case CalibrationWriteOutcome::WriteFailed:
        prompts().ShowMessage(this, QStringLiteral("Error saving data to file!"), QStringLiteral("Error"),
                              MessageIcon::Warning);
        return;
    case CalibrationWriteOutcome::Written:
        break;
    }
    prompts().ShowMessage(
        this,
        QStringLiteral(
            "Calibration file saved successfully.  Unplug RKM1 USB connection to initiate calibration."),
        QStringLiteral("Status"), MessageIcon::None);
    accept();
}

} // namespace kelsit::gui
