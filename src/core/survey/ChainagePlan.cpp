#include "survey/ChainagePlan.h"

#include "base/OrderedPool.h"
#include "recording/DataFileReader.h"
#include "recording/RecordWalk.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace kelsit::survey {

std::string_view DirectionName(Direction direction) {
    return direction == Direction::Descending ? "descending" : "ascending";
}

std::string_view DirectionBasisName(DirectionBasis basis) {
    switch (basis) {
    case DirectionBasis::Route:
        return "route";
    case DirectionBasis::Stations:
        return "stations";
    case DirectionBasis::Neighbours:
        return "neighbours";
    case DirectionBasis::Given:
        return "given";
    case DirectionBasis::Default:
        return "default";
    }
    return {};
}

std::string_view ChainageBasisName(ChainageBasis basis) {
    switch (basis) {
    case ChainageBasis::Measure:
        return "measure";
    case ChainageBasis::Stations:
        return "stations";
    case ChainageBasis::Route:
        return "route";
    }
    return {};
}

std::optional<DirectionChoice> DirectionChoiceNamed(std::string_view name) {
    if (name == "auto")
        return DirectionChoice::Auto;
    if (name == "ascending")
        return DirectionChoice::Ascending;
    if (name == "descending")
        return DirectionChoice::Descending;
    return std::nullopt;
}

MotionLimits MotionLimitsOf(const CheckThresholds& thresholds) {
    return {thresholds.stillMetres, thresholds.stillSeconds, thresholds.travelMetresPerSecond,
            thresholds.travelSeconds};
}

namespace {

// A recording's header and accepted fixes, judged as every later pass judges them.
struct ReadTrack {
    bool readable = false;
    std::uint32_t stationSeries = 0;
    double headerChainage = 0;
    std::vector<TrackFix> fixes;
};

ReadTrack ReadFixes(const std::string& path) {
    ReadTrack track;
    DataFileReader reader;
    std::uint8_t type = 0;
    HeaderRecord header;
    if (!reader.Open(path) || reader.ReadTypeByte(type) != TypeByteResult::Read ||
        type != static_cast<std::uint8_t>(RecordType::Header) || !reader.ReadHeader(header))
        return track;
    track.readable = true;
    track.stationSeries = header.stationSeries;
    track.headerChainage = static_cast<double>(header.chainage);
    FixFilter filter;
    const auto judge = [&](const GpsFix& fix) {
        if (!filter.Judge(fix))
            track.fixes.push_back({fix.time, fix.latitude, fix.longitude, filter.Restarted()});
    };
    for (;;) {
        // Points come in long runs, most of the file: stride over the buffered ones.
        const std::span<const std::uint8_t> buffered = reader.Buffered();
        std::size_t at = 0;
        while (buffered.size() - at >= detail::kPointRecordSize &&
               (buffered[at] == static_cast<std::uint8_t>(RecordType::DataPoint) ||
                buffered[at] == static_cast<std::uint8_t>(RecordType::WavePoint)))
            at += detail::kPointRecordSize;
        reader.Skip(at);
        if (reader.ReadTypeByte(type) != TypeByteResult::Read)
            return track;
        bool read = false;
        if (type == static_cast<std::uint8_t>(RecordType::GpsPoint)) {
            GpsPointRecord record;
            read = reader.ReadGpsPoint(record);
            if (read)
                judge(detail::MakeFix(record));
        } else if (type == static_cast<std::uint8_t>(RecordType::DataPoint)) {
            DataPointRecord point;
            read = reader.ReadDataPoint(point);
        } else if (type == static_cast<std::uint8_t>(RecordType::WavePoint)) {
            WavePointRecord point;
            read = reader.ReadWavePoint(point);
        }
        if (!read) // damaged: the fixes before the damage are all there are
            return track;
    }
}

// A recording on its way to a plan.
struct Draft {
    ReadTrack track;
    MeasuredTrack measured;
    double lowMeasure = 0; // the least and greatest measure of its fixes
    double highMeasure = 0;
    Direction direction = Direction::Ascending;
    DirectionBasis basis = DirectionBasis::Default;
    bool decided = false; // given, not for the neighbours to decide
    // Along the route, each fix's chainage and whether it is off the route.
    std::vector<double> routeChainage;
    std::vector<bool> offRoute;

    ChainageSpan Extent(Direction d) const {
        const double h = track.headerChainage;
        return d == Direction::Ascending ? ChainageSpan{h + lowMeasure, h + highMeasure}
                                         : ChainageSpan{h - highMeasure, h - lowMeasure};
    }
};

// Ends closer than this meet: the larger of a distance and a share of the
// recording's length, as the measure may be off by a percent or two.
constexpr double kEndsMeetMetres = 20;
constexpr double kEndsMeetShare = 0.03;
// A recording shorter than this has no direction to tell.
constexpr double kDirectionMinMetres = 20;

double Overlap(const ChainageSpan& a, const ChainageSpan& b) {
    return std::max(0.0, std::min(a.to, b.to) - std::max(a.from, b.from));
}

// How a recording walked in direction d would sit among the others of its
// series: whether its far end (the one away from its header's chainage) meets
// an end of another, and how much chainage it would share with them.
struct Fit {
    bool meets = false;
    double shared = 0;
};

Fit FitAmong(const std::vector<Draft>& drafts, const std::vector<std::size_t>& series, std::size_t self,
             Direction d, double tolerance) {
    const ChainageSpan extent = drafts[self].Extent(d);
    const double far = d == Direction::Ascending ? extent.to : extent.from;
    Fit fit;
    for (const std::size_t other : series) {
        if (other == self || drafts[other].track.fixes.empty())
            continue;
        const ChainageSpan theirs = drafts[other].Extent(drafts[other].direction);
        fit.shared += Overlap(extent, theirs);
        fit.meets =
            fit.meets || std::abs(far - theirs.from) <= tolerance || std::abs(far - theirs.to) <= tolerance;
    }
    return fit;
}

// A direction fits when the recording's far end then meets another's end and
// it shares no more than the tolerance with them: a survey's recordings meet
// end to end. A recording is walked against the chainage when only that way
// fits; anything less clear keeps it ascending, as when every header of a day
// holds the same chainage. Twice over, so that one decided late informs the rest.
void DecideDirections(std::vector<Draft>& drafts) {
    std::map<std::uint32_t, std::vector<std::size_t>> bySeries;
    for (std::size_t i = 0; i < drafts.size(); ++i)
        if (drafts[i].track.readable)
            bySeries[drafts[i].track.stationSeries].push_back(i);
    for (int round = 0; round < 2; ++round) {
        for (const auto& [series, members] : bySeries) {
            for (const std::size_t i : members) {
                Draft& draft = drafts[i];
                const double length = draft.highMeasure - draft.lowMeasure;
                if (draft.decided || length < kDirectionMinMetres)
                    continue;
                const double tolerance = std::max(kEndsMeetMetres, kEndsMeetShare * length);
                const Fit up = FitAmong(drafts, members, i, Direction::Ascending, tolerance);
                const Fit down = FitAmong(drafts, members, i, Direction::Descending, tolerance);
                const bool upFits = up.meets && up.shared <= tolerance;
                const bool downFits = down.meets && down.shared <= tolerance;
                draft.direction = downFits && !upFits ? Direction::Descending : Direction::Ascending;
                draft.basis = upFits != downFits ? DirectionBasis::Neighbours : DirectionBasis::Default;
            }
        }
    }
}

void Cover(std::vector<ChainageSpan>& covered, double a, double b) {
    const ChainageSpan span{std::min(a, b), std::max(a, b)};
    covered.push_back(span);
}

std::vector<ChainageSpan> Merged(std::vector<ChainageSpan> spans) {
    std::sort(spans.begin(), spans.end(), [](const ChainageSpan& a, const ChainageSpan& b) {
        return a.from < b.from || (a.from == b.from && a.to < b.to);
    });
    std::vector<ChainageSpan> merged;
    for (const ChainageSpan& span : spans) {
        if (!merged.empty() && span.from <= merged.back().to)
            merged.back().to = std::max(merged.back().to, span.to);
        else
            merged.push_back(span);
    }
    return merged;
}

PlannedStretch StretchOf(const RecordingPlan& plan, const FixSpan& span) {
    const PlannedFix& from = plan.fixes[span.from];
    const PlannedFix& to = plan.fixes[span.to];
    return {from.time, to.time, from.chainage, to.chainage};
}

// Where each fix stands for, with its measure: what the test posts are fitted to.
std::vector<MeasuredPoint> MeasuredPoints(const Draft& draft) {
    std::vector<MeasuredPoint> points;
    for (std::size_t i = 0; i < draft.measured.measure.size(); ++i)
        points.push_back({draft.measured.smoothed[i].latitude, draft.measured.smoothed[i].longitude,
                          draft.measured.measure[i]});
    return points;
}

// Each fix's chainage by what it rests on: the route, the test posts passed,
// else the header's chainage and the measure in the recording's direction.
std::vector<double> Chainages(const Draft& draft, const ChainageOptions& options, RecordingPlan& plan) {
    const std::vector<double>& measure = draft.measured.measure;
    if (!draft.routeChainage.empty()) {
        plan.basis = ChainageBasis::Route;
        return draft.routeChainage;
    }
    if (!options.posts.empty()) {
        const std::vector<MeasuredPoint> points = MeasuredPoints(draft);
        if (std::optional<PostFit> fit =
                FitToPosts(points, options.posts, draft.direction == Direction::Descending ? -1 : 1)) {
            plan.basis = ChainageBasis::Stations;
            for (const PostPass& pass : fit->passed)
                plan.postsPassed.push_back(options.posts[pass.post].name);
            for (const StretchMismatch& mismatch : fit->mismatches) {
                const auto at = [&](std::size_t post) {
                    for (const PostPass& pass : fit->passed)
                        if (pass.post == post)
                            return pass.point;
                    return std::size_t{0};
                };
                const std::size_t from = at(mismatch.fromPost), to = at(mismatch.toPost);
                plan.postMismatches.push_back({{draft.track.fixes[from].time, draft.track.fixes[to].time,
                                                fit->chainage[from], fit->chainage[to]},
                                               MismatchDetail(mismatch, options.posts)});
            }
            return fit->chainage;
        }
    }
    const double sign = draft.direction == Direction::Ascending ? 1.0 : -1.0;
    std::vector<double> chainage;
    for (const double m : measure)
        chainage.push_back(draft.track.headerChainage + sign * m);
    return chainage;
}

// Runs of fixes with the flag, each from its first fix to its last.
std::vector<PlannedStretch> FlaggedRuns(const RecordingPlan& plan, const std::vector<bool>& flags) {
    std::vector<PlannedStretch> runs;
    for (std::size_t i = 0; i < flags.size(); ++i) {
        if (!flags[i])
            continue;
        const PlannedFix& fix = plan.fixes[i];
        if (i > 0 && flags[i - 1])
            runs.back() = {runs.back().from, fix.time, runs.back().fromChainage, fix.chainage};
        else
            runs.push_back({fix.time, fix.time, fix.chainage, fix.chainage});
    }
    return runs;
}

std::shared_ptr<const RecordingPlan> Finish(const Draft& draft, const ChainageOptions& options) {
    auto plan = std::make_shared<RecordingPlan>();
    plan->headerChainage = draft.track.headerChainage;
    plan->direction = draft.direction;
    plan->directionBasis = draft.basis;
    const std::vector<TrackFix>& fixes = draft.track.fixes;
    const std::vector<double> chainage = Chainages(draft, options, *plan);
    std::vector<ChainageSpan> covered;
    for (std::size_t i = 0; i < fixes.size(); ++i) {
        PlannedFix fix{fixes[i].time, chainage[i], FixState::Judged};
        if (draft.measured.motion[i] == FixMotion::Travelling)
            fix.state = FixState::Travelling;
        plan->fixes.push_back(fix);
    }
    if (!draft.offRoute.empty()) {
        plan->offRoute = FlaggedRuns(*plan, draft.offRoute);
        for (std::size_t i = 0; i < fixes.size(); ++i)
            if (draft.offRoute[i] || (i > 0 && draft.offRoute[i - 1]))
                plan->fixes[i].state = FixState::OffRoute; // the ways into and out of it
    }
    for (const FixSpan& travel : draft.measured.travels) {
        plan->fixes[travel.to].state = FixState::Travelling; // the way into the fix after the drive
        plan->travels.push_back(StretchOf(*plan, travel));
    }
    for (const FixSpan& stop : draft.measured.stops)
        plan->stops.push_back(StretchOf(*plan, stop));
    plan->unjudged = plan->travels;
    plan->unjudged.insert(plan->unjudged.end(), plan->offRoute.begin(), plan->offRoute.end());
    std::sort(plan->unjudged.begin(), plan->unjudged.end(),
              [](const PlannedStretch& a, const PlannedStretch& b) { return a.from < b.from; });
    for (std::size_t i = 1; i < plan->fixes.size(); ++i)
        if (plan->fixes[i].state == FixState::Judged)
            Cover(covered, plan->fixes[i - 1].chainage, plan->fixes[i].chainage);
    if (plan->fixes.size() == 1)
        Cover(covered, plan->fixes[0].chainage, plan->fixes[0].chainage);
    plan->covered = Merged(std::move(covered));
    return plan;
}

Draft Measure(ReadTrack track, const CheckThresholds& thresholds) {
    Draft draft;
    draft.track = std::move(track);
    draft.measured = MeasureTrack(draft.track.fixes, MotionLimitsOf(thresholds));
    if (!draft.measured.measure.empty()) {
        const auto [low, high] =
            std::minmax_element(draft.measured.measure.begin(), draft.measured.measure.end());
        draft.lowMeasure = *low;
        draft.highMeasure = *high;
    }
    return draft;
}

// Along the route: each fix's place (from where it stands for, so scatter
// across the line and at a stop adds nothing), continuing along the leg the
// fix before was on; the direction is the way the chainage runs.
void PlaceOnRoute(Draft& draft, const RouteOptions& options) {
    std::optional<double> hint;
    for (const GeoPoint& point : draft.measured.smoothed) {
        const geo::RoutePlace place =
            options.route->Locate({point.latitude, point.longitude}, hint, options.offRouteMetres);
        const bool off = !(place.offset <= options.offRouteMetres); // NaN: not placed
        draft.offRoute.push_back(off);
        const double measure = std::isfinite(place.measure) ? place.measure : hint.value_or(0.0);
        draft.routeChainage.push_back(options.startMetres + measure);
        if (!off)
            hint = measure;
    }
    if (!draft.routeChainage.empty())
        draft.direction = draft.routeChainage.back() < draft.routeChainage.front() ? Direction::Descending
                                                                                   : Direction::Ascending;
    draft.basis = DirectionBasis::Route;
    draft.decided = true;
}

// With at least two test posts passed, they say which way the chainage runs.
void DirectionFromPosts(Draft& draft, const std::vector<TestPost>& posts) {
    const std::optional<PostFit> fit = FitToPosts(MeasuredPoints(draft), posts, 1);
    if (!fit || fit->passed.size() < 2 || fit->chainage.front() == fit->chainage.back())
        return;
    draft.direction =
        fit->chainage.back() < fit->chainage.front() ? Direction::Descending : Direction::Ascending;
    draft.basis = DirectionBasis::Stations;
    draft.decided = true;
}

Draft Measure(const std::string& path, const CheckThresholds& thresholds, const ChainageOptions& options) {
    Draft draft = Measure(ReadFixes(path), thresholds);
    if (options.route && options.route->route) {
        PlaceOnRoute(draft, *options.route);
        return draft;
    }
    if (!options.posts.empty())
        DirectionFromPosts(draft, options.posts);
    if (draft.decided)
        return draft;
    if (const auto given = options.given.find(path); given != options.given.end()) {
        draft.direction = given->second;
        draft.basis = DirectionBasis::Given;
        draft.decided = true;
    } else if (options.direction != DirectionChoice::Auto) {
        draft.direction =
            options.direction == DirectionChoice::Descending ? Direction::Descending : Direction::Ascending;
        draft.basis = DirectionBasis::Given;
        draft.decided = true;
    }
    return draft;
}

} // namespace

ChainagePlans PlanChainage(const std::vector<std::string>& paths, const CheckThresholds& thresholds,
                           const ChainageOptions& options, unsigned threads) {
    std::vector<Draft> drafts(paths.size());
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    RunInOrder(
        paths.size(), threads,
        [&](std::size_t i, unsigned) { return Measure(paths[i], thresholds, options); },
        [&](std::size_t i, Draft&& draft) { drafts[i] = std::move(draft); });
    DecideDirections(drafts);
    ChainagePlans plans;
    for (const Draft& draft : drafts)
        plans.push_back(Finish(draft, options));
    return plans;
}

std::shared_ptr<const RecordingPlan> PlanFixes(double headerChainage, std::span<const GpsFix> fixes,
                                               const CheckThresholds& thresholds, Direction direction) {
    ReadTrack track;
    track.readable = true;
    track.headerChainage = headerChainage;
    FixFilter filter;
    for (const GpsFix& fix : fixes)
        if (!filter.Judge(fix))
            track.fixes.push_back({fix.time, fix.latitude, fix.longitude, filter.Restarted()});
    Draft draft = Measure(std::move(track), thresholds);
    draft.direction = direction;
    draft.basis = DirectionBasis::Given;
    return Finish(draft, {});
}

std::shared_ptr<const RecordingPlan> PlanRecording(const std::string& path, const CheckThresholds& thresholds,
                                                   const ChainageOptions& options) {
    return PlanChainage({path}, thresholds, options, 1).front();
}

} // namespace kelsit::survey
