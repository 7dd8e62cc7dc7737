/*
 * Gathers the fixes of several recordings into one list of map points and thins it to what a page
 * can show. SurveyMapPoints loads the recordings in the order given, marks where one track ends
 * and the next begins, and derives a cell size from the extent of all points. ThinMapPoints then
 * drops points that would be drawn over one already kept.
 */
#include "report/ReportFigures.h"

#include "MapPoints.h"
#include "PathText.h"
#include "RecordingLoader.h"
#include "RecordingSeries.h"

#include <QFile>
#include <QObject>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <utility>

namespace kelsit::viewer {
namespace {

// Map points per page width that still look like a track.
constexpr double kMapCells = 1500.0;

// A point that differs in either flag is kept however close it lies, so a short stretch with
// another result doesn't vanish.
bool LooksTheSame(const MapPoint& a, const MapPoint& b) {
    return a.rejected == b.rejected && a.meetsRule == b.meetsRule;
}

} // namespace

std::vector<MapPoint> ThinMapPoints(const std::vector<MapPoint>& points, double cell) {
    std::vector<MapPoint> kept;
    std::optional<MapPoint> last; // the last kept point of the track
    // The cells a rejected fix is drawn in already: a receiver that loses
    // every fix at one spot leaves one hollow mark there, not millions.
    std::set<std::pair<double, double>> rejectedIn;
    for (const MapPoint& p : points) {
        if (p.rejected) {
            // floor keeps the cells equal in size on both sides of zero. Without a cell size only
            // fixes at exactly the same position count as repeats.
            const auto where = cell > 0
                                   ? std::pair{std::floor(p.longitude / cell), std::floor(p.latitude / cell)}
                                   : std::pair{p.longitude, p.latitude};
            if (rejectedIn.insert(where).second)
                kept.push_back(p);
            continue;
        }
        // Measured from the last kept point, not on a grid: with a cell of 1, longitudes 0, 0.4,
        // 0.9 and 1.2 at one latitude leave 0 and 1.2. A cell of zero makes nothing near, and the
        // whole track is kept.
        const bool near = last && std::abs(p.longitude - last->longitude) < cell &&
                          std::abs(p.latitude - last->latitude) < cell;
        // A point that starts a new piece of track must stay, or the break before it would be
        // lost.
        if (p.breakBefore || !near || !LooksTheSame(p, *last)) {
            kept.push_back(p);
            last = p;
        }
    }
    return kept;
}

std::vector<MapPoint> SurveyMapPoints(const std::vector<std::string>& paths, double criterionVolts,
                                      double gpsGapSeconds, const survey::Baseline* baseline) {
    std::vector<MapPoint> all;
    for (const std::string& path : paths) {
        std::vector<MapPoint> points;
        {
            // The inner block frees the loaded recording before the next one is read; only its
            // points remain.
            const LoadedRecording loaded = LoadRecording(PathText(path));
            points = MakeMapPoints(loaded.series, criterionVolts, gpsGapSeconds, baseline);
        }
        // The break goes on the first accepted fix, because thinning ignores the flag on rejected
        // ones. Without it the end of one recording would be joined to the start of the next.
        auto first =
            std::find_if(points.begin(), points.end(), [](const MapPoint& p) { return !p.rejected; });
        if (first != points.end() && !all.empty())
            first->breakBefore = true;
        all.insert(all.end(), points.begin(), points.end());
    }
    // With no points the searches below would return the end, which must not be dereferenced.
    if (all.empty())
        return all;
    auto [west, east] = std::minmax_element(all.begin(), all.end(), [](const MapPoint& a, const MapPoint& b) {
        return a.longitude < b.longitude;
    });
    auto [south, north] = std::minmax_element(
        all.begin(), all.end(), [](const MapPoint& a, const MapPoint& b) { return a.latitude < b.latitude; });
    // The larger extent in degrees sets the cell: 0.3 degrees gives 0.3 / 1500 = 0.0002. Rejected
    // fixes count towards the extent too.
    const double span = std::max(east->longitude - west->longitude, north->latitude - south->latitude);
    return ThinMapPoints(all, span / kMapCells);
}

} // namespace kelsit::viewer
