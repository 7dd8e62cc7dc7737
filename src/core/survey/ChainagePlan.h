#pragma once
// Where along the pipeline each accepted fix of a recording lies. Decided once
// for a set of recordings, before they are read for anything else, because a
// recording's chainage depends on the whole of its track (stops, drives, walks
// back: TrackMeasure.h) and on the other recordings of its station series (the
// direction it was walked in). Every reader of a recording then takes its
// fixes' chainages from its plan (Chainage.h), so the check, the exports, the
// profile, the map and the report all agree.

#include "geo/Route.h"
#include "recording/RecordingReader.h"
#include "survey/Finding.h"
#include "survey/PostFit.h"
#include "survey/TestPosts.h"
#include "survey/TrackMeasure.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelsit::survey {

enum class Direction : std::uint8_t {
    Ascending,  // chainage = the header's chainage + the measure
    Descending, // chainage = the header's chainage - the measure
};

enum class DirectionChoice : std::uint8_t {
    Auto, // each recording from the others of its series; a lone one ascending
    Ascending,
    Descending,
};

// What decided a recording's direction.
enum class DirectionBasis : std::uint8_t {
    Route,      // its chainage along the pipeline's route rises or falls
    Stations,   // the test posts it passed rise or fall
    Neighbours, // where the other recordings of its series put the same chainage
    Given,      // the user said so
    Default,    // nothing to decide by: ascending
};

// What a recording's chainage rests on.
enum class ChainageBasis : std::uint8_t {
    Measure,  // the header's chainage and the measure walked
    Stations, // the test posts it passed, the measure stretched between them
    Route,    // the pipeline's route: the measure of each fix's nearest point on it
};

std::string_view DirectionName(Direction direction); // "ascending", "descending"
std::string_view
DirectionBasisName(DirectionBasis basis); // "route", "stations", "neighbours", "given", "default"
std::string_view ChainageBasisName(ChainageBasis basis); // "measure", "stations", "route"
std::optional<DirectionChoice>
DirectionChoiceNamed(std::string_view name); // "auto", "ascending", "descending"

// The pipeline's centreline and where along the line its first vertex is.
struct RouteOptions {
    std::shared_ptr<const geo::Route> route;
    std::string file; // as given, for the report and the JSON
    std::string layer;
    double startMetres = 0;     // the chainage of the route's first vertex
    double offRouteMetres = 10; // a fix farther from the route is off it
};

// How recordings are placed along the line: one struct that the check, the
// exports, the viewer and the report all take.
struct ChainageOptions {
    DirectionChoice direction = DirectionChoice::Auto;
    // Recordings (by path) whose direction the user set one by one; over direction.
    std::map<std::string, Direction> given;
    // Test posts (--stations): the chainage tied to those a walk passes.
    std::vector<TestPost> posts;
    std::string postsFile;
    // The pipeline's route (--route): over the posts and the direction.
    std::optional<RouteOptions> route;
};

// Whether the readings on the way to a fix are judged.
enum class FixState : std::uint8_t {
    Judged,
    Travelling, // a drive: not judged, covers nothing
    OffRoute,   // farther from the route than allowed: not judged, covers nothing
};

struct PlannedFix {
    std::uint64_t time = 0;
    double chainage = 0;
    FixState state = FixState::Judged; // of the way from the fix before to this one
};

struct ChainageSpan {
    double from = 0; // from <= to
    double to = 0;
};

// A stretch of a recording between two of its accepted fixes.
struct PlannedStretch {
    std::uint64_t from = 0; // logger time
    std::uint64_t to = 0;
    double fromChainage = 0;
    double toChainage = 0;
};

struct RecordingPlan {
    double headerChainage = 0;
    std::vector<PlannedFix> fixes; // the accepted fixes, in file order
    Direction direction = Direction::Ascending;
    DirectionBasis directionBasis = DirectionBasis::Default;
    ChainageBasis basis = ChainageBasis::Measure;
    std::vector<PlannedStretch> stops;    // standing still at least stillSeconds
    std::vector<PlannedStretch> travels;  // faster than a walk: from the fix before to the fix after
    std::vector<PlannedStretch> offRoute; // fixes off the route, from the first to the last of each run
    // Test posts: the names of those passed, and the stretches between two
    // passed posts whose measure disagrees with their stationing (with the detail).
    std::vector<std::string> postsPassed;
    std::vector<std::pair<PlannedStretch, std::string>> postMismatches;
    // The stretches of time whose readings are not judged (drives, off the route), in order.
    std::vector<PlannedStretch> unjudged;
    std::vector<ChainageSpan> covered; // the stretches its judged ways cover, in order, merged
};

using ChainagePlans = std::vector<std::shared_ptr<const RecordingPlan>>;

// The plans of the recordings at paths, in their order, reading them on up to
// threads threads (0: one per processor). A file that cannot be read gets a
// plan without fixes.
ChainagePlans PlanChainage(const std::vector<std::string>& paths, const CheckThresholds& thresholds,
                           const ChainageOptions& options = {}, unsigned threads = 0);

// The plan of a recording whose fixes (all of them, in file order: they are
// judged here as a reader judges them) are at hand, walked in direction.
std::shared_ptr<const RecordingPlan> PlanFixes(double headerChainage, std::span<const GpsFix> fixes,
                                               const CheckThresholds& thresholds,
                                               Direction direction = Direction::Ascending);

// The plan of one recording judged alone.
std::shared_ptr<const RecordingPlan> PlanRecording(const std::string& path, const CheckThresholds& thresholds,
                                                   const ChainageOptions& options = {});

// The fix limits of the thresholds.
MotionLimits MotionLimitsOf(const CheckThresholds& thresholds);

} // namespace kelsit::survey
