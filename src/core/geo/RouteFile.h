#pragma once
// The lines of a route file, read with GDAL/OGR, and their joining into one.

#include "geo/LatLon.h"

#include <string>
#include <vector>

namespace kelsit::geo {

// The LineStrings and MultiLineString parts of every feature of one layer, in
// the order of the features and of their parts, in WGS 84; or the reason
// there are none, naming the file.
struct RouteLines {
    std::vector<std::vector<LatLon>> parts;
    std::string error;
};

// The named layer, or without a name the first layer that has a line.
RouteLines ReadRouteLines(const std::string& path, const std::string& layer);

// The parts as one line, as Route::Load describes: the first as it is, each
// later one reversed when its end is nearer the line's end so far than its
// start; repeated vertices dropped.
std::vector<LatLon> JoinLineParts(const std::vector<std::vector<LatLon>>& parts);

} // namespace kelsit::geo
