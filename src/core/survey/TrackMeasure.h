#pragma once
// How far along its own track a recording is at each accepted fix: a measure
// that GPS scatter cannot grow. A consumer receiver scatters its fixes by 2-3 m
// around where the surveyor is; summed fix to fix, that scatter alone adds
// hundreds of metres over a stop at a test post and an eighth to a walk. So:
//
// - Stops. A fix is standing when the mean position of the fixes in the
//   kStandingWindowSeconds before it and of those in the same time after it
//   lie within twice the scatter radius (CheckThresholds::stillMetres): the
//   means of a dozen fixes move little under scatter, while a slow walk
//   (0.3 m/s) moves them 9 m apart. A run of standing fixes lasting at least
//   stillSeconds is a stop, widened by the fixes beside it within the scatter
//   radius of its centre; every fix of a stop is at the stop's centre.
// - Travel. Faster than travelMetresPerSecond over kSpeedWindowSeconds, for
//   longer than travelSeconds: a drive along a road, not the pipe. The measure
//   crosses it by the straight line from the fix before it to the fix after.
// - Walking. Each fix is replaced by the mean of the fixes within
//   kSmoothingSeconds around it (kSmoothingFixes each side at least); the
//   measure then moves only once the smoothed position is a dead band away
//   from the last point it moved to (kDeadBandMetres, or kDeadBandScatters
//   times how far the smoothed track wanders, if more), and in between it is
//   interpolated in time. Scatter across the walk then adds a share of about
//   (wander / dead band)^2 / 2, a few tenths of a percent. Fixes that hardly
//   scatter (kCleanScatterMetres) are measured as they are.
// - Walking back. The track walked so far is kept as a line; a point within
//   kRetraceMetres of it, behind its far end, takes the measure of its nearest
//   place on it, so retracing a stretch gives a falling measure.

#include "survey/FixAcceptance.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kelsit::survey {

constexpr double kStandingWindowSeconds = 30;
constexpr int kStandingWindowFixes = 4; // the window holds at least this many fix intervals
constexpr double kSpeedWindowSeconds = 10;
constexpr double kSmoothingSeconds = 15;
constexpr double kSmoothingFixes = 2; // each side: sparse fixes are averaged over more time
constexpr double kDeadBandMetres = 2;
// The dead band grows to this many times the smoothed track's own wander.
constexpr double kDeadBandScatters = 6;
// Fixes that lie closer than this to their smoothed track (the median) are
// taken as they are, without smoothing or dead band.
constexpr double kCleanScatterMetres = 0.5;
constexpr double kRetraceMetres = 5;
// How far behind (and ahead of) the current measure a retraced place is searched for.
constexpr double kRetraceReachMetres = 200;
// ... looking at no more of the walked line's segments than this, however
// densely clean fixes lie: the measure's cost stays linear in the fixes.
constexpr std::size_t kRetraceMostSegments = 1000;

// An accepted fix, in file order.
struct TrackFix {
    std::uint64_t time = 0;
    double latitude = 0; // degrees
    double longitude = 0;
    bool restart = false; // the fix filter started the track again here: no way walked to it
};

enum class FixMotion : std::uint8_t {
    Walking,
    Standing,
    Travelling,
};

struct MotionLimits {
    double stillMetres = 3;   // the receiver's scatter radius
    double stillSeconds = 60; // the shortest stop
    double travelMetresPerSecond = 3;
    double travelSeconds = 20;
};

// A stretch of fixes (indices, both included).
struct FixSpan {
    std::size_t from = 0;
    std::size_t to = 0;
};

struct MeasuredTrack {
    std::vector<double> measure;    // metres along the own track from the first fix, per fix
    std::vector<FixMotion> motion;  // per fix
    std::vector<GeoPoint> smoothed; // where each fix stands for: a stop's centre, a walk's mean
    std::vector<FixSpan> stops;
    std::vector<FixSpan> travels; // from the fix before the travel to the fix after it
};

MeasuredTrack MeasureTrack(std::span<const TrackFix> fixes, const MotionLimits& limits);

} // namespace kelsit::survey
