#include "DecimalSpinBox.h"

#include "base/NumberReading.h"

#include <optional>

namespace kelsit {
namespace {

// The number as typed, without the box's prefix and suffix and with a ','
// taken as the decimal point.
QString NumberPart(const QDoubleSpinBox& box, QString text) {
    if (text.startsWith(box.prefix()))
        text.remove(0, box.prefix().size());
    if (text.endsWith(box.suffix()))
        text.chop(box.suffix().size());
    return text.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
}

std::optional<double> ReadNumber(const QString& number) {
    return ReadDecimal(number.toStdString());
}

} // namespace

DecimalSpinBox::DecimalSpinBox(QWidget* parent) : QDoubleSpinBox(parent) {}

QValidator::State DecimalSpinBox::validate(QString& text, int& /*position*/) const {
    const QString number = NumberPart(*this, text);
    const bool negative = number.startsWith(QLatin1Char('-'));
    if (negative && minimum() >= 0)
        return QValidator::Invalid;
    const QString digits = negative ? number.mid(1) : number;
    if (digits.isEmpty() || digits == QLatin1String("."))
        return QValidator::Intermediate; // the start of a number
    if (!ReadNumber(digits))
        return QValidator::Invalid;
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    if (point >= 0 && digits.size() - point - 1 > decimals())
        return QValidator::Invalid;
    const double value = *ReadNumber(number);
    // Out of range may still be on its way to a value in range; Enter or
    // leaving the box then keeps the last value.
    return value >= minimum() && value <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

double DecimalSpinBox::valueFromText(const QString& text) const {
    return ReadNumber(NumberPart(*this, text)).value_or(value());
}

QString DecimalSpinBox::textFromValue(double value) const {
    if (value == 0)
        value = 0; // a typed "-0" shows as "0.000", not "-0.000"
    return QString::number(value, 'f', decimals());
}

// The base class would drop the locale's group separators, turning a typed
// "0.05" into 5 in a decimal-comma locale; nothing typed here needs mending.
void DecimalSpinBox::fixup(QString& /*text*/) const {}

} // namespace kelsit
