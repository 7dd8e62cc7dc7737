/*
 * Writes a stretch of a plot as a tab-separated table. The same test picks the series for the
 * header and for the rows, so the columns line up.
 */
#include "PlotValuesText.h"

#include "AxisTicks.h"

#include <QCoreApplication>
#include <QStringList>

#include <cmath>

namespace kelsit::viewer {

QString PlotValuesText(const PlotData& data, std::size_t from, std::size_t to, bool withOnDemand) {
    auto copied = [withOnDemand](const PlotSeries& series) { return withOnDemand || !series.onDemand; };
    QStringList header;
    header << (data.xKind == AxisKind::Time
                   ? QCoreApplication::translate("kelsit::viewer::PlotWidget", "Time (UTC)")
                   : data.xTitle);
    for (const PlotSeries& series : data.series)
        if (copied(series))
            header << QStringLiteral("%1 (%2)").arg(series.name, series.unit);
    QString text = header.join(QLatin1Char('\t')) + QLatin1Char('\n');
    // The end is cut to the number of positions; an empty stretch gives the header line alone.
    for (std::size_t i = from; i < to && i < data.xs.size(); ++i) {
        text +=
            data.xKind == AxisKind::Time ? FormatUtcTime(data.xs[i]) : QString::number(data.xs[i], 'f', 3);
        for (const PlotSeries& series : data.series) {
            // Skipped before Value(), which would otherwise work out deferred values that are not
            // wanted.
            if (!copied(series))
                continue;
            text += QLatin1Char('\t');
            const float v = series.Value(i);
            // A missing value leaves its cell empty; the tab before it keeps later columns in
            // place.
            if (!std::isnan(v))
                text += QString::number(v, 'f', 3);
        }
        text += QLatin1Char('\n');
    }
    return text;
}

} // namespace kelsit::viewer
