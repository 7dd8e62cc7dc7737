/*
 * Converts dialog units to pixels from two base sizes measured once from the font.
 */
#include "DialogUnits.h"

#include <QFontMetrics>
#include <QString>

#include <cmath>

namespace kelsit::gui {
namespace {

// units * base / divisor, rounded half away from zero.
int Scale(int units, int base, int divisor) {
    return static_cast<int>(std::lround(static_cast<double>(units) * base / divisor));
}

} // namespace

DialogUnits::DialogUnits(const QFont& font) {
    QFontMetrics metrics(font);
    int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The division by 26 gives twice the average of the 52 letters, so adding 1 and halving rounds
    // it: 390 gives 15, then 8.
    m_baseX = (letters / 26 + 1) / 2;
    m_baseY = metrics.height();
    if (m_baseX < 1)
        m_baseX = 1;
    if (m_baseY < 1)
        m_baseY = 1;
}

int DialogUnits::X(int units) const {
    return Scale(units, m_baseX, 4);
}

int DialogUnits::Y(int units) const {
    return Scale(units, m_baseY, 8);
}

QSize DialogUnits::Size(int width, int height) const {
    return {X(width), Y(height)};
}

QRect DialogUnits::Rect(int x, int y, int width, int height) const {
    // Position and size are rounded separately: with a base of 7, X(1) + X(2) is 6 but X(3) is 5.
    return {X(x), Y(y), X(width), Y(height)};
}

} // namespace kelsit::gui
