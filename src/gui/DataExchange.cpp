#include "DataExchange.h"

#include "Prompts.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>

#include <algorithm>
#include <cctype>
#include <limits>
#include <optional>

namespace kelsit::gui {
namespace {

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

// Leading blanks, a sign and digits, as the framework's integer fields read
// them; what follows the digits is ignored, and larger values saturate.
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

QString RangeMessage(long long low, long long high) {
    return QStringLiteral("Enter an integer between %1 and %2.").arg(low).arg(high);
}

bool FailField(Prompts& prompts, QWidget* owner, QLineEdit* field, const QString& message) {
    prompts.ShowFrameworkMessage(owner, message);
    field->setFocus();
    field->selectAll();
    return false;
}

} // namespace

void ExchangeCheck(QCheckBox* box, bool save, bool& value) {
    if (save)
        value = box->isChecked();
    else
        box->setChecked(value);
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

void ExchangeText(QLineEdit* field, bool save, std::string& value) {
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

bool ExchangeNumber(Prompts& prompts, QWidget* owner, bool save, QLineEdit* field, ScheduleSettings& settings,
                    const ScheduleNumberRange& range) {
    std::uint32_t& value = settings.*range.field;
    if (!save) {
        field->setText(QString::number(value));
        return true;
    }
    const std::optional<std::uint64_t> number = ParseUnsigned(field->text());
    if (!number)
        return FailField(prompts, owner, field, QStringLiteral("Enter a positive integer."));
    if (!range.Holds(*number))
        return FailField(prompts, owner, field, RangeMessage(range.low, range.high));
    value = static_cast<std::uint32_t>(*number);
    return true;
}

bool ExchangeNumber(Prompts& prompts, QWidget* owner, bool save, QLineEdit* field, std::int32_t& value,
                    std::int32_t low, std::int32_t high) {
    if (!save) {
        field->setText(QString::number(value));
        return true;
    }
    const std::optional<std::int32_t> number = LeadingInteger(field->text());
    if (!number)
        return FailField(prompts, owner, field, QStringLiteral("Enter an integer."));
    value = *number;
    if (value < low || value > high)
        return FailField(prompts, owner, field, RangeMessage(low, high));
    return true;
}

} // namespace kelsit::gui
