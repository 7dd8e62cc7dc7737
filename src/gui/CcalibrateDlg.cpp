#include "CcalibrateDlg.h"

#include "AppIcon.h"
#include "CalibrationFile.h"
#include "Prompts.h"
#include "UserTexts.h"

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
    int id;
    const char* caption;
    int x, y, width, height;
};

// In group order: the index of the checked one is the calibration type.
constexpr TypeButton kTypeButtons[] = {
    {1044, "6V Range AC Calibration", 7, 27, 94, 10},
    {1045, "6V Range DC Calibration", 7, 36, 94, 10},
    {1046, "20V Range AC Calibration", 7, 50, 98, 10},
    {1047, "20V Range DC Calibration", 7, 59, 98, 10},
    {1048, "60V Range AC Calibration", 7, 72, 98, 10},
    {1049, "60V Range DC Calibration", 7, 81, 98, 10},
    {1050, "150V Range AC Calibration", 7, 94, 102, 10},
    {1051, "150V Range DC Calibration", 7, 103, 102, 10},
    {1052, "All Ranges (Internal DC Cal Source)", 7, 121, 129, 10},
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

    AddControl<QLineEdit>(1034, 7, 7, 41, 14);
    AddControl<QLabel>(0, 51, 10, 104, 8, QStringLiteral("External Calibration Voltage(mV)"));
    AddControl<QCheckBox>(1031, 140, 121, 89, 10, QStringLiteral("Perform AC Calibration"));
    auto* done = AddControl<QPushButton>(1, 172, 25, 72, 14, QStringLiteral("Done"));
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &CcalibrateDlg::accept);
    auto* save = AddControl<QPushButton>(1028, 172, 7, 72, 14, QStringLiteral("Save Calibration File"));
    connect(save, &QPushButton::clicked, this, &CcalibrateDlg::OnSaveCalibrationFile);

    int index = 0;
    for (const TypeButton& button : kTypeButtons) {
        auto* radio = AddControl<QRadioButton>(button.id, button.x, button.y, button.width, button.height,
                                               QString::fromLatin1(button.caption));
        // Out of the tab order; arrow keys move within the group.
        radio->setFocusPolicy(Qt::ClickFocus);
        m_types->addButton(radio, index++);
    }
}

bool CcalibrateDlg::OnInitDialog() {
    DialogBase::OnInitDialog();
    setWindowIcon(m_hIcon);
    return true;
}

bool CcalibrateDlg::DoDataExchange(bool save) {
    auto* edit = FindControl<QLineEdit>(this, 1034);
    auto* check = FindControl<QCheckBox>(this, 1031);

    if (save) {
        std::optional<std::int32_t> voltage = LeadingInteger(edit->text());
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
        m_acCalibration = check->isChecked() ? 1 : 0;
    } else {
        edit->setText(QString::number(m_voltage));
        if (m_acCalibration < 0 || m_acCalibration > 2)
            m_acCalibration = 0;
        check->setChecked(m_acCalibration != 0);
    }

    m_acCheck = check;
    m_voltageEdit = edit;
    m_firstType = FindControl<QRadioButton>(this, 1044);
    m_saveButton = FindControl<QPushButton>(this, 1028);

    if (save) {
        m_calibrationType = m_types->checkedId(); // -1 when none is checked
    } else {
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
    auto* edit = FindControl<QLineEdit>(this, 1034);
    edit->setFocus();
    edit->selectAll();
}

void CcalibrateDlg::OnSaveCalibrationFile() {
    if (!UpdateData(true))
        return;

    m_loggerDrive.Locate();
    if (m_loggerDrive.m_found == 0) {
        prompts().ShowMessage(this, QString::fromUtf8(kLoggerNotFoundMessage), QStringLiteral("Error"),
                              MessageIcon::Warning);
        return;
    }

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
