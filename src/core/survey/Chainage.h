#pragma once
// The chainage of a moment: its accepted fixes' chainage from the recording's
// plan (ChainagePlan.h), interpolated in time between the accepted fixes
// around it. Before the first or after the last accepted fix it is unknown.
// Every pass keeps only the fixes around the moment it is at.

#include "recording/DataFileReader.h"
#include "recording/RecordingReader.h"
#include "survey/ChainagePlan.h"
#include "survey/FixAcceptance.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kelsit::survey {

// An accepted fix's time and chainage (metres).
struct AcceptedPoint {
    std::uint64_t time = 0;
    double chainage = 0;
    // Whether the readings on the way from the fix before are judged (not on a drive).
    bool judged = true;
};

// The chainage at time between a and b (a before b), linear in time.
inline double Interpolate(const AcceptedPoint& a, const AcceptedPoint& b, std::uint64_t time) {
    if (b.time <= a.time || time <= a.time)
        return a.chainage;
    if (time >= b.time)
        return b.chainage;
    const double share = static_cast<double>(time - a.time) / static_cast<double>(b.time - a.time);
    return a.chainage + share * (b.chainage - a.chainage);
}

// Judges a recording's fixes in file order, as its plan was made, and gives
// the accepted ones their planned chainage.
class ChainageTrack {
  public:
    explicit ChainageTrack(std::shared_ptr<const RecordingPlan> plan) : m_plan(std::move(plan)) {}

    // Nothing when the fix is accepted; it is then Last().
    std::optional<FixRejection> Feed(const GpsFix& fix);

    const std::optional<AcceptedPoint>& Last() const { return m_last; }
    const std::optional<AcceptedPoint>& Previous() const { return m_previous; }
    // Metres of chainage passed on the judged ways from the first accepted fix to the last.
    double Walked() const { return m_walked; }
    // The chainage of the first accepted fix; only once there is one.
    double Start() const { return m_start; }
    // Where the last accepted fix is; only once there is one.
    const GeoPoint& LastPoint() const { return m_filter.LastPoint(); }
    const RecordingPlan& Plan() const { return *m_plan; }

  private:
    std::shared_ptr<const RecordingPlan> m_plan;
    std::size_t m_accepted = 0;
    double m_start = 0;
    double m_walked = 0;
    FixFilter m_filter;
    std::optional<AcceptedPoint> m_last;
    std::optional<AcceptedPoint> m_previous;
};

// The chainage of a moment seen during a streaming pass: settled at once when
// the moment is an accepted fix, else when the next accepted fix arrives (or
// the pass ends). Before the first accepted fix or after the last, it is the
// nearest accepted fix's; without any, unknown. It keeps
// the accepted fixes around the moment and interpolates only when asked: a
// check places a moment or two at every fix, and reads few of them.
struct Place {
    std::uint64_t time = 0;
    std::optional<AcceptedPoint> before;
    std::optional<AcceptedPoint> after;
    bool settled = false;

    // Inline, as Settle: a check places and settles a few moments at every fix.
    static Place At(const ChainageTrack& track, std::uint64_t time);
    // The same, built in the slot that keeps it: a place built elsewhere and
    // copied in at once is read whole while its parts are still being stored,
    // which stalls the processor.
    static Place& Emplace(std::optional<Place>& slot, const ChainageTrack& track, std::uint64_t time);
    // Called with each accepted fix that arrives after the place was taken.
    void Settle(const AcceptedPoint& next);
    void SettleAtEnd() { settled = true; }
    // Nothing where it is not known.
    std::optional<double> Chainage() const {
        if (before && after)
            return Interpolate(*before, *after, time);
        if (before)
            return before->chainage;
        if (after)
            return after->chainage;
        return std::nullopt;
    }
    // Before the first accepted fix or after the last: the nearest's chainage.
    bool Beyond() const { return before.has_value() != after.has_value(); }
};

inline Place Place::At(const ChainageTrack& track, std::uint64_t time) {
    std::optional<Place> place;
    return Emplace(place, track, time);
}

inline Place& Place::Emplace(std::optional<Place>& slot, const ChainageTrack& track, std::uint64_t time) {
    Place& place = slot.emplace();
    place.time = time;
    const std::optional<AcceptedPoint>& last = track.Last();
    if (!last) {
        // Before the first accepted fix: it takes that fix's chainage when it comes.
    } else if (time >= last->time) {
        // Field by field: the track's last fix may have been stored a moment ago.
        place.before.emplace(AcceptedPoint{last->time, last->chainage, last->judged});
        if (time == last->time) { // at the fix: Interpolate gives its chainage
            place.after.emplace(AcceptedPoint{last->time, last->chainage, last->judged});
            place.settled = true;
        }
    } else {
        // The clock stepped back: the place lies among fixes already passed.
        const std::optional<AcceptedPoint>& previous = track.Previous();
        if (previous && time >= previous->time) {
            place.before = previous;
            place.after = last;
        }
        place.settled = true;
    }
    return place;
}

inline void Place::Settle(const AcceptedPoint& next) {
    if (settled)
        return;
    if (!before) { // taken before any accepted fix: the first is the nearest
        after = next;
        if (next.time == time) // taken at the fix's own time, before it was read
            before = next;
        settled = true;
        return;
    }
    if (next.time < time) {
        before = next;
        return;
    }
    after = next;
    settled = true;
}

// Chainages of moments in ascending time for a writer that streams the file
// once already: reads the same file's fixes a little ahead of it.
class ChainageCursor {
  public:
    // Nothing is known when the file cannot be opened.
    ChainageCursor(const std::string& path, std::shared_ptr<const RecordingPlan> plan);

    std::optional<double> At(std::uint64_t time);

  private:
    // Reads up to the next accepted fix; false at the end of the readable records.
    bool Advance();

    DataFileReader m_reader;
    std::optional<ChainageTrack> m_track;
    std::optional<AcceptedPoint> m_before;
    std::optional<AcceptedPoint> m_after;
    bool m_ended = false;
};

} // namespace kelsit::survey
