#pragma once
// What a plot shows: series of values at shared, ascending positions (time in
// seconds since 1970 UTC, or distance in metres, or milliseconds into a burst),
// each summarised by a min/max envelope so that any zoom draws from it.

#include "base/MinMaxEnvelope.h"

#include <QColor>
#include <QString>

#include <memory>
#include <vector>

namespace kelsit::viewer {

enum class AxisKind { Number, Time };

struct PlotSeries {
    QString name;
    QString unit; // shown in the hover readout and the copied values
    QColor color;
    bool rightAxis = false;
    // Shared: the same values are drawn against time and against distance.
    std::shared_ptr<const MinMaxEnvelope> envelope;
};

struct PlotData {
    std::vector<double> xs;
    std::vector<PlotSeries> series;
    AxisKind xKind = AxisKind::Number;
    QString xTitle;     // e.g. "Distance along the line (m)"; time axes add the date
    QString leftTitle;  // e.g. "Potential (V)"
    QString rightTitle; // empty: no right-hand axis
};

} // namespace kelsit::viewer
