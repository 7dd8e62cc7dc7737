#pragma once
// A plot's values as text for the clipboard: a header line naming the axis and
// each series with its unit, then one tab-separated line per point.

#include "PlotData.h"

#include <QString>

#include <cstddef>

namespace kelsit::viewer {

// The points [from, to) of data; the series shown on demand only when withOnDemand.
QString PlotValuesText(const PlotData& data, std::size_t from, std::size_t to, bool withOnDemand);

} // namespace kelsit::viewer
