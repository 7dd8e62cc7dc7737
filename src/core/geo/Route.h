#pragma once
// A pipeline's centreline, read from a vector file, and the place of a GPS fix
// along it (linear referencing): the measure of the route's nearest point to
// the fix, in metres from the route's first vertex, and the fix's offset from
// the route.
//
// All measuring happens in the UTM zone of the centre of the route's bounding
// box (north or south of the equator by the centre; the Norway and Svalbard
// exceptions are not made), in grid metres: within about 0.1 % of the
// distance on the ground (the scale is 0.9996 on the zone's central meridian,
// 1.0001 at its edges at 52 degrees, 1.001 at the equator).
//
// Locate may be called from several threads at once. A Route holds only plain
// numbers; the fix is projected by a PROJ transform that each thread creates
// for itself on first use (thread_local, one a zone), as a PROJ context and
// the objects made in it must not be used by two threads at once. Creating
// one reads proj.db and takes about a millisecond; after that a projection
// costs a fraction of a microsecond, with no lock to contend for.

#include "geo/LatLon.h"
#include "geo/RoutePlace.h"
#include "geo/SegmentIndex.h"

#include <optional>
#include <string>
#include <vector>

namespace kelsit::geo {

struct RouteLoad;

class Route {
  public:
    // Reads the centreline from any vector file GDAL reads (GeoJSON, KML, a GPX
    // track or route, Shapefile, GeoPackage): every line feature of the named
    // layer, or without a name of the first layer that has one. The
    // LineStrings and the parts of MultiLineStrings are joined in the order of
    // the features and of their parts. The first part is taken as it is; each
    // later part is reversed when its end is nearer the end of the route so
    // far than its start is, and otherwise taken as it is; a gap between parts is bridged by a
    // straight segment, which counts in the length. Nothing is reordered
    // beyond that. Coordinates in another reference system are transformed to
    // WGS 84 (a layer without one is taken as WGS 84 longitude and latitude);
    // heights are ignored; repeated vertices are dropped.
    // The error names the file: it cannot be opened, the layer is not found,
    // the layer has no line, or no layer has one.
    static RouteLoad Load(const std::string& path, const std::string& layer = {});

    // A route through the vertices (WGS 84, at least two distinct ones), as
    // Load makes it; nullopt with error filled when the projection cannot be
    // set up or there are fewer than two distinct vertices.
    static std::optional<Route> FromVertices(std::vector<LatLon> vertices, std::string* error = nullptr);

    double Length() const { return m_index.Length(); }
    // The joined vertices in WGS 84, for drawing the route on a map.
    const std::vector<LatLon>& Vertices() const { return m_vertices; }
    // The EPSG code of the UTM zone the route is measured in (32601-32660 north, 32701-32760 south).
    int UtmEpsg() const { return m_utmEpsg; }

    // The nearest point of the route to a position. With a hint (the measure
    // of the fix before), where the route passes near itself (a bend back,
    // parallel legs) the place is chosen among the near candidates, those
    // whose offset is within nearMetres of the nearest's, as the one whose
    // measure is nearest the hint, so a walk keeps to the leg it is on.
    // Both fields are NaN when this thread cannot set up the projection
    // (which Load has already done once, so only if proj.db went missing).
    RoutePlace Locate(LatLon point, std::optional<double> hint = std::nullopt, double nearMetres = 10) const;

  private:
    Route(std::vector<LatLon> vertices, int utmEpsg, SegmentIndex index)
        : m_vertices(std::move(vertices)), m_utmEpsg(utmEpsg), m_index(std::move(index)) {}

    std::vector<LatLon> m_vertices;
    int m_utmEpsg = 0;
    SegmentIndex m_index;
};

// The route, or the reason there is none (naming the file).
struct RouteLoad {
    std::optional<Route> route;
    std::string error;
};

} // namespace kelsit::geo
