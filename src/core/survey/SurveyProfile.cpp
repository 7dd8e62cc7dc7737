/*
 * Turns recordings into profiles that can be drawn along a pipeline, and such profiles into
 * baselines. BuildSurveyProfiles has one chainage plan made for all the paths, lets worker threads
 * stream each file through a Profiler of its own, and leaves the grouping by station series to
 * AssembleProfiles on the calling thread. Inside a Profiler a cycle gets its chainage from the
 * cursor and joins the open bin, which becomes a point of a run only when it is flushed. Finish
 * must therefore follow the walk, or the last open bin would be lost.
 */
#include "survey/SurveyProfile.h"

#include "recording/RecordWalk.h"
#include "survey/Chainage.h"
#include "survey/Criterion.h"
#include "survey/MissingRuns.h"
#include "survey/RecordingCheck.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <map>
#include <thread>

namespace kelsit::survey {
namespace {

// A quantity folded over the cycles of a bin.
struct Fold {
    double min = 0;
    double max = 0;
    double sum = 0;
    std::uint32_t count = 0;

    // The first value sets both extremes, because the zeros they start from are not readings: -0.9
    // and -1.1 give a max of -0.9, not 0.
    void Add(double value) {
        min = count == 0 ? value : std::min(min, value);
        max = count == 0 ? value : std::max(max, value);
        sum += value;
        ++count;
    }
    // Needs count above zero. Flush turns away an empty bin and Point tests the shift's own count,
    // so neither divides by zero.
    ProfileValue Value() const {
        return {static_cast<float>(min), static_cast<float>(max), static_cast<float>(sum / count)};
    }
};

// Place feeds on, off and irDrop together, so off.count stands for the whole bin. The shift can
// have fewer values, or none, where the baseline has no reading.
struct Bin {
    double chainageSum = 0;
    Fold on, off, irDrop, shift;

    ProfilePoint Point() const {
        ProfilePoint point;
        point.chainage = chainageSum / off.count;
        point.cycles = off.count;
        point.on = on.Value();
        point.off = off.Value();
        point.irDrop = irDrop.Value();
        if (shift.count > 0)
            point.shift = shift.Value();
        return point;
    }
};

// Weighting by cycles keeps the mean that of the cycles and not of the bins: -0.90 over 3 cycles
// and -1.10 over 1 give -3.8 / 4 = -0.95, where a plain average would give -1.00.
ProfileValue Merge(const ProfileValue& a, double aWeight, const ProfileValue& b, double bWeight) {
    const double mean = (a.mean * aWeight + b.mean * bWeight) / (aWeight + bWeight);
    return {std::min(a.min, b.min), std::max(a.max, b.max), static_cast<float>(mean)};
}

// b folded into a.
void MergeInto(ProfilePoint& a, const ProfilePoint& b) {
    const double wa = a.cycles, wb = b.cycles;
    a.chainage = (a.chainage * wa + b.chainage * wb) / (wa + wb);
    a.on = Merge(a.on, wa, b.on, wb);
    a.off = Merge(a.off, wa, b.off, wb);
    a.irDrop = Merge(a.irDrop, wa, b.irDrop, wb);
    // A missing shift means no baseline reading, not a shift of zero, so when just one side has a
    // shift it is taken over as it is.
    if (a.shift && b.shift)
        a.shift = Merge(*a.shift, wa, *b.shift, wb);
    else if (b.shift)
        a.shift = b.shift;
    a.cycles += b.cycles;
}

// Rounds down rather than towards zero, so that bin 0 is no wider than the others: at width 1,
// -0.5 falls into bin -1 and 0.5 into bin 0.
std::int64_t BinIndex(double chainage, double width) {
    return static_cast<std::int64_t>(std::floor(chainage / width));
}

// Called directly by the record loop; the chainage of each cycle comes from a
// second reader of the same file just ahead of it.
class Profiler final {
  public:
    // Keeps references to the recording and the options, so both must outlive the profiler.
    // m_failing is built from m_t and has to stay declared after it.
    Profiler(ProfileRecording& recording, const ProfileOptions& options,
             std::shared_ptr<const RecordingPlan> plan)
        : m_recording(recording), m_options(options), m_t(options.thresholds), m_plan(std::move(plan)),
          m_failing(m_t.belowRunCycles, m_t.belowMergeCycles) {
        // The lower bound keeps BinIndex from dividing by a width of zero or less.
        m_recording.binMetres = std::max(options.binMetres, 0.001);
    }

    // Must run before any fix or cycle arrives: OnGpsFix and OnCycle use m_track and m_cursor
    // without testing them. Both come from the same plan, so the map and the bins place the walk
    // alike.
    void OnHeader(const HeaderRecord& header) {
        m_recording.header = header;
        m_recording.stationSeries = header.stationSeries;
        m_track.emplace(m_plan);
        m_gapLimit = RecordingGapLimit(header, m_t);
        m_cursor.emplace(m_recording.path, m_plan);
        // Stays null without a baseline for this series, and Place then judges by the criterion
        // alone.
        if (m_options.baselines)
            m_baseline = FindBaseline(*m_options.baselines, header.stationSeries);
    }
    void OnDataPoint(const DataPointRecord&) {}
    void OnWavePoint(const WaveSample&) {}
    void OnGpsFix(const GpsFix& fix);
    void OnCycle(const CycleSample& cycle);
    void Finish();

  private:
    void Place(const CycleSample& cycle, double chainage);
    void Flush();
    void EndRun();
    void Widen();
    void Failing(const std::optional<MissingRuns<double>::Run>& run) {
        if (run)
            m_recording.failing.push_back({run->from, run->to});
    }

    ProfileRecording& m_recording;
    const ProfileOptions& m_options;
    const CheckThresholds& m_t;
    std::shared_ptr<const RecordingPlan> m_plan;
    std::uint64_t m_gapLimit = 0;
    std::optional<ChainageCursor> m_cursor;
    std::optional<ChainageTrack> m_track; // the same judgement of the fixes as the cursor's, for the map
    std::optional<ProfileFix>
        m_lastFix; // the latest accepted fix when too near the last kept: the track ends there
    const Baseline* m_baseline = nullptr;
    std::optional<std::uint64_t> m_lastTime;
    std::optional<double> m_lastChainage;
    // Index of the open bin; none while no bin is open.
    std::optional<std::int64_t> m_binIndex;
    Bin m_bin;
    // A run is created by the first flush after a break, not by the break itself, so no empty run
    // gets into the recording.
    bool m_runOpen = false;
    // Points over all runs of the recording, which is what the limit applies to.
    std::size_t m_points = 0;
    MissingRuns<double> m_failing;
};

void Profiler::OnGpsFix(const GpsFix& fix) {
    if (m_track->Feed(fix))
        return;
    std::vector<ProfileFix>& track = m_recording.track;
    const double chainage = m_track->Last()->chainage;
    m_lastFix = ProfileFix{fix.latitude, fix.longitude, chainage};
    // Distance counts from the last kept fix, not the last seen. With 1 m bins, fixes at 10.0,
    // 10.4 and 11.2 keep the first and third; 10.4 waits in m_lastFix and is dropped when 11.2 is
    // kept.
    if (!track.empty() && std::abs(chainage - track.back().chainage) < m_recording.binMetres)
        return;
    track.push_back(*m_lastFix);
    m_lastFix.reset();
    if (track.size() > m_options.maxPointsPerRecording) { // keep every other fix, the last among them
        std::size_t kept = 0;
        // Starting at 1 for an even size makes the last index always a kept one: of 9 fixes 0, 2,
        // 4, 6, 8 stay, of 10 fixes 1, 3, 5, 7, 9. Copying in place works since kept never passes
        // i.
        for (std::size_t i = track.size() % 2 == 0 ? 1 : 0; i < track.size(); i += 2)
            track[kept++] = track[i];
        track.resize(kept);
    }
}

void Profiler::OnCycle(const CycleSample& cycle) {
    ++m_recording.cycles;
    if (!m_recording.firstTime)
        m_recording.firstTime = cycle.time;
    m_recording.lastTime = cycle.time;
    const std::optional<double> chainage = m_cursor->At(cycle.time);
    // Compares with the previous cycle's time, so it has to come before m_lastTime is overwritten.
    const bool gap = m_lastTime && IsRecordingGap(*m_lastTime, cycle.time, m_gapLimit);
    m_lastTime = cycle.time;
    if (!chainage || gap ||
        (m_lastChainage && std::abs(*chainage - *m_lastChainage) > m_t.coverageGapMetres)) {
        // Closes the old run before Place adds this cycle, which would otherwise join a bin from
        // before the break. The failing run is interrupted too, so that no failing stretch reaches
        // across.
        EndRun();
        Failing(m_failing.Interrupt());
    }
    if (!chainage)
        return;
    Place(cycle, *chainage);
}

void Profiler::Place(const CycleSample& cycle, double chainage) {
    ++m_recording.placedCycles;
    // Taking min and max keeps from at or below to even when the line is walked against its
    // chainage.
    m_recording.chainageFrom = std::min(m_recording.chainageFrom.value_or(chainage), chainage);
    m_recording.chainageTo = std::max(m_recording.chainageTo.value_or(chainage), chainage);
    m_lastChainage = chainage;
    const std::int64_t index = BinIndex(chainage, m_recording.binMetres);
    // Only the open bin is compared, with no search for an earlier one. A walk that turns back
    // through bins 5, 6, 5 leaves three points, two of them in bin 5.
    if (m_binIndex && *m_binIndex != index)
        Flush();
    m_binIndex = index;
    m_bin.chainageSum += chainage;
    m_bin.on.Add(cycle.onDc);
    m_bin.off.Add(cycle.offDc);
    // Folded from each cycle's own difference; the extremes of on and off may come from different
    // cycles and could not give it afterwards.
    m_bin.irDrop.Add(cycle.onDc - cycle.offDc);
    std::optional<double> shift;
    if (m_baseline)
        shift = PolarisationShift(*m_baseline, chainage, cycle.offDc);
    if (shift)
        m_bin.shift.Add(*shift);
    // Either rule is enough. Without a shift the second part is false and the criterion decides.
    const bool meets = MeetsCriterion(cycle.offDc, m_t.criterion) ||
                       (shift && MeetsPolarisation(*shift, m_t.polarisationShift));
    Failing(m_failing.OnCycle(meets, cycle.offDc, chainage));
}

void Profiler::Flush() {
    if (m_bin.off.count == 0)
        return;
    if (!m_runOpen) {
        m_recording.runs.emplace_back();
        m_runOpen = true;
    }
    m_recording.runs.back().points.push_back(m_bin.Point());
    m_bin = Bin{};
    m_binIndex.reset();
    if (++m_points > m_options.maxPointsPerRecording)
        Widen();
}

// May be called again with nothing open, as happens for each cycle without a chainage: Flush then
// returns at once. Clearing m_lastChainage stops the next placed cycle from being measured against
// one before the break.
void Profiler::EndRun() {
    Flush();
    m_runOpen = false;
    m_lastChainage.reset();
}

// Doubles the bin width until the points fit, folding neighbours that now share a bin.
void Profiler::Widen() {
    // Doubling puts each old bin whole into one new bin: points at 4.2 and 5.6 lie in bins 4 and 5
    // at 1 m and both in bin 2 at 2 m. Runs are not joined, so more runs than the limit allows can
    // never fit; the bound on the width ends the loop then.
    while (m_points > m_options.maxPointsPerRecording && m_recording.binMetres < 1e9) {
        m_recording.binMetres *= 2;
        m_points = 0;
        for (ProfileRun& run : m_recording.runs) {
            std::vector<ProfilePoint> folded;
            for (const ProfilePoint& point : run.points) {
                if (!folded.empty() && BinIndex(folded.back().chainage, m_recording.binMetres) ==
                                           BinIndex(point.chainage, m_recording.binMetres))
                    MergeInto(folded.back(), point);
                else
                    folded.push_back(point);
            }
            run.points = std::move(folded);
            m_points += run.points.size();
        }
    }
}

// Also works when no header was read, since nothing here touches m_track or m_cursor and an empty
// bin is not flushed.
void Profiler::Finish() {
    if (m_lastFix)
        m_recording.track.push_back(*m_lastFix);
    EndRun();
    Failing(m_failing.Close());
}

std::string FileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// Gaps and overlaps between the spans of recordings in chainage order.
void FindGapsAndOverlaps(SurveyProfile& survey, const CheckThresholds& t) {
    // The furthest end so far, not the previous recording's end. Spans 0-100, 20-50 and 105-200
    // with a 3 m limit give one gap, 100-105; measuring from 50 would report covered ground as
    // missing.
    std::optional<double> reach;
    for (const ProfileRecording& r : survey.recordings) {
        if (!r.chainageFrom)
            continue;
        if (reach) {
            if (*r.chainageFrom - *reach > t.coverageGapMetres)
                survey.gaps.push_back({*reach, *r.chainageFrom});
            const double sharedTo = std::min(*reach, *r.chainageTo);
            if (sharedTo - *r.chainageFrom > t.overlapMetres)
                survey.overlaps.push_back({*r.chainageFrom, sharedTo});
        } else {
            // The first placed recording has the lowest start because the caller has sorted them.
            survey.chainageFrom = r.chainageFrom;
        }
        reach = std::max(reach.value_or(*r.chainageTo), *r.chainageTo);
    }
    survey.chainageTo = reach;
}

} // namespace

ProfileRecording ProfileOneRecording(const std::string& path, const ProfileOptions& options,
                                     std::shared_ptr<const RecordingPlan> plan) {
    ProfileRecording recording;
    recording.path = path;
    recording.fileName = FileName(path);
    if (!plan)
        plan = PlanRecording(path, options.thresholds, options.chainage);
    Profiler profiler(recording, options, std::move(plan));
    recording.read = detail::WalkRecording(path, profiler, options.read);
    // Called whatever the outcome of the read, so a walk that broke off keeps the points it had
    // gathered.
    profiler.Finish();
    return recording;
}

ProfileResult AssembleProfiles(std::vector<ProfileRecording> recordings, const ProfileOptions& options) {
    ProfileResult result;
    std::map<std::uint32_t, SurveyProfile> bySeries;
    for (ProfileRecording& r : recordings) {
        if (!r.Readable()) {
            result.unreadable.push_back(std::move(r));
            continue;
        }
        SurveyProfile& survey = bySeries[r.stationSeries];
        survey.stationSeries = r.stationSeries;
        survey.withBaseline =
            survey.withBaseline || (options.baselines && FindBaseline(*options.baselines, r.stationSeries));
        survey.recordings.push_back(std::move(r));
    }
    for (auto& [series, survey] : bySeries) {
        // FindGapsAndOverlaps depends on this order. Recordings without a span go last and compare
        // as equal to each other; the stable sort leaves ties in the order given.
        std::stable_sort(survey.recordings.begin(), survey.recordings.end(),
                         [](const ProfileRecording& a, const ProfileRecording& b) {
                             if (!a.chainageFrom || !b.chainageFrom)
                                 return a.chainageFrom.has_value() && !b.chainageFrom.has_value();
                             return *a.chainageFrom < *b.chainageFrom ||
                                    (*a.chainageFrom == *b.chainageFrom && *a.chainageTo < *b.chainageTo);
                         });
        FindGapsAndOverlaps(survey, options.thresholds);
        result.surveys.push_back(std::move(survey));
    }
    return result;
}

ProfileResult BuildSurveyProfiles(const std::vector<std::string>& paths, const ProfileOptions& options) {
    std::vector<ProfileRecording> recordings(paths.size());
    unsigned threads =
        options.threads != 0 ? options.threads : std::max(1u, std::thread::hardware_concurrency());
    const ChainagePlans plans = PlanChainage(paths, options.thresholds, options.chainage, threads);
    // No more threads than files. With no paths this is 0, no worker starts and the call to work
    // below finds nothing to do.
    threads = std::min<unsigned>(threads, static_cast<unsigned>(paths.size()));
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // The atomic counter gives each index to one thread, which writes only that slot of a
        // vector sized beforehand. The result order thus does not depend on which thread finishes
        // first.
        for (std::size_t i; (i = next++) < paths.size();)
            recordings[i] = ProfileOneRecording(paths[i], options, plans[i]);
    };
    {
        // Counting starts at 1 because the calling thread works as well. The jthreads join at the
        // end of this block, before the recordings are moved on.
        std::vector<std::jthread> workers;
        for (unsigned t = 1; t < threads; ++t)
            workers.emplace_back(work);
        work();
    }
    return AssembleProfiles(std::move(recordings), options);
}

Baseline BaselineFromProfile(const SurveyProfile& profile) {
    std::vector<BaselineRun> runs;
    for (const ProfileRecording& recording : profile.recordings) {
        for (const ProfileRun& run : recording.runs) {
            BaselineRun line;
            // A run walked against the chainage, or back on itself, holds its bins out of order.
            std::vector<ProfilePoint> points = run.points;
            std::stable_sort(points.begin(), points.end(), [](const ProfilePoint& a, const ProfilePoint& b) {
                return a.chainage < b.chainage;
            });
            for (const ProfilePoint& point : points) {
                // Keeps the chainages strictly ascending. Of bins at the same chainage the one
                // walked first stays, as the sort is stable.
                if (!line.chainage.empty() && point.chainage <= line.chainage.back())
                    continue;
                line.chainage.push_back(point.chainage);
                line.off.push_back(point.off.mean);
            }
            if (!line.chainage.empty())
                runs.push_back(std::move(line));
        }
    }
    return Baseline(profile.stationSeries, std::move(runs));
}

std::vector<Baseline> LoadBaselines(const std::vector<std::string>& paths, const ProfileOptions& options) {
    ProfileOptions own = options;
    // The recordings are themselves the reference here, so no shift is worked out for them.
    own.baselines = nullptr;
    std::vector<Baseline> baselines;
    // Binding the loop to the member keeps the whole temporary result alive until the loop ends.
    for (const SurveyProfile& survey : BuildSurveyProfiles(paths, own).surveys)
        baselines.push_back(BaselineFromProfile(survey));
    return baselines;
}

} // namespace kelsit::survey
