#pragma once
// What a plot shows: series of values at shared, ascending positions (time in
// seconds since 1970 UTC, or distance in metres, or milliseconds into a burst),
// each summarised by a min/max envelope so that any zoom draws from it.

#include "DeferredEnvelope.h"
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
    // The envelope's index of the plot's first position: along the line, the
    // first cycle within the GPS track.
    std::size_t firstIndex = 0;
    // Drawn only when asked for (the IR drop), and then on the left axis.
    bool onDemand = false;
    // In place of envelope, for values worked out only once they are drawn or
    // copied (the IR drop); shared like envelope.
    std::shared_ptr<const DeferredEnvelope> deferred = nullptr;

    const MinMaxEnvelope& Envelope() const { return envelope ? *envelope : deferred->Get(); }
    // The value at the plot's position i, and the extremes of positions [begin, end).
    float Value(std::size_t i) const { return Envelope().Value(firstIndex + i); }
    ValueRange Over(std::size_t begin, std::size_t end) const {
        return Envelope().Over(firstIndex + begin, firstIndex + end);
    }
};

// A stretch of the x axis shaded behind the series (a failing section, an
// uncovered stretch, a recording's span), with a label along its top edge.
struct PlotShade {
    double from = 0;
    double to = 0;
    QColor color;  // usually translucent: shades may overlap
    QString label; // empty: none
    int row = 0;   // the label's line from the top, so neighbours' labels do not collide
};

struct PlotData {
    std::vector<double> xs;
    std::vector<PlotSeries> series;
    AxisKind xKind = AxisKind::Number;
    QString xTitle;     // e.g. "Distance along the line (m)"; time axes add the date
    QString leftTitle;  // e.g. "Potential (V)"
    QString rightTitle; // empty: no right-hand axis
    std::vector<PlotShade> shades; // drawn in order, before the series
};

} // namespace kelsit::viewer
