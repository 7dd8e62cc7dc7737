#pragma once
// Tick positions and labels of a plot axis: round numbers, or round clock
// times for a time axis (seconds since 1970 UTC).

#include <QString>
#include <QStringList>

#include <vector>

namespace kelsit::viewer {

struct AxisTicks {
    std::vector<double> positions;
    QStringList labels;
    QString caption; // for time axes: the date of the first tick, else empty
};

// At most about maxTicks ticks inside [low, high].
AxisTicks NumberTicks(double low, double high, int maxTicks);
AxisTicks TimeTicks(double low, double high, int maxTicks);

// A value printed with the decimals its step needs.
QString FormatNumber(double value, double step);
// "2014-04-19 14:56:07.890" (UTC), as the hover readout and copied values show times.
QString FormatUtcTime(double secondsSince1970);

} // namespace kelsit::viewer
