/*
 * Builds a route from line vertices and finds the place of a position along it. Load reads the
 * parts of a file, joins them and hands them to FromVertices, which drops repeats, picks the UTM
 * zone, projects every vertex and builds the segment index. Locate projects its point into that
 * same zone, since planar coordinates of different zones cannot be compared.
 */
#include "geo/Route.h"

#include "geo/RouteFile.h"
#include "geo/UtmProjection.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace kelsit::geo {

namespace {

// The middle of the vertices' bounding box.
LatLon Centre(const std::vector<LatLon>& vertices) {
    // The iterators are dereferenced below, so the list must not be empty; FromVertices checks its
    // size first.
    const auto [south, north] = std::minmax_element(
        vertices.begin(), vertices.end(), [](LatLon a, LatLon b) { return a.latitude < b.latitude; });
    const auto [west, east] = std::minmax_element(
        vertices.begin(), vertices.end(), [](LatLon a, LatLon b) { return a.longitude < b.longitude; });
    return LatLon{(south->latitude + north->latitude) / 2, (west->longitude + east->longitude) / 2};
}

} // namespace

RouteLoad Route::Load(const std::string& path, const std::string& layer) {
    RouteLines lines = ReadRouteLines(path, layer);
    if (!lines.error.empty())
        return RouteLoad{std::nullopt, std::move(lines.error)};
    std::string error;
    std::optional<Route> route = FromVertices(JoinLineParts(lines.parts), &error);
    // FromVertices knows nothing of the file, so its reason gets the path here, while an error
    // from the reading is passed on as it is.
    if (!route)
        return RouteLoad{std::nullopt, "'" + path + "': " + error};
    return RouteLoad{std::move(route), {}};
}

std::optional<Route> Route::FromVertices(std::vector<LatLon> vertices, std::string* error) {
    std::string reason;
    const auto fail = [&](std::string why) -> std::optional<Route> {
        if (error)
            *error = std::move(why);
        return std::nullopt;
    };
    // Only neighbours are compared: A, A, B, A becomes A, B, A, so a loop keeps its closing point.
    vertices.erase(std::unique(vertices.begin(), vertices.end(),
                               [](LatLon a, LatLon b) {
                                   return a.latitude == b.latitude && a.longitude == b.longitude;
                               }),
                   vertices.end());
    if (vertices.size() < 2)
        return fail("the line has fewer than two distinct points");
    const int utmEpsg = UtmEpsgAt(Centre(vertices));
    const std::optional<UtmProjection> projection = UtmProjection::Create(utmEpsg, reason);
    if (!projection)
        return fail(reason);
    std::vector<PlanarPoint> planar;
    planar.reserve(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const std::optional<PlanarPoint> point = projection->Forward(vertices[i]);
        // One failed point rejects the whole route, as leaving it out would shorten the measures
        // after it. Points are counted from 1 in the message, after repeats are dropped.
        if (!point)
            return fail("cannot project point " + std::to_string(i + 1) +
                        " of the line to EPSG:" + std::to_string(utmEpsg));
        planar.push_back(*point);
    }
    return Route(std::move(vertices), utmEpsg, SegmentIndex(std::move(planar)));
}

RoutePlace Route::Locate(LatLon point, std::optional<double> hint, double nearMetres) const {
    const std::optional<PlanarPoint> planar = ProjectOnThisThread(m_utmEpsg, point);
    if (!planar)
        return RoutePlace{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
    return m_index.Locate(*planar, hint, nearMetres);
}

} // namespace kelsit::geo
