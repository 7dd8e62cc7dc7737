/*
 * Turns a survey profile into plot series that share one list of x values. The points of every
 * run, from both lanes, become positions sorted by chainage; then each series walks all positions
 * and appends exactly one value per position, so values and xs stay in step. At a position of its
 * own lane a series takes the point's value, and at one of the other lane it asks Between for a
 * value on its own line. NaN marks where a series has nothing. The runs and points are held by
 * pointer into the profile, which must stay unchanged during the call.
 */
#include "SurveyProfilePlot.h"

#include <QObject>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelsit::viewer {
namespace {

using survey::ProfilePoint;
using survey::ProfileRecording;
using survey::ProfileRun;
using survey::ProfileValue;

constexpr float kNoValue = std::numeric_limits<float>::quiet_NaN();
constexpr int kLanes = 2;

enum class Slot { Min, Max, Mean };

// A position of the plot: a bin's low or high values, or a break between runs.
struct Position {
    double chainage = 0;
    int lane = 0;
    const ProfilePoint* point = nullptr; // none: a break
    Slot slot = Slot::Mean;
};

// One quantity of a point, if it has it.
using Quantity = std::optional<ProfileValue> (*)(const ProfilePoint&);

// These four give the table of looks below one function type for reaching any quantity of a point.
std::optional<ProfileValue> OnOf(const ProfilePoint& p) {
    return p.on;
}
std::optional<ProfileValue> OffOf(const ProfilePoint& p) {
    return p.off;
}
std::optional<ProfileValue> ShiftOf(const ProfilePoint& p) {
    return p.shift;
}
std::optional<ProfileValue> IrDropOf(const ProfilePoint& p) {
    return p.irDrop;
}

float Pick(const ProfileValue& value, Slot slot) {
    return slot == Slot::Min ? value.min : slot == Slot::Max ? value.max : value.mean;
}

// The lane's value at chainage inside one of its runs, on the line between
// the points around it; none outside its runs.
// runs: in ascending chainage of their first points.
float Between(const std::vector<const ProfileRun*>& runs, double chainage, Quantity quantity, Slot slot) {
    // Finds the first run starting after chainage; the loop then steps back from it, at most
    // twice. This relies on every run having at least one point, which the caller sees to by
    // skipping empty runs.
    auto next = std::upper_bound(runs.begin(), runs.end(), chainage, [](double c, const ProfileRun* run) {
        return c < run->points.front().chainage;
    });
    // The run starting last before chainage, or the one before it when they overlap.
    for (int tries = 0; tries < 2 && next != runs.begin(); ++tries) {
        const std::vector<ProfilePoint>& points = (*--next)->points;
        if (chainage > points.back().chainage)
            continue;
        // Always finds a point, as chainage is not past the last one. That point is b, and a is
        // the one before it, or b itself at the start of the run.
        const auto after = std::lower_bound(points.begin(), points.end(), chainage,
                                            [](const ProfilePoint& p, double c) { return p.chainage < c; });
        const ProfilePoint& b = *after;
        const ProfilePoint& a = after == points.begin() ? b : *(after - 1);
        const std::optional<ProfileValue> va = quantity(a), vb = quantity(b);
        // Both ends must have the quantity; a line is not drawn towards a point that lacks it.
        if (!va || !vb)
            return kNoValue;
        // Covers a and b being the same point or lying at the same chainage, where the share below
        // would divide by zero.
        if (b.chainage <= a.chainage)
            return Pick(*vb, slot);
        // With points at 100 m and 110 m holding -0.90 V and -1.00 V, chainage 104 gives share 0.4
        // and -0.94 V.
        const double share = (chainage - a.chainage) / (b.chainage - a.chainage);
        return static_cast<float>(Pick(*va, slot) + share * (Pick(*vb, slot) - Pick(*va, slot)));
    }
    return kNoValue;
}

// Lane 0 unless the recording starts before the end of what lane 0 holds.
std::vector<int> Lanes(const std::vector<ProfileRecording>& recordings) {
    std::vector<int> lanes;
    // How far each lane is filled so far; minus infinity means empty, so any start fits.
    double reach[kLanes] = {-std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity()};
    for (const ProfileRecording& r : recordings) {
        int lane = 0;
        // Recordings of 0 to 100, 80 to 200 and 150 to 300 m get lanes 0, 1 and 0: the second
        // starts before 100, the third after it. One that starts before the end of both lanes goes
        // to lane 0. A recording without a place along the line also gets lane 0 and moves no
        // reach, so the result has one entry per recording.
        if (r.chainageFrom && *r.chainageFrom < reach[0] && *r.chainageFrom >= reach[1])
            lane = 1;
        if (r.chainageTo)
            reach[lane] = std::max(reach[lane], *r.chainageTo);
        lanes.push_back(lane);
    }
    return lanes;
}

struct Look {
    const char* name;
    Quantity quantity;
    QColor color;
    bool rightAxis;
};

} // namespace

SurveyProfilePlot MakeSurveyProfilePlot(const survey::SurveyProfile& profile) {
    SurveyProfilePlot result;
    const std::vector<int> lanes = Lanes(profile.recordings);
    std::vector<std::vector<const ProfileRun*>> laneRuns(kLanes);
    std::vector<Position> positions;
    for (std::size_t r = 0; r < profile.recordings.size(); ++r) {
        const ProfileRecording& recording = profile.recordings[r];
        const int lane = lanes[r];
        // chainageTo is read without a check of its own, so it must be set whenever chainageFrom
        // is.
        if (recording.chainageFrom)
            result.spans.push_back(
                {*recording.chainageFrom, *recording.chainageTo, QString::fromStdString(recording.fileName)});
        for (const survey::ProfileStretch& s : recording.failing)
            result.failing.push_back({s.from, s.to, {}});
        for (const ProfileRun& run : recording.runs) {
            if (run.points.empty())
                continue;
            laneRuns[static_cast<std::size_t>(lane)].push_back(&run);
            for (const ProfilePoint& point : run.points) {
                // Two positions at the same chainage, the low value then the high one, so that the
                // series keeps the whole spread of the bin.
                positions.push_back({point.chainage, lane, &point, Slot::Min});
                positions.push_back({point.chainage, lane, &point, Slot::Max});
            }
            // Just past the run's end: nothing of this lane, so its line ends there.
            const double end = run.points.back().chainage;
            // nextafter gives the next larger double, so the break sorts behind the run's last
            // point yet takes up no visible width.
            positions.push_back(
                {std::nextafter(end, std::numeric_limits<double>::infinity()), lane, nullptr, Slot::Mean});
        }
    }
    for (const survey::ProfileStretch& s : profile.gaps)
        result.gaps.push_back({s.from, s.to, {}});
    for (const survey::ProfileStretch& s : profile.overlaps)
        result.overlaps.push_back({s.from, s.to, {}});
    // Between searches the runs by their first chainage, so they must be in that order before any
    // series is filled.
    for (std::vector<const ProfileRun*>& runs : laneRuns)
        std::stable_sort(runs.begin(), runs.end(), [](const ProfileRun* a, const ProfileRun* b) {
            return a->points.front().chainage < b->points.front().chainage;
        });
    // Stable, so the low and high positions of a point keep their order although their chainages
    // are equal.
    std::stable_sort(positions.begin(), positions.end(),
                     [](const Position& a, const Position& b) { return a.chainage < b.chainage; });

    std::vector<Look> looks = {
        {kProfileOn, OnOf, QColor(0x1f, 0x5f, 0xbf), false},
        {kProfileOff, OffOf, QColor(0xe2, 0x70, 0x1a), false},
    };
    if (profile.withBaseline)
        looks.push_back({kProfileShift, ShiftOf, QColor(0x2a, 0x9d, 0x3f), true});
    looks.push_back({kProfileIrDrop, IrDropOf, QColor(0x80, 0x80, 0x80), true});
    const bool twoLanes = std::find(lanes.begin(), lanes.end(), 1) != lanes.end();

    auto plot = std::make_shared<PlotData>();
    plot->xKind = AxisKind::Number;
    plot->xTitle = QObject::tr("Chainage (m)");
    plot->leftTitle = QObject::tr("DC potential (V)");
    plot->rightTitle =
        profile.withBaseline ? QObject::tr("Shift and IR drop (V)") : QObject::tr("IR drop (V)");
    plot->xs.reserve(positions.size());
    for (const Position& p : positions)
        plot->xs.push_back(p.chainage);
    // The second lane's series are added only when a recording was put there, and they follow all
    // of lane 0's.
    for (int lane = 0; lane < (twoLanes ? kLanes : 1); ++lane) {
        for (const Look& look : looks) {
            auto envelope = std::make_shared<MinMaxEnvelope>();
            envelope->Reserve(positions.size());
            for (const Position& p : positions) {
                float value = kNoValue;
                // A break in the lane itself meets neither branch and stays NaN, which ends the
                // line. For the other lane that same position is just one more x to interpolate
                // at.
                if (p.lane == lane && p.point) {
                    if (const std::optional<ProfileValue> v = look.quantity(*p.point))
                        value = Pick(*v, p.slot);
                } else if (p.lane != lane) {
                    value =
                        Between(laneRuns[static_cast<std::size_t>(lane)], p.chainage, look.quantity, p.slot);
                }
                envelope->Append(value);
            }
            QColor color = look.color;
            QString name = QObject::tr(look.name);
            if (lane == 1) {
                color = color.lighter(140);
                name += QObject::tr(" (overlapping recordings)");
            }
            plot->series.push_back({name, QStringLiteral("V"), color, look.rightAxis, envelope});
        }
    }
    result.plot = std::move(plot);
    return result;
}

} // namespace kelsit::viewer
