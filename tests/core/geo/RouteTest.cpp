/*
 * Checks loading a line from vector files and locating points along it, against answers known from
 * drawings in metres. At turns drawn points into degrees, the writer helpers put them into
 * GeoJSON, KML, GPX or GeoPackage files, and Route::Load reads those back. Locate then gives a
 * measure along the line and an offset from it, which must agree with the drawing within
 * Tolerance. Two tests skip the files and build the route from degrees with Route::FromVertices. A
 * route is tested for presence before it is used, since a failed load leaves just an error text.
 */
#include "geo/Route.h"

#include "ProcessLocale.h"
#include "TempDir.h"

#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <ogrsf_frmts.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <locale>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using kelsit::geo::LatLon;
using kelsit::geo::Route;
using kelsit::geo::RoutePlace;

// Routes are drawn in metres east and north of a point in Brandenburg and
// turned into degrees with the WGS 84 ellipsoid's radii of curvature there.
// UTM measures within a few parts in ten thousand of that (scale 0.9996 at the
// zone's central meridian), hence the tolerance.
constexpr double kOriginLatitude = 52.0;
constexpr double kOriginLongitude = 14.0;

struct Metres {
    double east = 0;
    double north = 0;
};

double Radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// Linear on purpose: both scales are taken at the origin's latitude, not the point's, so straight
// drawn lines stay straight in degrees. One degree is about 111267 m north and 68678 m east here,
// so 600 m east becomes about 0.00874 degrees of longitude. This holds for drawings of a few
// kilometres and would drift for much larger ones.
LatLon At(Metres m) {
    constexpr double a = 6378137.0;
    constexpr double f = 1 / 298.257223563;
    constexpr double e2 = f * (2 - f);
    const double s = std::sin(Radians(kOriginLatitude));
    const double w = 1 - e2 * s * s;
    // The meridian's radius of curvature, which differs from the one across it used for east; a
    // single sphere radius would put errors into the drawing larger than Tolerance allows for.
    const double metresPerDegreeNorth = a * (1 - e2) / std::pow(w, 1.5) * std::numbers::pi / 180.0;
    const double metresPerDegreeEast =
        a / std::sqrt(w) * std::cos(Radians(kOriginLatitude)) * std::numbers::pi / 180.0;
    return LatLon{kOriginLatitude + m.north / metresPerDegreeNorth,
                  kOriginLongitude + m.east / metresPerDegreeEast};
}

// The fixed 0.3 m covers short distances, where the relative part is nearly nothing; the rest
// grows with length. A measure of 1000 m may be off by 0.8 m, an offset of 5 m by about 0.3 m.
double Tolerance(double expected) {
    return 0.3 + 0.0005 * std::abs(expected);
}

// Shortest round-trip digits with a '.', whatever the locale.
std::string Number(double value) {
    // The shortest form of a double needs at most 24 characters, so 32 suffice and the error code
    // need not be looked at. to_chars writes no terminating zero, hence the string built from the
    // two pointers.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

// GeoJSON puts longitude first, the reverse of the member order in LatLon.
std::string LonLatArray(Metres m) {
    const LatLon p = At(m);
    return "[" + Number(p.longitude) + "," + Number(p.latitude) + "]";
}

std::string GeoJsonCoordinates(const std::vector<Metres>& line) {
    std::string text = "[";
    for (std::size_t i = 0; i < line.size(); ++i)
        text += (i ? "," : "") + LonLatArray(line[i]);
    return text + "]";
}

// The geometry must be a complete JSON object, as the text after it closes just the feature, the
// list and the collection. The collection's name serves as the layer name, which a later test asks
// for.
std::string GeoJson(const std::string& geometry) {
    return R"({"type":"FeatureCollection","name":"pipeline","features":[{"type":"Feature","properties":{},"geometry":)" +
           geometry + "}]}";
}

std::string GeoJsonLine(const std::vector<Metres>& line) {
    return GeoJson(R"({"type":"LineString","coordinates":)" + GeoJsonCoordinates(line) + "}");
}

std::string GeoJsonMultiLine(const std::vector<std::vector<Metres>>& parts) {
    std::string coordinates = "[";
    for (std::size_t i = 0; i < parts.size(); ++i)
        coordinates += (i ? "," : "") + GeoJsonCoordinates(parts[i]);
    return GeoJson(R"({"type":"MultiLineString","coordinates":)" + coordinates + "]}");
}

// Web Mercator (EPSG:3857) easting and northing, by its own formulas.
std::pair<double, double> WebMercator(LatLon p) {
    // Spherical formulas on the ellipsoid's major radius, as EPSG:3857 defines them. The northing
    // goes to infinity at the poles, so this is for latitudes well inside them.
    constexpr double r = 6378137.0;
    return {r * Radians(p.longitude), r * std::log(std::tan(std::numbers::pi / 4 + Radians(p.latitude) / 2))};
}

// The crs member tells the reader that the numbers are metres; without it GeoJSON coordinates are
// taken as degrees.
std::string GeoJsonWebMercatorLine(const std::vector<Metres>& line) {
    std::string coordinates = "[";
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto [x, y] = WebMercator(At(line[i]));
        coordinates += (i ? ",[" : "[") + Number(x) + "," + Number(y) + "]";
    }
    return R"({"type":"FeatureCollection","name":"pipeline","crs":{"type":"name","properties":{"name":"urn:ogc:def:crs:EPSG::3857"}},)"
           R"("features":[{"type":"Feature","properties":{},"geometry":{"type":"LineString","coordinates":)" +
           coordinates + "]}}]}";
}

// A GeoPackage as a GIS writes one: a layer of valves first, then the
// centreline in Web Mercator.
std::string WriteGeoPackage(const TempDir& dir, const std::vector<Metres>& line) {
    // Drivers have to be registered before one can be looked up by name; calling this again is
    // harmless. If the driver or the dataset is not to be had, the path comes back with no dataset
    // written, and the failure shows when the caller loads it.
    GDALAllRegister();
    const std::string path = (dir.Path() / "route.gpkg").string();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GPKG");
    if (!driver)
        return path;
    // Owned by this function and closed when it returns, which writes everything out before the
    // caller opens the path.
    GDALDatasetUniquePtr dataset(driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    if (!dataset)
        return path;
    OGRSpatialReference wgs84;
    wgs84.importFromEPSG(4326);
    // By the authority's definition EPSG:4326 has latitude first. This setting makes x the
    // longitude, matching the order in which the point below is built.
    wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    // A point layer placed ahead of the line makes the loader look past a first layer that holds
    // no line.
    OGRLayer* valves = dataset->CreateLayer("valves", &wgs84, wkbPoint, nullptr);
    OGRFeature valve(valves->GetLayerDefn());
    OGRPoint at(At(line.front()).longitude, At(line.front()).latitude);
    // SetGeometry copies the geometry, so the local point stays owned here.
    valve.SetGeometry(&at);
    EXPECT_EQ(valves->CreateFeature(&valve), OGRERR_NONE);
    OGRSpatialReference mercator;
    mercator.importFromEPSG(3857);
    mercator.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    OGRLayer* centreline = dataset->CreateLayer("centreline", &mercator, wkbLineString, nullptr);
    OGRLineString points;
    for (const Metres& m : line) {
        const auto [x, y] = WebMercator(At(m));
        points.addPoint(x, y);
    }
    OGRFeature feature(centreline->GetLayerDefn());
    feature.SetGeometry(&points);
    EXPECT_EQ(centreline->CreateFeature(&feature), OGRERR_NONE);
    return path;
}

// KML separates vertices by spaces and writes longitude, latitude, height. The constant height of
// 35 must not affect lengths or offsets, and the valve's point must be passed over in favour of
// the line.
std::string KmlLine(const std::vector<Metres>& line) {
    std::string coordinates;
    for (const Metres& m : line) {
        const LatLon p = At(m);
        coordinates += Number(p.longitude) + "," + Number(p.latitude) + ",35 ";
    }
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<kml xmlns="http://www.opengis.net/kml/2.2"><Document><name>pipeline</name>
<Placemark><name>Valve 1</name><Point><coordinates>14.0,52.0,0</coordinates></Point></Placemark>
<Placemark><name>centreline</name><LineString><coordinates>)" +
           coordinates + "</coordinates></LineString></Placemark></Document></kml>\n";
}

// One trkseg is written per inner vector, so a caller can split a line or leave a gap in it. The
// waypoint gives the file a layer without lines, which the error test asks for by name.
std::string GpxTrack(const std::vector<std::vector<Metres>>& segments) {
    std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="kelsit tests" xmlns="http://www.topografix.com/GPX/1/1">
<wpt lat="52.0" lon="14.0"><name>TP1</name></wpt>
<trk><name>centreline</name>)";
    for (const auto& segment : segments) {
        text += "<trkseg>";
        for (const Metres& m : segment) {
            const LatLon p = At(m);
            text += R"(<trkpt lat=")" + Number(p.latitude) + R"(" lon=")" + Number(p.longitude) + R"("/>)";
        }
        text += "</trkseg>\n";
    }
    return text + "</trk></gpx>\n";
}

// GDAL presents GPX routes and tracks as different layers, so a rte needs its own writer to be
// covered.
std::string GpxRoute(const std::vector<Metres>& line) {
    std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="kelsit tests" xmlns="http://www.topografix.com/GPX/1/1">
<rte><name>centreline</name>)";
    for (const Metres& m : line) {
        const LatLon p = At(m);
        text += R"(<rtept lat=")" + Number(p.latitude) + R"(" lon=")" + Number(p.longitude) + R"("/>)";
    }
    return text + "</rte></gpx>\n";
}

std::string WriteFile(const TempDir& dir, const std::string& name, const std::string& text) {
    const std::string path = (dir.Path() / name).string();
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the path is handed back. Binary mode keeps newlines as written.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// East 600 m, then north 400 m.
const std::vector<Metres> kBend = {{0, 0}, {600, 0}, {600, 400}};
constexpr double kBendLength = 1000;

// A drawn point with its expected distance along the bend and its distance from it, which has no
// sign: 8 m south of the first leg gives 8. For (605, 200) the foot lies 200 m up the second leg,
// so the measure is 600 + 200 = 800 and the offset 5. For (650, -50) both legs end or begin at the
// corner, giving 600 and about 70.7.
struct PlaceCase {
    Metres point;
    double measure;
    double offset;
};

// Known from the drawing: the foot of the perpendicular on a leg, or the
// nearest vertex where the point lies beyond a leg's end.
const std::vector<PlaceCase> kBendPlaces = {
    {{100, 5}, 100, 5},
    {{300, -8}, 300, 8},
    {{605, 200}, 800, 5},
    {{590, 150}, 750, 10},
    {{-30, 0}, 0, 30},
    {{600, 450}, 1000, 50},
    {{650, -50}, 600, std::hypot(50.0, 50.0)},
};

// Usable for any route that follows kBend, however it was stored or split. No hint is passed, so
// the nearest point alone decides.
void ExpectBendPlaces(const Route& route) {
    EXPECT_NEAR(route.Length(), kBendLength, Tolerance(kBendLength));
    for (const PlaceCase& c : kBendPlaces) {
        SCOPED_TRACE(Number(c.point.east) + " m east, " + Number(c.point.north) + " m north");
        const RoutePlace place = route.Locate(At(c.point));
        EXPECT_NEAR(place.measure, c.measure, Tolerance(c.measure));
        EXPECT_NEAR(place.offset, c.offset, Tolerance(c.offset));
    }
}

TEST(RouteTest, EachFileFormatGivesTheBendMeasuredAlongItsLegs) {
    const TempDir dir;
    const std::vector<std::string> paths = {
        WriteFile(dir, "bend.geojson", GeoJsonLine(kBend)),
        WriteFile(dir, "bend.kml", KmlLine(kBend)),
        // Two track segments, the second starting where the first ends.
        WriteFile(dir, "track.gpx", GpxTrack({{{0, 0}, {600, 0}}, {{600, 0}, {600, 400}}})),
        WriteFile(dir, "route.gpx", GpxRoute(kBend)),
        // The second part drawn the other way: it is turned round to join on.
        WriteFile(dir, "parts.geojson",
                  GeoJsonMultiLine({{{0, 0}, {300, 0}}, {{600, 0}, {300, 0}}, {{600, 0}, {600, 400}}})),
        WriteFile(dir, "mercator.geojson", GeoJsonWebMercatorLine(kBend)),
        WriteGeoPackage(dir, kBend),
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const auto load = Route::Load(path);
        // Stops the test here on a failed load, since the lines below dereference the route.
        ASSERT_TRUE(load.route) << load.error;
        EXPECT_EQ(load.error, "");
        ExpectBendPlaces(*load.route);
        // Longitude 14 lies in UTM zone 33, which spans 12 to 18 degrees east; its northern half
        // is EPSG 32633.
        EXPECT_EQ(load.route->UtmEpsg(), 32633);
    }
}

TEST(RouteTest, JoinedPartsKeepEachVertexOnceInRouteOrder) {
    const TempDir dir;
    const auto load = Route::Load(
        WriteFile(dir, "parts.geojson",
                  GeoJsonMultiLine({{{0, 0}, {300, 0}}, {{600, 0}, {300, 0}}, {{600, 0}, {600, 400}}})));
    ASSERT_TRUE(load.route) << load.error;
    // Six vertices go in and four come out: the joints at 300 m and 600 m are each shared by two
    // parts.
    const std::vector<Metres> expected = {{0, 0}, {300, 0}, {600, 0}, {600, 400}};
    const std::vector<LatLon>& vertices = load.route->Vertices();
    ASSERT_EQ(vertices.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // 1e-12 degrees is about a tenth of a micrometre, so the vertices must come back
        // practically as they were in the file, not as rounded or shifted positions.
        EXPECT_NEAR(vertices[i].latitude, At(expected[i]).latitude, 1e-12) << i;
        EXPECT_NEAR(vertices[i].longitude, At(expected[i]).longitude, 1e-12) << i;
    }
}

TEST(RouteTest, GapBetweenPartsIsBridgedAndCountsInTheLength) {
    // The jump from 300 to 320 m counts as route: 300 + 20 + 280 + 400 = 1000. Leaving it out
    // would give 980, far outside the 0.8 m tolerance.
    const TempDir dir;
    const auto load = Route::Load(
        WriteFile(dir, "gap.gpx", GpxTrack({{{0, 0}, {300, 0}}, {{320, 0}, {600, 0}, {600, 400}}})));
    ASSERT_TRUE(load.route) << load.error;
    ExpectBendPlaces(*load.route);
}

// A U: east 500 m, 20 m north, back west 500 m. Between the legs both are
// near; the hint keeps a walk on the leg it was on.
TEST(RouteTest, HintChoosesTheLegOfTheWalkWhereTheRouteBendsBack) {
    const TempDir dir;
    const auto load =
        Route::Load(WriteFile(dir, "u.geojson", GeoJsonLine({{0, 0}, {500, 0}, {500, 20}, {0, 20}})));
    ASSERT_TRUE(load.route) << load.error;
    const Route& route = *load.route;
    EXPECT_NEAR(route.Length(), 1020, Tolerance(1020));
    // The expected values treat nearMetres as a margin over the nearest distance, not as a limit
    // on the offset. At (250, 8) the legs are 8 and 12 m away; hint 780 with margin 10 picks the
    // way back at 770 although 12 exceeds 10, while margin 0 keeps 250. At (250, 2) they are 2 and
    // 18 m away, a difference of 16, so the hint has no effect.
    struct HintCase {
        Metres point;
        std::optional<double> hint;
        double nearMetres;
        double measure;
        double offset;
    };
    // On the way out x metres east is measure x; on the way back, 1020 - x.
    const std::vector<HintCase> cases = {
        {{250, 10}, 240.0, 10, 250, 10},      {{250, 10}, 780.0, 10, 770, 10},
        {{250, 8}, std::nullopt, 10, 250, 8}, {{250, 8}, 780.0, 10, 770, 12},
        {{250, 8}, 780.0, 0, 250, 8},         {{250, 2}, 780.0, 10, 250, 2},
        {{100, 12}, 90.0, 10, 100, 12},       {{100, 12}, std::nullopt, 10, 920, 8},
    };
    for (const HintCase& c : cases) {
        SCOPED_TRACE(Number(c.point.east) + " m east, " + Number(c.point.north) + " m north, hint " +
                     (c.hint ? Number(*c.hint) : "none") + ", near " + Number(c.nearMetres));
        const RoutePlace place = route.Locate(At(c.point), c.hint, c.nearMetres);
        EXPECT_NEAR(place.measure, c.measure, Tolerance(c.measure));
        EXPECT_NEAR(place.offset, c.offset, Tolerance(c.offset));
    }
}

// Vertices every 10 m along a straight leg: the nearest point of each
// segment nearby is within the near distance, but only one point of the leg
// is nearest; a hint a few metres off must not pull the place to a vertex.
TEST(RouteTest, HintDoesNotMoveThePlaceAlongTheLegItIsOn) {
    std::vector<LatLon> vertices;
    for (int i = 0; i <= 50; ++i)
        vertices.push_back(At({10.0 * i, 0}));
    // Takes the degrees directly, so no file or parser is involved in this case.
    const auto route = Route::FromVertices(vertices);
    ASSERT_TRUE(route);
    // With hint 92, the segment from 80 to 90 has its nearest point at 90, closer to the hint than
    // 100 is and about 10 m from the point. Choosing it would miss the expected 100 by 10 m, where
    // 0.35 m is allowed.
    for (const double hint : {92.0, 95.0, 108.0, 100.0}) {
        SCOPED_TRACE("hint " + Number(hint));
        const RoutePlace place = route->Locate(At({100, 0.5}), hint);
        EXPECT_NEAR(place.measure, 100, Tolerance(100));
        // Tighter than Tolerance, whose 0.3 m would be coarse against an offset of 0.5 m.
        EXPECT_NEAR(place.offset, 0.5, 0.01);
    }
}

TEST(RouteTest, NamedLayerIsReadAndProblemsAreNamedWithTheFile) {
    const TempDir dir;
    const std::string geojson = WriteFile(dir, "bend.geojson", GeoJsonLine(kBend));
    const std::string gpx = WriteFile(dir, "walk.gpx", GpxTrack({kBend}));
    const std::string points = WriteFile(
        dir, "valves.geojson", GeoJson(R"({"type":"Point","coordinates":)" + LonLatArray({0, 0}) + "}"));
    // The file exists but holds no vector data, which must be told apart from a missing file.
    const std::string text = WriteFile(dir, "notes.txt", "not a map\n");
    // Two equal points collapse into one, which leaves no line to measure along.
    const std::string single = WriteFile(dir, "single.geojson", GeoJsonLine({{5, 5}, {5, 5}}));
    const std::string missing = (dir.Path() / "missing.geojson").string();

    const auto named = Route::Load(geojson, "pipeline");
    ASSERT_TRUE(named.route) << named.error;
    ExpectBendPlaces(*named.route);
    // The name GDAL gives the layer of GPX tracks.
    const auto tracks = Route::Load(gpx, "tracks");
    ASSERT_TRUE(tracks.route) << tracks.error;
    ExpectBendPlaces(*tracks.route);

    struct ErrorCase {
        std::string path;
        std::string layer;
        std::string error;
    };
    // Messages are compared whole, so their wording and the quoted path are part of what is
    // checked. An empty layer name means that any layer will do, which is why the points file is
    // reported differently from the waypoints layer.
    const std::vector<ErrorCase> cases = {
        {geojson, "valves", "layer 'valves' not found in '" + geojson + "'"},
        {gpx, "waypoints", "no line in layer 'waypoints' of '" + gpx + "'"},
        {points, "", "no line in any layer of '" + points + "'"},
        {missing, "", "cannot open '" + missing + "': No such file or directory"},
        {text, "", "cannot open '" + text + "': not a vector file that GDAL reads"},
        {single, "", "'" + single + "': the line has fewer than two distinct points"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.path + " layer '" + c.layer + "'");
        const auto load = Route::Load(c.path, c.layer);
        EXPECT_FALSE(load.route);
        EXPECT_EQ(load.error, c.error);
    }
}

TEST(RouteTest, SameRouteAndPlacesInADecimalCommaLocale) {
    const TempDir dir;
    const std::string kml = WriteFile(dir, "bend.kml", KmlLine(kBend));
    const std::string geojson = WriteFile(dir, "bend.geojson", GeoJsonLine(kBend));
    const std::string gpx = WriteFile(dir, "bend.gpx", GpxTrack({kBend}));
    // Flattens a route into its length followed by a measure and offset per place, so two runs
    // compare as plain lists. A failed load gives an empty list.
    const auto placesOf = [&](const std::string& path) {
        std::vector<double> numbers;
        const auto load = Route::Load(path);
        if (!load.route)
            return numbers;
        numbers.push_back(load.route->Length());
        for (const PlaceCase& c : kBendPlaces) {
            const RoutePlace place = load.route->Locate(At(c.point), 500.0);
            numbers.push_back(place.measure);
            numbers.push_back(place.offset);
        }
        return numbers;
    };
    const std::vector<std::string> paths = {kml, geojson, gpx};
    // Reference results have to be computed before the locale changes below.
    std::vector<std::vector<double>> plain;
    for (const std::string& path : paths)
        plain.push_back(placesOf(path));
    const ScopedProcessLocale german(kDecimalCommaLocale);
    ASSERT_TRUE(german.Set()) << kDecimalCommaLocale << " is not installed; ./test.sh generates it";
    // Sets the locale of C++ streams as well, and keeps the previous one so it can be put back.
    const std::locale before = std::locale::global(std::locale(kDecimalCommaLocale));
    for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        // Without this, a load that fails in both locales would compare two empty lists as equal.
        ASSERT_FALSE(plain[i].empty());
        // Exact equality, as the same input should go through the same arithmetic. A parser that
        // follows the locale would stop at the '.' and read 14.008 as 14.
        EXPECT_EQ(placesOf(paths[i]), plain[i]);
    }
    std::locale::global(before);
}

TEST(RouteTest, LocatesFromSeveralThreadsAtOnceAsFromOne) {
    // A wave 2000 m long swinging 30 m to either side; the points below swing faster across it, so
    // offsets and nearest segments keep changing.
    std::vector<LatLon> vertices;
    for (int i = 0; i <= 400; ++i)
        vertices.push_back(At({5.0 * i, 30.0 * std::sin(i / 20.0)}));
    const auto route = Route::FromVertices(vertices);
    ASSERT_TRUE(route);
    std::vector<LatLon> points;
    for (int i = 0; i < 500; ++i)
        points.push_back(At({4.0 * i, 25.0 * std::cos(i / 7.0)}));
    // Walks the points in order, using the last measure as the next hint, so a wrong result can
    // carry on into later ones. The hint is local to the call; threads share just the route and
    // the points, which they only read.
    const auto locateAll = [&](std::vector<RoutePlace>& places) {
        std::optional<double> hint;
        for (const LatLon& point : points) {
            places.push_back(route->Locate(point, hint));
            hint = places.back().measure;
        }
    };
    std::vector<RoutePlace> alone;
    locateAll(alone);
    // Sized before the threads start and not resized afterwards, so the reference each thread
    // holds to its own list stays valid.
    std::vector<std::vector<RoutePlace>> together(4);
    {
        // The jthreads join when this block ends, so the lists are complete before they are read
        // below.
        std::vector<std::jthread> threads;
        for (auto& places : together)
            threads.emplace_back([&] { locateAll(places); });
    }
    for (const auto& places : together) {
        ASSERT_EQ(places.size(), alone.size());
        for (std::size_t i = 0; i < alone.size(); ++i) {
            // Compared exactly: running side by side must not alter even the last digit.
            EXPECT_EQ(places[i].measure, alone[i].measure) << i;
            EXPECT_EQ(places[i].offset, alone[i].offset) << i;
        }
    }
}

} // namespace
