/*
 * Reads the line geometries of a vector file through GDAL as WGS 84 positions, and joins separate
 * lines into one. Each layer tried is reprojected where it names a reference system, then its
 * geometries are searched recursively for line strings. Failures come back as text in the result.
 * Joining is a separate step that relies on no part being empty.
 */
#include "geo/RouteFile.h"

#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogr_geometry.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <mutex>
#include <numbers>
#include <system_error>

namespace kelsit::geo {

namespace {

void RegisterDrivers() {
    static std::once_flag once;
    std::call_once(once, [] { GDALAllRegister(); });
}

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

// Called after GDAL has refused the file, so the status only words the message.
std::string CannotOpen(const std::string& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status))
        return "cannot open " + Quoted(path) + ": " + error.message();
    return "cannot open " + Quoted(path) + ": not a vector file that GDAL reads";
}

void AddLines(const OGRGeometry& geometry, std::vector<std::vector<LatLon>>& into) {
    // Flattening drops the Z and M variants, so a line string with heights takes the same branch
    // as a flat one.
    switch (wkbFlatten(geometry.getGeometryType())) {
    case wkbLineString: {
        const OGRLineString& line = *geometry.toLineString();
        std::vector<LatLon> part;
        part.reserve(static_cast<std::size_t>(line.getNumPoints()));
        // Y goes in as the latitude because LayerLines asks for longitude as x: the point (10.5,
        // 59.9) becomes latitude 59.9, longitude 10.5.
        for (int i = 0; i < line.getNumPoints(); ++i)
            part.push_back(LatLon{line.getY(i), line.getX(i)});
        // JoinLineParts calls front() and back() on parts, which is undefined for an empty vector.
        if (!part.empty())
            into.push_back(std::move(part));
        break;
    }
    // KML's MultiGeometry reads as a collection; its points and polygons are not the line.
    case wkbMultiLineString:
    case wkbGeometryCollection: {
        const OGRGeometryCollection& parts = *geometry.toGeometryCollection();
        for (int i = 0; i < parts.getNumGeometries(); ++i)
            AddLines(*parts.getGeometryRef(i), into);
        break;
    }
    default:
        break;
    }
}

struct TransformDelete {
    void operator()(OGRCoordinateTransformation* transform) const {
        OGRCoordinateTransformation::DestroyCT(transform);
    }
};
using TransformPtr = std::unique_ptr<OGRCoordinateTransformation, TransformDelete>;

// The layer's lines in WGS 84; an error only when they cannot be transformed.
RouteLines LayerLines(OGRLayer& layer, const std::string& path) {
    RouteLines lines;
    TransformPtr toWgs84;
    // A layer without a reference system leaves toWgs84 null, and its coordinates are taken as
    // they stand.
    if (const OGRSpatialReference* source = layer.GetSpatialRef()) {
        OGRSpatialReference wgs84;
        wgs84.SetWellKnownGeogCS("WGS84");
        wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER); // longitude as x
        toWgs84.reset(OGRCreateCoordinateTransformation(source, &wgs84));
        if (!toWgs84) {
            lines.error =
                "cannot transform layer " + Quoted(layer.GetName()) + " of " + Quoted(path) + " to WGS 84";
            return lines;
        }
    }
    layer.ResetReading();
    for (auto& feature : layer) {
        OGRGeometry* geometry = feature->GetGeometryRef();
        if (!geometry)
            continue;
        // The geometry is changed in place. One failure gives up the whole layer, and the parts
        // gathered so far are cleared so that an error never comes with half a route.
        if (toWgs84 && geometry->transform(toWgs84.get()) != OGRERR_NONE) {
            lines.error =
                "cannot transform layer " + Quoted(layer.GetName()) + " of " + Quoted(path) + " to WGS 84";
            lines.parts.clear();
            return lines;
        }
        AddLines(*geometry, lines.parts);
    }
    return lines;
}

// At latitude 60 the cosine is 0.5, so a degree of longitude counts 0.25 and one of latitude 1.
// The scale comes from a alone; JoinLineParts passes the same a to both calls it compares.
double SquaredDegrees(LatLon a, LatLon b) {
    // Only to compare nearness of a part's two ends: a degree of longitude
    // shrinks with latitude, the rest does not matter here.
    const double dx = (a.longitude - b.longitude) * std::cos(a.latitude * std::numbers::pi / 180.0);
    const double dy = a.latitude - b.latitude;
    return dx * dx + dy * dy;
}

bool SamePosition(LatLon a, LatLon b) {
    return a.latitude == b.latitude && a.longitude == b.longitude;
}

} // namespace

RouteLines ReadRouteLines(const std::string& path, const std::string& layerName) {
    RegisterDrivers();
    // GDAL's own messages would go to standard error; ours say what went wrong.
    CPLErrorHandlerPusher quiet(CPLQuietErrorHandler);
    GDALDatasetUniquePtr dataset(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
    if (!dataset)
        return RouteLines{{}, CannotOpen(path)};
    if (!layerName.empty()) {
        OGRLayer* layer = dataset->GetLayerByName(layerName.c_str());
        if (!layer)
            return RouteLines{{}, "layer " + Quoted(layerName) + " not found in " + Quoted(path)};
        RouteLines lines = LayerLines(*layer, path);
        if (lines.error.empty() && lines.parts.empty())
            lines.error = "no line in layer " + Quoted(layerName) + " of " + Quoted(path);
        return lines;
    }
    // A layer that cannot be transformed ends the search with its error, while one without lines
    // is passed over.
    for (OGRLayer* layer : dataset->GetLayers()) {
        RouteLines lines = LayerLines(*layer, path);
        if (!lines.error.empty() || !lines.parts.empty())
            return lines;
    }
    return RouteLines{{}, "no line in any layer of " + Quoted(path)};
}

std::vector<LatLon> JoinLineParts(const std::vector<std::vector<LatLon>>& parts) {
    std::vector<LatLon> joined;
    const auto add = [&joined](LatLon position) {
        if (joined.empty() || !SamePosition(joined.back(), position))
            joined.push_back(position);
    };
    for (const std::vector<LatLon>& part : parts) {
        // Strictly nearer, so a tie, such as a closed part whose ends coincide, keeps its
        // direction. If the line ends at latitude 2 and a part runs from 5 to 3 on the same
        // meridian, the squares are 1 to its back and 9 to its front, so it is added as 3, 5.
        const bool reversed = !joined.empty() && SquaredDegrees(joined.back(), part.back()) <
                                                     SquaredDegrees(joined.back(), part.front());
        if (reversed)
            for (auto it = part.rbegin(); it != part.rend(); ++it)
                add(*it);
        else
            for (const LatLon& position : part)
                add(position);
    }
    return joined;
}

} // namespace kelsit::geo
