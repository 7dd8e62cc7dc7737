#include "survey/TrackMeasure.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace kelsit::survey {
namespace {

constexpr double kRadians = std::numbers::pi / 180.0;
constexpr double kEarthRadius = 6371008.8;

// Metres east and north of a recording's first fix: a recording spans a few
// kilometres, over which the plane is true to well under a metre.
struct Xy {
    double x = 0;
    double y = 0;
};

double Distance(const Xy& a, const Xy& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

class LocalPlane {
  public:
    explicit LocalPlane(const TrackFix& origin)
        : m_latitude(origin.latitude), m_longitude(origin.longitude),
          m_cos(std::cos(origin.latitude * kRadians)) {}
    Xy ToXy(double latitude, double longitude) const {
        double east = longitude - m_longitude;
        if (east > 180) // across the date line
            east -= 360;
        else if (east < -180)
            east += 360;
        return {east * kRadians * kEarthRadius * m_cos, (latitude - m_latitude) * kRadians * kEarthRadius};
    }
    GeoPoint ToGeo(const Xy& p) const {
        double longitude = m_longitude + p.x / (kRadians * kEarthRadius * m_cos);
        if (longitude > 180)
            longitude -= 360;
        else if (longitude < -180)
            longitude += 360;
        return GeoPoint::Of(m_latitude + p.y / (kRadians * kEarthRadius), longitude);
    }

  private:
    double m_latitude;
    double m_longitude;
    double m_cos;
};

double Seconds(std::uint64_t from, std::uint64_t to) {
    return to > from ? static_cast<double>(to - from) / 1000.0 : 0.0;
}

// Running sums of the positions and times, for the mean of any stretch of
// fixes and for the straight walk that best fits it.
class PositionSums {
  public:
    PositionSums(std::span<const TrackFix> fixes, const std::vector<Xy>& points) : m_sums(points.size() + 1) {
        for (std::size_t i = 0; i < points.size(); ++i) {
            const double t = Seconds(fixes.front().time, fixes[i].time);
            const Sum& s = m_sums[i];
            m_sums[i + 1] = {s.x + points[i].x, s.y + points[i].y,      s.t + t,
                             s.tt + t * t,      s.tx + t * points[i].x, s.ty + t * points[i].y};
        }
    }
    // The mean of fixes [from, to).
    Xy Mean(std::size_t from, std::size_t to) const {
        const double n = static_cast<double>(to - from);
        return {(m_sums[to].x - m_sums[from].x) / n, (m_sums[to].y - m_sums[from].y) / n};
    }
    // Where the least-squares straight walk through fixes [from, to) is at
    // time t (seconds from the first fix): unbiased on a steady walk however
    // the fixes lie around t, as at a stretch's end or beside a GPS gap.
    Xy Fitted(std::size_t from, std::size_t to, double t) const {
        const double n = static_cast<double>(to - from);
        const Sum d = m_sums[to].Minus(m_sums[from]);
        const double meanT = d.t / n;
        const double spread = d.tt - d.t * meanT;
        if (n < 2 || spread <= 1e-9 * n)
            return Mean(from, to);
        const double vx = (d.tx - meanT * d.x) / spread, vy = (d.ty - meanT * d.y) / spread;
        return {d.x / n + vx * (t - meanT), d.y / n + vy * (t - meanT)};
    }

  private:
    struct Sum {
        double x = 0, y = 0, t = 0, tt = 0, tx = 0, ty = 0;
        Sum Minus(const Sum& o) const { return {x - o.x, y - o.y, t - o.t, tt - o.tt, tx - o.tx, ty - o.ty}; }
    };
    std::vector<Sum> m_sums;
};

// The typical time between fixes (the median), in seconds.
double FixInterval(std::span<const TrackFix> fixes) {
    std::vector<double> steps;
    for (std::size_t i = 1; i < fixes.size(); ++i)
        steps.push_back(Seconds(fixes[i - 1].time, fixes[i].time));
    if (steps.empty())
        return 1;
    std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2),
                     steps.end());
    return std::max(steps[steps.size() / 2], 0.001);
}

// The fixes within seconds of fix i, in file order: [first, last).
std::pair<std::size_t, std::size_t> Around(std::span<const TrackFix> fixes, std::size_t i, double before,
                                           double after) {
    std::size_t first = i;
    while (first > 0 && Seconds(fixes[first - 1].time, fixes[i].time) <= before)
        --first;
    std::size_t last = i + 1;
    while (last < fixes.size() && Seconds(fixes[i].time, fixes[last].time) <= after)
        ++last;
    return {first, last};
}

std::vector<bool> StandingFixes(std::span<const TrackFix> fixes, const PositionSums& sums, double window,
                                double radius) {
    std::vector<bool> standing(fixes.size(), false);
    std::size_t first = 0, last = 0;
    for (std::size_t i = 0; i < fixes.size(); ++i) {
        while (Seconds(fixes[first].time, fixes[i].time) > window)
            ++first;
        last = std::max(last, i + 1);
        while (last < fixes.size() && Seconds(fixes[i].time, fixes[last].time) <= window)
            ++last;
        // The fixes before and those after: with none on one side there is nothing to compare.
        standing[i] =
            first < i && i + 1 < last && Distance(sums.Mean(first, i), sums.Mean(i + 1, last)) <= 2 * radius;
    }
    return standing;
}

// Fixes that stay within the scatter radius of the first of them for at least
// the shortest stop: what the means cannot tell when fixes are few (one every
// half minute, say) and hardly scatter.
void MarkClusters(std::span<const TrackFix> fixes, const std::vector<Xy>& points, const MotionLimits& limits,
                  std::vector<bool>& standing) {
    for (std::size_t anchor = 0; anchor < fixes.size();) {
        std::size_t end = anchor + 1;
        while (end < fixes.size() && Distance(points[end], points[anchor]) <= limits.stillMetres)
            ++end;
        if (Seconds(fixes[anchor].time, fixes[end - 1].time) >= limits.stillSeconds)
            std::fill(standing.begin() + static_cast<std::ptrdiff_t>(anchor),
                      standing.begin() + static_cast<std::ptrdiff_t>(end), true);
        anchor = end;
    }
}

std::vector<FixSpan> Runs(const std::vector<bool>& flags) {
    std::vector<FixSpan> runs;
    for (std::size_t i = 0; i < flags.size(); ++i) {
        if (!flags[i])
            continue;
        if (!runs.empty() && runs.back().to + 1 == i)
            runs.back().to = i;
        else
            runs.push_back({i, i});
    }
    return runs;
}

// Standing runs, merged across short breaks where scatter made the means
// drift apart, widened by the fixes beside them near their centre, and kept
// when long enough.
std::vector<FixSpan> FindStops(std::span<const TrackFix> fixes, const std::vector<Xy>& points,
                               const PositionSums& sums, double window, const MotionLimits& limits) {
    std::vector<bool> standing = StandingFixes(fixes, sums, window, limits.stillMetres);
    MarkClusters(fixes, points, limits, standing);
    std::vector<FixSpan> merged;
    for (const FixSpan& run : Runs(standing)) {
        if (!merged.empty()) {
            FixSpan& before = merged.back();
            const bool shortBreak = Seconds(fixes[before.to].time, fixes[run.from].time) <= window;
            if (shortBreak && Distance(sums.Mean(before.from, before.to + 1),
                                       sums.Mean(run.from, run.to + 1)) <= 2 * limits.stillMetres) {
                before.to = run.to;
                continue;
            }
        }
        merged.push_back(run);
    }
    std::vector<FixSpan> stops;
    for (FixSpan stop : merged) {
        const Xy centre = sums.Mean(stop.from, stop.to + 1);
        const std::size_t floor = stops.empty() ? 0 : stops.back().to + 1;
        // A fix beside the stop belongs to it when it lies within the scatter
        // radius of the centre; within twice that when so does the fix beyond
        // it; or within one and a half times that when the fix beyond lies
        // farther out (the last one scattered off before the walk goes on):
        // one walking up to the stop lies well off it within a fix or two.
        const auto belongs = [&](std::size_t k, std::optional<std::size_t> beyond) {
            const double fromCentre = Distance(points[k], centre);
            if (fromCentre <= limits.stillMetres)
                return true;
            const double beyondFromCentre = beyond ? Distance(points[*beyond], centre) : INFINITY;
            return (fromCentre <= 2 * limits.stillMetres && beyondFromCentre <= 2 * limits.stillMetres) ||
                   (fromCentre <= 1.5 * limits.stillMetres && beyondFromCentre > fromCentre);
        };
        while (stop.from > floor &&
               belongs(stop.from - 1, stop.from >= 2 ? std::optional(stop.from - 2) : std::nullopt))
            --stop.from;
        while (stop.to + 1 < fixes.size() &&
               belongs(stop.to + 1, stop.to + 2 < fixes.size() ? std::optional(stop.to + 2) : std::nullopt))
            ++stop.to;
        if (Seconds(fixes[stop.from].time, fixes[stop.to].time) >= limits.stillSeconds)
            stops.push_back(stop);
    }
    return stops;
}

// Drives: fixes moving faster than the limit over the speed window, for long
// enough; each from the first fast fix to the fix that ends its window.
std::vector<FixSpan> FindTravels(std::span<const TrackFix> fixes, const std::vector<Xy>& points,
                                 const MotionLimits& limits) {
    std::vector<bool> fast(fixes.size(), false);
    std::vector<std::size_t> windowEnd(fixes.size(), 0);
    std::size_t j = 0;
    for (std::size_t i = 0; i < fixes.size(); ++i) {
        j = std::max(j, i + 1);
        while (j < fixes.size() && Seconds(fixes[i].time, fixes[j].time) < kSpeedWindowSeconds)
            ++j;
        if (j >= fixes.size())
            break;
        windowEnd[i] = j;
        const double seconds = Seconds(fixes[i].time, fixes[j].time);
        fast[i] = seconds > 0 && Distance(points[i], points[j]) / seconds > limits.travelMetresPerSecond;
    }
    std::vector<FixSpan> travels;
    for (const FixSpan& run : Runs(fast)) {
        const FixSpan travel{run.from, windowEnd[run.to]};
        if (Seconds(fixes[travel.from].time, fixes[travel.to].time) <= limits.travelSeconds)
            continue;
        if (!travels.empty() && travel.from <= travels.back().to)
            travels.back().to = std::max(travels.back().to, travel.to);
        else
            travels.push_back(travel);
    }
    return travels;
}

// What each fix stands for: a stop's centre, else where the straight walk
// best fitting the fixes around it on the same stretch is at its time (stops,
// drives and restarts end stretches).
std::vector<Xy> Smooth(std::span<const TrackFix> fixes, const std::vector<Xy>& points,
                       const std::vector<std::size_t>& stretch, const MeasuredTrack& track,
                       const PositionSums& sums, double interval) {
    const double reach = std::max(kSmoothingSeconds / 2, kSmoothingFixes * interval);
    std::vector<Xy> smoothed(points.size());
    std::vector<std::size_t> stretchFirst(points.size()), stretchLast(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        stretchFirst[i] = i > 0 && stretch[i - 1] == stretch[i] ? stretchFirst[i - 1] : i;
    for (std::size_t i = points.size(); i-- > 0;)
        stretchLast[i] = i + 1 < points.size() && stretch[i + 1] == stretch[i] ? stretchLast[i + 1] : i;
    for (std::size_t i = 0; i < points.size(); ++i) {
        auto [first, last] = Around(fixes, i, reach, reach);
        first = std::max(first, stretchFirst[i]);
        last = std::min(last, stretchLast[i] + 1);
        smoothed[i] = sums.Fitted(first, last, Seconds(fixes.front().time, fixes[i].time));
    }
    for (const FixSpan& stop : track.stops) {
        const Xy centre = sums.Mean(stop.from, stop.to + 1);
        for (std::size_t i = stop.from; i <= stop.to; ++i)
            smoothed[i] = centre;
    }
    return smoothed;
}

// The track walked so far as a line with its measure, for finding where a
// walk back is.
class WalkedLine {
  public:
    explicit WalkedLine(const Xy& start) : m_points{{start, 0.0, false}} {}

    double Frontier() const { return m_points.back().measure; }
    // Extends the line to p; the measure there. Only a walked way can be
    // walked back along: not a jump where the track started again, nor a drive.
    double Extend(const Xy& p, double step, bool walked = true) {
        if (!walked || step > 0) // a walk that stays put adds no vertex
            m_points.push_back({p, Frontier() + step, walked});
        return Frontier();
    }
    double StepTo(const Xy& p) const { return Distance(m_points.back().point, p); }
    // The measure of p's nearest place on the line within kRetraceMetres,
    // searched around measure; none when p is off it or at or past its far end.
    std::optional<double> Retraced(const Xy& p, double measure) const {
        const auto begin = std::lower_bound(m_points.begin(), m_points.end(), measure - kRetraceReachMetres,
                                            [](const Vertex& v, double m) { return v.measure < m; });
        std::optional<double> best;
        double bestDistance = kRetraceMetres;
        std::size_t looked = 0;
        for (auto a = begin == m_points.begin() ? begin : begin - 1; a + 1 < m_points.end(); ++a) {
            if (a->measure > measure + kRetraceReachMetres || ++looked > kRetraceMostSegments)
                break;
            const auto b = a + 1;
            if (!b->walked)
                continue;
            const double dx = b->point.x - a->point.x, dy = b->point.y - a->point.y;
            const double length2 = dx * dx + dy * dy;
            double t = length2 > 0 ? ((p.x - a->point.x) * dx + (p.y - a->point.y) * dy) / length2 : 0.0;
            t = std::clamp(t, 0.0, 1.0);
            const Xy foot{a->point.x + t * dx, a->point.y + t * dy};
            const double distance = Distance(foot, p);
            if (distance <= bestDistance) {
                bestDistance = distance;
                best = a->measure + t * (b->measure - a->measure);
            }
        }
        if (best && *best < Frontier() - kDeadBandMetres / 2)
            return best;
        return std::nullopt;
    }

  private:
    struct Vertex {
        Xy point;
        double measure;
        bool walked; // the way from the vertex before
    };
    std::vector<Vertex> m_points;
};

// Fills the fixes between committed ones linearly in time.
void Interpolate(std::span<const TrackFix> fixes, const std::vector<bool>& committed,
                 std::vector<double>& measure) {
    std::optional<std::size_t> before;
    for (std::size_t i = 0; i < fixes.size(); ++i) {
        if (!committed[i])
            continue;
        if (before && i > *before + 1) {
            const double span = Seconds(fixes[*before].time, fixes[i].time);
            for (std::size_t k = *before + 1; k < i; ++k) {
                const double share = span > 0 ? Seconds(fixes[*before].time, fixes[k].time) / span : 0.0;
                measure[k] = measure[*before] + share * (measure[i] - measure[*before]);
            }
        }
        before = i;
    }
}

// The receiver's scatter: how far the walking fixes lie from their smoothed
// track (the median: a rough figure, not a fit); 0 with too few to tell.
double Scatter(const std::vector<Xy>& points, const std::vector<Xy>& smoothed, const MeasuredTrack& track) {
    std::vector<double> residuals;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (track.motion[i] == FixMotion::Walking)
            residuals.push_back(Distance(points[i], smoothed[i]));
    if (residuals.size() < 3)
        return 0;
    const auto middle = residuals.begin() + static_cast<std::ptrdiff_t>(residuals.size() / 2);
    std::nth_element(residuals.begin(), middle, residuals.end());
    return *middle;
}

// The dead band for that scatter: none for a clean receiver (a survey-grade
// one, or fixes laid down exactly), else kDeadBandScatters times how far the
// smoothed track wanders (the scatter shrunk by the fixes each position averages).
double DeadBand(double scatter, double interval) {
    if (scatter < kCleanScatterMetres)
        return 0;
    const double averaged =
        std::max(1.0, 2 * std::max(kSmoothingSeconds / 2, kSmoothingFixes * interval) / interval);
    return std::max(kDeadBandMetres, kDeadBandScatters * scatter / std::sqrt(averaged));
}

void Measure(std::span<const TrackFix> fixes, const std::vector<Xy>& smoothed, double deadBand,
             MeasuredTrack& track) {
    const std::size_t n = fixes.size();
    std::vector<bool> forced(n, false), inside(n, false);
    forced[0] = forced[n - 1] = true;
    for (const FixSpan& stop : track.stops)
        forced[stop.from] = forced[stop.to] = true;
    for (const FixSpan& travel : track.travels) {
        forced[travel.from] = forced[travel.to] = true;
        for (std::size_t i = travel.from + 1; i < travel.to; ++i)
            inside[i] = true;
    }
    std::vector<bool> committed(n, false);
    WalkedLine line(smoothed[0]);
    double current = 0;
    std::size_t last = 0;
    committed[0] = true;
    track.measure[0] = 0;
    std::size_t travel = 0;
    for (std::size_t i = 1; i < n; ++i) {
        if (inside[i])
            continue;
        while (travel < track.travels.size() && track.travels[travel].to < i)
            ++travel;
        const bool endsTravel = travel < track.travels.size() && track.travels[travel].to == i;
        if (fixes[i].restart) {
            current = line.Extend(smoothed[i], 0, false);
        } else if (endsTravel) {
            // A road is not the pipe: the straight line between the fixes either side.
            const std::size_t from = track.travels[travel].from;
            const double straight = Distance(smoothed[from], smoothed[i]);
            current = line.Extend(smoothed[i],
                                  std::max(0.0, track.measure[from] + straight - line.Frontier()), false);
        } else {
            if (!forced[i] && Distance(smoothed[i], smoothed[last]) <= deadBand)
                continue;
            if (const std::optional<double> back = line.Retraced(smoothed[i], current))
                current = *back;
            else
                current = line.Extend(smoothed[i], line.StepTo(smoothed[i]));
        }
        track.measure[i] = current;
        committed[i] = true;
        last = i;
    }
    Interpolate(fixes, committed, track.measure);
}

} // namespace

MeasuredTrack MeasureTrack(std::span<const TrackFix> fixes, const MotionLimits& limits) {
    MeasuredTrack track;
    if (fixes.empty())
        return track;
    const LocalPlane plane(fixes.front());
    std::vector<Xy> points;
    points.reserve(fixes.size());
    for (const TrackFix& fix : fixes)
        points.push_back(plane.ToXy(fix.latitude, fix.longitude));
    const PositionSums sums(fixes, points);
    const double window = std::max(kStandingWindowSeconds, kStandingWindowFixes * FixInterval(fixes));
    track.stops = FindStops(fixes, points, sums, window, limits);
    track.travels = FindTravels(fixes, points, limits);

    track.motion.assign(fixes.size(), FixMotion::Walking);
    std::vector<std::size_t> stretch(fixes.size(), 0);
    for (const FixSpan& stop : track.stops)
        for (std::size_t i = stop.from; i <= stop.to; ++i)
            track.motion[i] = FixMotion::Standing;
    for (const FixSpan& travel : track.travels)
        for (std::size_t i = travel.from + 1; i < travel.to; ++i)
            track.motion[i] = FixMotion::Travelling;
    for (std::size_t i = 1; i < fixes.size(); ++i)
        stretch[i] = stretch[i - 1] + (fixes[i].restart || track.motion[i] != track.motion[i - 1] ? 1 : 0);

    const double interval = FixInterval(fixes);
    std::vector<Xy> smoothed = Smooth(fixes, points, stretch, track, sums, interval);
    const double scatter = Scatter(points, smoothed, track);
    if (scatter < kCleanScatterMetres) // nothing to smooth away; smoothing would only round the bends
        for (std::size_t i = 0; i < points.size(); ++i)
            if (track.motion[i] != FixMotion::Standing)
                smoothed[i] = points[i];
    track.measure.assign(fixes.size(), 0.0);
    Measure(fixes, smoothed, DeadBand(scatter, interval), track);
    track.smoothed.reserve(fixes.size());
    for (const Xy& p : smoothed)
        track.smoothed.push_back(plane.ToGeo(p));
    return track;
}

} // namespace kelsit::survey
