/*
 * Chooses a round step no smaller than the span divided by maxTicks, then walks its multiples from
 * the first at or above low up to high. Number axes take their step from NiceStep, time axes from
 * a table of clock steps or whole days.
 */
#include "AxisTicks.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <array>
#include <cmath>

namespace kelsit::viewer {
namespace {

// Needs a positive span, which NumberTicks ensures. A span of 7 with 5 ticks gives raw 1.4 and
// power 1, so the step is 2.
double NiceStep(double span, int maxTicks) {
    const double raw = span / std::max(maxTicks, 1);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (factor * power >= raw)
            return factor * power;
    }
    return 10.0 * power;
}

int DecimalsFor(double step) {
    // A step of 0.05 gives 1.3, so 2 decimals; 20 gives a negative number, clamped to 0. The 1e-9
    // stops rounding noise in the logarithm from adding a decimal to 0.1.
    return std::clamp(static_cast<int>(std::ceil(-std::log10(step) - 1e-9)), 0, 9);
}

QDateTime Utc(double seconds) {
    // Rounds to the nearest millisecond, before 1970 as well, where a plain cast would go towards
    // zero.
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::floor(seconds * 1000.0 + 0.5)),
                                          QTimeZone::utc());
}

} // namespace

QString FormatNumber(double value, double step) {
    if (std::abs(value) < step * 1e-6)
        value = 0; // no "-0.0"
    return QString::number(value, 'f', DecimalsFor(step));
}

QString FormatUtcTime(double secondsSince1970) {
    return Utc(secondsSince1970).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

AxisTicks NumberTicks(double low, double high, int maxTicks) {
    AxisTicks ticks;
    // Written as a negation so that NaN limits also give no ticks.
    if (!(high > low))
        return ticks;
    const double step = NiceStep(high - low, maxTicks);
    // The small slack keeps a last tick that the repeated addition has pushed just past high.
    for (double t = std::ceil(low / step) * step; t <= high + step * 1e-9; t += step) {
        ticks.positions.push_back(t);
        ticks.labels << FormatNumber(t, step);
    }
    return ticks;
}

AxisTicks TimeTicks(double low, double high, int maxTicks) {
    AxisTicks ticks;
    if (!(high > low))
        return ticks;
    static constexpr std::array<double, 24> kSteps = {0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1,   0.2,
                                                      0.5,   1,     2,     5,    10,   15,   30,    60,
                                                      120,   300,   600,   900,  1800, 3600, 10800, 21600};
    // One hour with 8 ticks gives raw 450, so the step is 600 seconds.
    const double raw = (high - low) / std::max(maxTicks, 1);
    double step = 0;
    for (double candidate : kSteps) {
        if (candidate >= raw) {
            step = candidate;
            break;
        }
    }
    // Ten days with 8 ticks gives 1.25 days, rounded up to 2.
    if (step == 0) // whole days
        step = 86400.0 * std::max(1.0, std::ceil(raw / 86400.0));
    QString format = QStringLiteral("HH:mm");
    if (step >= 86400)
        format = QStringLiteral("dd MMM");
    else if (step < 1)
        format = QStringLiteral("HH:mm:ss.zzz");
    else if (step < 60)
        format = QStringLiteral("HH:mm:ss");
    for (double t = std::ceil(low / step) * step; t <= high + step * 1e-9; t += step) {
        ticks.positions.push_back(t);
        ticks.labels << Utc(t).toString(format);
    }
    // A range that holds no multiple of the step has no ticks, so its caption takes the date of
    // low.
    ticks.caption =
        Utc(ticks.positions.empty() ? low : ticks.positions.front()).toString(QStringLiteral("d MMM yyyy"));
    return ticks;
}

} // namespace kelsit::viewer
