#include "survey/RecordingCheck.h"

#include "recording/RecordWalk.h"
#include "survey/Chainage.h"
#include "survey/FindingFlood.h"
#include "survey/MillivoltLimits.h"
#include "survey/MissingRuns.h"
#include "survey/Polarisation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

namespace kelsit::survey {
namespace {

std::string Seconds(std::uint64_t milliseconds) {
    return DecimalText(static_cast<double>(milliseconds) / 1000.0, 0) + " s";
}

std::string Volts(std::int32_t millivolts) {
    return DecimalText(millivolts / kMillivoltsPerVolt, 3) + " V";
}

std::string Volts(double volts) {
    return DecimalText(volts, 3) + " V";
}

std::uint64_t Since(std::uint64_t from, std::uint64_t to) {
    return to > from ? to - from : 0;
}

// The end of a hold from time on; the last moment of the clock where that lies beyond it.
std::uint64_t HoldEnd(std::uint64_t time, std::uint64_t hold) {
    return std::min(time, std::numeric_limits<std::uint64_t>::max() - hold) + hold;
}

// How far apart two readings are (millivolts).
std::int64_t Apart(std::int32_t a, std::int32_t b) {
    return std::abs(static_cast<std::int64_t>(a) - b);
}

// A finding whose chainages may still wait for the next accepted fix.
struct PendingFinding {
    FindingKind kind;
    Place from;
    Place to;
    std::string detail;
};

// Time during which the latest cycle met the criterion, turned into metres by
// the speed between each two accepted fixes. A cycle's verdict holds until the
// next cycle, for at most the recording-gap limit.
class MeetingLength {
  public:
    void OnCycle(std::uint64_t time, bool meets, std::uint64_t hold) {
        Advance(time);
        m_meets = meets;
        m_until = HoldEnd(time, hold);
    }
    void OnAccepted(const std::optional<AcceptedPoint>& previous, const AcceptedPoint& point) {
        Advance(point.time);
        // A walk back passes chainage too; a drive covers none.
        if (previous && point.judged && point.time > previous->time)
            m_metres += std::abs(point.chainage - previous->chainage) * static_cast<double>(m_meetingMs) /
                        static_cast<double>(point.time - previous->time);
        m_meetingMs = 0;
    }
    double Metres() const { return m_metres; }
    // True when the last cycle, at time, met the criterion and was the last
    // moment seen: each next meeting cycle up to the hold then adds its whole
    // step, and a stretch of them the way from time to its last (MetThrough).
    bool MetLastAt(std::uint64_t time) const { return m_meets && m_last == time; }
    void MetThrough(std::uint64_t time, std::uint64_t hold) {
        m_meetingMs += time - m_last;
        m_last = time;
        m_until = HoldEnd(time, hold);
    }

  private:
    void Advance(std::uint64_t time) {
        if (time <= m_last)
            return;
        if (m_meets) {
            const std::uint64_t end = std::min(time, m_until);
            if (end > m_last)
                m_meetingMs += end - m_last;
        }
        m_last = time;
    }

    double m_metres = 0;
    std::uint64_t m_meetingMs = 0; // whole milliseconds: an exact sum
    std::uint64_t m_last = 0;
    std::uint64_t m_until = 0;
    bool m_meets = false;
};

// The findings of one kind beyond the first kMostFindingsOfAKind: how many,
// and where the earliest began and the latest ended.
struct Flood {
    std::uint64_t count = 0;
    Place first;
    Place last;
};

// A moment whose place along the line is taken only when a fix arrives after
// it or a finding needs it: cycles come far more often than fixes.
struct Mark {
    std::uint64_t time = 0;
    std::optional<Place> place;

    // The same as assigning Mark{at, std::nullopt}, without copying a whole place.
    void Restart(std::uint64_t at) {
        time = at;
        place.reset();
    }
};

void RestartAt(std::optional<Mark>& mark, std::uint64_t at) {
    if (mark)
        mark->Restart(at);
    else
        mark.emplace(Mark{at, std::nullopt});
}

// Times at which the readings are not judged (drives, off the route), asked in mostly rising order.
class UnjudgedTimes {
  public:
    explicit UnjudgedTimes(const std::vector<PlannedStretch>& stretches) : m_stretches(stretches) {}
    bool Any() const { return !m_stretches.empty(); }
    bool Holds(std::uint64_t time) {
        if (m_next > 0 && time < m_stretches[m_next - 1].to)
            m_next = 0; // the clock stepped back
        while (m_next < m_stretches.size() && m_stretches[m_next].to < time)
            ++m_next;
        return m_next < m_stretches.size() && m_stretches[m_next].from <= time;
    }

  private:
    const std::vector<PlannedStretch>& m_stretches;
    std::size_t m_next = 0;
};

// Runs of cycles that say where the pipe is in a poor state: a stretch walked
// again, to read it once more, is the same place, not another finding.
bool IsPlaceRun(FindingKind kind) {
    switch (kind) {
    case FindingKind::BelowCriterion:
    case FindingKind::BelowPolarisation:
    case FindingKind::Unprotected:
    case FindingKind::NoInterruption:
    case FindingKind::Overprotection:
        return true;
    default:
        return false;
    }
}

std::optional<ChainageSpan> SpanOf(const Finding& f) {
    if (!f.fromChainage || !f.toChainage || f.grouped != 0)
        return std::nullopt;
    return ChainageSpan{std::min(*f.fromChainage, *f.toChainage), std::max(*f.fromChainage, *f.toChainage)};
}

// Findings of one kind whose stretches of chainage overlap become the first of
// them, from its start to the last one's end, saying how often it was read.
void MergeRereadings(std::vector<Finding>& findings) {
    std::vector<Finding> merged;
    std::vector<int> reads;
    for (Finding& finding : findings) {
        const std::optional<ChainageSpan> span = SpanOf(finding);
        bool joined = false;
        for (std::size_t i = 0; span && IsPlaceRun(finding.kind) && i < merged.size() && !joined; ++i) {
            Finding& earlier = merged[i];
            const std::optional<ChainageSpan> before = SpanOf(earlier);
            if (earlier.kind != finding.kind || !before || before->to <= span->from ||
                span->to <= before->from)
                continue;
            earlier.to = std::max(earlier.to, finding.to);
            const double low = std::min(before->from, span->from), high = std::max(before->to, span->to);
            const bool falling = *earlier.fromChainage > *earlier.toChainage;
            earlier.fromChainage = falling ? high : low;
            earlier.toChainage = falling ? low : high;
            ++reads[i];
            joined = true;
        }
        if (!joined) {
            merged.push_back(std::move(finding));
            reads.push_back(1);
        }
    }
    for (std::size_t i = 0; i < merged.size(); ++i)
        if (reads[i] > 1)
            merged[i].detail += "; the stretch read " + std::to_string(reads[i]) + " times";
    findings = std::move(merged);
}

// Called directly by the record loop; see CheckRecording.
class Checker final {
  public:
    Checker(const std::string& path, const CheckThresholds& thresholds,
            const std::vector<Baseline>* baselines, std::shared_ptr<const RecordingPlan> plan)
        : m_path(path), m_t(thresholds), m_limits(LimitsOf(thresholds)), m_baselines(baselines),
          m_plan(std::move(plan)), m_unjudged(m_plan->unjudged),
          m_below(m_t.belowRunCycles, m_t.belowMergeCycles),
          m_belowShift(m_t.belowRunCycles, m_t.belowMergeCycles),
          m_unprotected(m_t.belowRunCycles, m_t.belowMergeCycles),
          m_overprotected(m_t.belowRunCycles, m_t.belowMergeCycles) {}
    Checker(const Checker&) = delete;
    Checker& operator=(const Checker&) = delete;

    void OnHeader(const HeaderRecord& header) {
        m_header = header;
        m_track.emplace(m_plan);
        m_gapLimit = RecordingGapLimit(header, m_t);
        if (m_baselines)
            m_baseline = FindBaseline(*m_baselines, header.stationSeries);
        // The shift needs each cycle's chainage at once: a second reader goes ahead for the fixes.
        if (m_baseline)
            m_cursor.emplace(m_path, m_plan);
    }
    void OnDataPoint(const DataPointRecord&) {}
    void OnWavePoint(const WaveSample&) {}
    // Cycles wait in arrival order and are judged a batch at a time, before
    // the next fix and at the end: see JudgeCycles.
    [[gnu::always_inline]] void OnCycle(const CycleSample& cycle) {
        *m_pendingEnd = {cycle.time, cycle.on.dc, cycle.off.dc};
        // An AC hazard is rare: noted aside, it keeps the pending cycles small.
        if (const std::int32_t ac = std::max(cycle.on.ac, cycle.off.ac); ac >= m_limits.acHazardFrom)
            [[unlikely]]
            NoteAcHazard(ac);
        if (++m_pendingEnd == m_pending.data() + m_pending.size())
            JudgeCycles();
    }
    void OnGpsFix(const GpsFix& fix);

    void Finish(RecordingCheck& check);

  private:
    struct PendingCycle {
        std::uint64_t time;
        std::int32_t onMv;
        std::int32_t offMv;
    };
    // A pending cycle whose On or Off AC is a hazard, and the higher of them.
    struct PendingAc {
        std::uint32_t index; // in m_pending
        std::int32_t acMv;
    };
    [[gnu::noinline]] void NoteAcHazard(std::int32_t acMv) {
        m_pendingAc[m_pendingAcCount++] = {static_cast<std::uint32_t>(m_pendingEnd - m_pending.data()), acMv};
    }
    [[gnu::noinline]] void JudgeCycles();
    [[gnu::noinline]] void FirstCycle(std::uint64_t time) {
        SeeTime(time);
        // From here on there is always a start: a fix or a recording gap ends one and starts the next.
        if (!m_gpsSince)
            RestartAt(m_gpsSince, time);
    }
    [[gnu::noinline]] void SteppedBack(std::uint64_t from, std::uint64_t to) {
        SeeTime(from);
        SeeTime(to);
    }
    void SeeTime(std::uint64_t time) {
        m_timeSeen = true;
        m_firstTime = std::min(m_firstTime, time);
        m_lastTime = std::max(m_lastTime, time);
    }
    // detail() gives the finding's text; a finding beyond the first of its kind only counts.
    template <typename Detail> void Add(FindingKind kind, const Mark& from, const Mark& to, Detail&& detail) {
        std::size_t& kept = m_kept[static_cast<std::size_t>(kind)];
        if (kept == kMostFindingsOfAKind) [[unlikely]] {
            AddToFlood(kind, from, to);
            return;
        }
        ++kept;
        m_findings.push_back({kind, PlaceOf(from), PlaceOf(to), detail()});
    }
    [[gnu::noinline]] void AddToFlood(FindingKind kind, const Mark& from, const Mark& to);
    void OnAccepted();
    void SettleAll(AcceptedPoint next);
    Place PlaceOf(const Mark& mark) const {
        return mark.place ? *mark.place : Place::At(*m_track, mark.time);
    }
    // Calls visit(mark) for each moment held for findings still open.
    template <typename Visit> void ForEachHeldMark(Visit&& visit);
    [[gnu::noinline]] void RecordingGap(std::uint64_t time);
    // Ends the stretch without an accepted fix at end; a finding when it lasted too long.
    void CloseGpsGap(const Mark& end) {
        if (GpsGapTooLong())
            AddGpsGap(end);
        m_gpsSince.reset();
        m_cycleSinceGpsSince = false;
    }
    bool GpsGapTooLong() const {
        return m_gpsSince && m_cycleSinceGpsSince &&
               static_cast<double>(Since(m_gpsSince->time, m_previousCycle.time)) > m_gpsGapMs;
    }
    // The mark of the accepted fix just fed, written where it is kept (see Place::Emplace).
    void MarkAtFix(Mark& mark, const AcceptedPoint& fix) const {
        mark.time = fix.time;
        Place::Emplace(mark.place, *m_track, fix.time);
    }
    [[gnu::noinline]] void AddGpsGap(const Mark& end);
    [[gnu::noinline]] void ProtectionAgainstBaseline(const Mark& here, std::int32_t offMv,
                                                     bool meetsCriterion);
    void AddRun(FindingKind kind, const std::optional<MissingRuns<Mark>::Run>& run) {
        if (run)
            AddRun(kind, *run);
    }
    [[gnu::noinline]] void AddRun(FindingKind kind, const MissingRuns<Mark>::Run& run);
    [[gnu::noinline]] void CloseDead();
    [[gnu::noinline]] void NoContact(std::uint64_t time, std::int32_t offMv);
    [[gnu::noinline]] void CloseNoContact();
    [[gnu::noinline]] void AcHazard(std::uint64_t time, std::int32_t acMv);
    [[gnu::noinline]] void CloseAcHazard();
    [[gnu::noinline]] void AddSpike(std::int32_t a, std::int32_t b, std::int32_t c);
    void AddPlanned(FindingKind kind, const PlannedStretch& stretch, const std::string& detail);
    [[gnu::noinline]] void Unjudged(std::uint64_t time);

    const std::string& m_path;
    const CheckThresholds m_t; // a copy: one load less for each threshold a cycle is held to
    const MillivoltLimits m_limits;
    const std::vector<Baseline>* m_baselines;
    const Baseline* m_baseline = nullptr;
    std::shared_ptr<const RecordingPlan> m_plan;
    UnjudgedTimes m_unjudged;
    std::optional<ChainageCursor> m_cursor;
    std::optional<HeaderRecord> m_header;
    std::optional<ChainageTrack> m_track;
    std::uint64_t m_gapLimit = 0;
    std::vector<PendingFinding> m_findings;
    std::size_t m_firstUnsettled = 0;
    std::array<std::size_t, kFindingKinds> m_kept{}; // findings of each kind in m_findings
    std::array<std::optional<Flood>, kFindingKinds> m_floods;
    bool m_flooded = false; // some kind has a flood
    MeetingLength m_meeting;
    MeetingLength m_meetingShift; // with a baseline: the polarisation shift met ...
    MeetingLength m_protected;    // ... and either rule met
    bool m_timeSeen = false;
    std::uint64_t m_firstTime = std::numeric_limits<std::uint64_t>::max(), m_lastTime = 0;

    // Off potentials.
    std::uint64_t m_cycles = 0;
    std::int64_t m_sumOff = 0, m_sumIrDrop = 0;
    std::int32_t m_minOff = std::numeric_limits<std::int32_t>::max();
    std::int32_t m_maxOff = std::numeric_limits<std::int32_t>::min();
    // The last cycle (once m_cycles > 0), and the Offs of the last two, which a spike is judged between.
    Mark m_previousCycle;
    std::int32_t m_previousOff = 0, m_beforePreviousOff = 0;
    // Cycles not judged yet: 4 kB, within the first-level cache.
    // A pointer, not a count: the cycle's own stores cannot change it, so it is not read twice.
    std::array<PendingCycle, 256> m_pending;
    PendingCycle* m_pendingEnd = m_pending.data();
    std::array<PendingAc, 256> m_pendingAc;
    std::size_t m_pendingAcCount = 0;

    // No accepted fix since m_gpsSince; when cycles went on since, the last
    // of them (m_previousCycle) is where the stretch ends.
    std::optional<Mark> m_gpsSince;
    bool m_cycleSinceGpsSince = false;
    const double m_gpsGapMs = m_t.gpsGapSeconds * 1000.0;

    // Runs missing the criterion, the polarisation shift, and both; runs overprotected.
    MissingRuns<Mark> m_below;
    MissingRuns<Mark> m_belowShift;
    MissingRuns<Mark> m_unprotected;
    MissingRuns<Mark> m_overprotected; // the value is the Off's negative: the worst is the lowest Off

    // Cycles whose On and Off hardly differ.
    std::uint64_t m_deadStreak = 0;
    Mark m_deadFrom, m_deadTo;

    // Cycles without contact (not judged), and the sum of their Offs.
    std::uint64_t m_noContactStreak = 0;
    std::int64_t m_noContactSumOff = 0;
    Mark m_noContactFrom, m_noContactTo;

    // Cycles with an AC hazard, and the highest AC among them.
    std::uint64_t m_acStreak = 0;
    std::int32_t m_acHighest = 0;
    Mark m_acFrom, m_acTo;
};

void Checker::RecordingGap(std::uint64_t time) {
    const Mark here{time, std::nullopt};
    const Mark& before = m_previousCycle;
    Add(FindingKind::RecordingGap, before, here,
        [&] { return "no cycles for " + Seconds(here.time - before.time); });
    // A recording gap is not also a GPS gap: the GPS clock starts again.
    CloseGpsGap(before);
    m_gpsSince = here;
}

void Checker::AddGpsGap(const Mark& end) {
    Add(FindingKind::GpsGap, *m_gpsSince, end,
        [&] { return "no accepted fix for " + Seconds(Since(m_gpsSince->time, end.time)); });
}

void Checker::ProtectionAgainstBaseline(const Mark& here, std::int32_t offMv, bool meetsCriterion) {
    const double offDc = offMv / kMillivoltsPerVolt;
    std::optional<double> shift;
    if (const std::optional<double> chainage = m_cursor->At(here.time))
        shift = PolarisationShift(*m_baseline, *chainage, offDc);
    const bool meetsShift = shift && MeetsPolarisation(*shift, m_t.polarisationShift);
    // Where the baseline has no reading the shift is unknown: neither met nor missed.
    AddRun(FindingKind::BelowPolarisation,
           shift ? m_belowShift.OnCycle(meetsShift, *shift, here) : m_belowShift.Interrupt());
    AddRun(FindingKind::Unprotected, m_unprotected.OnCycle(meetsCriterion || meetsShift, offDc, here));
    m_meetingShift.OnCycle(here.time, meetsShift, m_gapLimit);
    m_protected.OnCycle(here.time, meetsCriterion || meetsShift, m_gapLimit);
}

void Checker::AddRun(FindingKind kind, const MissingRuns<Mark>::Run& run) {
    Add(kind, run.from, run.to, [&] {
        std::string detail = std::to_string(run.cycles) + " cycles, ";
        if (kind == FindingKind::BelowPolarisation)
            detail += "shift up to " + Volts(run.worst);
        else if (kind == FindingKind::Unprotected)
            detail += "neither rule met, Off up to " + Volts(run.worst);
        else if (kind == FindingKind::Overprotection)
            detail += "Off down to " + Volts(-run.worst);
        else
            detail += "Off up to " + Volts(run.worst);
        return detail;
    });
}

void Checker::CloseDead() {
    if (m_deadStreak >= m_t.deadCycles) {
        Add(FindingKind::NoInterruption, m_deadFrom, m_deadTo, [&] {
            return std::to_string(m_deadStreak) + " cycles with On and Off within " +
                   DecimalText(m_t.deadVolts * kMillivoltsPerVolt, 0) + " mV";
        });
    }
    m_deadStreak = 0;
}

// A cycle without contact is not judged: it ends the runs and streaks it
// could neither extend nor break, and counts as not meeting either rule.
void Checker::NoContact(std::uint64_t time, std::int32_t offMv) {
    AddRun(FindingKind::BelowCriterion, m_below.Interrupt());
    AddRun(FindingKind::Overprotection, m_overprotected.Interrupt());
    m_meeting.OnCycle(time, false, m_gapLimit);
    if (m_baseline) {
        AddRun(FindingKind::BelowPolarisation, m_belowShift.Interrupt());
        AddRun(FindingKind::Unprotected, m_unprotected.Interrupt());
        m_meetingShift.OnCycle(time, false, m_gapLimit);
        m_protected.OnCycle(time, false, m_gapLimit);
    }
    if (m_noContactStreak++ == 0) {
        m_noContactFrom.Restart(time);
        m_noContactSumOff = 0;
    }
    m_noContactTo.Restart(time);
    m_noContactSumOff += offMv;
}

void Checker::CloseNoContact() {
    if (m_noContactStreak >= m_t.belowRunCycles) {
        Add(FindingKind::NoContact, m_noContactFrom, m_noContactTo, [&] {
            const double meanOff = static_cast<double>(m_noContactSumOff) /
                                   static_cast<double>(m_noContactStreak) / kMillivoltsPerVolt;
            return std::to_string(m_noContactStreak) + " cycles, On and Off within " +
                   DecimalText(m_t.deadVolts * kMillivoltsPerVolt, 0) + " mV near " + Volts(meanOff);
        });
    }
    m_noContactStreak = 0;
}

void Checker::AcHazard(std::uint64_t time, std::int32_t acMv) {
    if (m_acStreak++ == 0) {
        m_acFrom.Restart(time);
        m_acHighest = acMv;
    }
    m_acTo.Restart(time);
    m_acHighest = std::max(m_acHighest, acMv);
}

void Checker::CloseAcHazard() {
    Add(FindingKind::AcHazard, m_acFrom, m_acTo,
        [&] { return "AC up to " + DecimalText(m_acHighest / kMillivoltsPerVolt, 1) + " V"; });
    m_acStreak = 0;
}

void Checker::AddSpike(std::int32_t a, std::int32_t b, std::int32_t c) {
    Add(FindingKind::Spike, m_previousCycle, m_previousCycle,
        [&] { return "Off " + Volts(b) + " between " + Volts(a) + " and " + Volts(c); });
}

// The running figures live in locals through the loop and go back into the
// members at its end, and before a call out that reads them: a call out for a
// finding could change any member, so members would stay in memory.
void Checker::JudgeCycles() {
    const MillivoltLimits limits = m_limits;
    const std::uint64_t gapLimit = m_gapLimit;
    const bool closesEmptyStreaks = m_t.deadCycles == 0; // a streak of none is one
    std::uint64_t cycles = m_cycles;
    std::int64_t sumOff = m_sumOff, sumIrDrop = m_sumIrDrop;
    std::int32_t minOff = m_minOff, maxOff = m_maxOff;
    std::uint64_t previousTime = m_previousCycle.time;
    std::int32_t previousOff = m_previousOff, beforePreviousOff = m_beforePreviousOff;
    std::uint64_t deadStreak = m_deadStreak;
    const PendingCycle* const first = m_pending.data();
    const PendingCycle* const end = m_pendingEnd;
    // The next cycle with an AC hazard, else end.
    const PendingAc* nextAc = m_pendingAc.data();
    const PendingAc* const acEnd = nextAc + m_pendingAcCount;
    const auto acCycleOf = [&](const PendingAc* ac) { return ac != acEnd ? first + ac->index : end; };
    const PendingCycle* acCycle = acCycleOf(nextAc);
    // Every cycle's share of the running figures; the cycle becomes the previous one.
    const auto count = [&](const PendingCycle& cycle) {
        minOff = std::min(minOff, cycle.offMv);
        maxOff = std::max(maxOff, cycle.offMv);
        sumOff += cycle.offMv;
        sumIrDrop += static_cast<std::int64_t>(cycle.onMv) - cycle.offMv;
        beforePreviousOff = previousOff;
        previousOff = cycle.offMv;
        previousTime = cycle.time;
        ++cycles;
    };
    // A spike: the previous Off off both neighbours (the one before it and off), which agree.
    const auto previousIsSpike = [&](std::int32_t off) {
        return Apart(beforePreviousOff, previousOff) >= limits.spikeFrom &&
               Apart(previousOff, off) >= limits.spikeFrom &&
               Apart(beforePreviousOff, off) < limits.disagreeFrom;
    };
    // Most cycles of a survey meet the criterion (and are not
    // overprotected), are interrupted, are no spike, have no AC hazard (the
    // stretch stops before the next) and follow the one before in time. While
    // nothing is open that such a cycle could close, it changes only the
    // running figures: a stretch of them is taken in a loop of its own.
    const bool quietAllowed = !closesEmptyStreaks && !m_baseline && !m_unjudged.Any();
    for (const PendingCycle* cycle = first; cycle != end; ++cycle) {
        if (quietAllowed && cycles >= 2 && deadStreak == 0 && m_below.Idle() && m_overprotected.Idle() &&
            m_acStreak == 0 && m_meeting.MetLastAt(previousTime)) {
            const std::uint64_t quietFrom = cycles;
            for (; cycle != acCycle; ++cycle) {
                const std::uint64_t time = cycle->time;
                const std::int32_t off = cycle->offMv;
                if (time < previousTime || time - previousTime > gapLimit || off >= limits.missesFrom ||
                    off < limits.overprotectedBelow || Apart(cycle->onMv, off) < limits.liveFrom ||
                    previousIsSpike(off))
                    break;
                count(*cycle);
            }
            if (cycles != quietFrom) {
                m_meeting.MetThrough(previousTime, gapLimit);
                m_below.AddMeeting(cycles - quietFrom);
                m_overprotected.AddMeeting(cycles - quietFrom);
                m_cycleSinceGpsSince = true;
            }
            if (cycle == end)
                break;
        }
        const std::uint64_t time = cycle->time;
        const std::int32_t off = cycle->offMv;
        // Brings m_previousCycle up to date for a finding that takes it: a
        // cycle of this batch has no place yet; the one before the batch may
        // have been placed by a fix and is kept as it is.
        const auto updatePreviousCycle = [&] {
            if (cycle != first)
                m_previousCycle.Restart(previousTime);
        };

        // The earliest and latest cycle times are seen where the times step
        // back, and at the first and the last cycle: within a rising stretch
        // the ends are the extremes.
        if (cycles == 0) [[unlikely]] {
            FirstCycle(time);
        } else if (IsRecordingGap(previousTime, time, gapLimit)) [[unlikely]] {
            updatePreviousCycle();
            RecordingGap(time);
        } else if (time < previousTime) [[unlikely]] {
            SteppedBack(previousTime, time);
        }
        m_cycleSinceGpsSince = true;
        if (m_unjudged.Any() && m_unjudged.Holds(time)) [[unlikely]] {
            if (deadStreak != 0) {
                m_deadStreak = deadStreak;
                CloseDead();
                deadStreak = 0;
            }
            if (cycle == acCycle) // its AC is not judged either
                acCycle = acCycleOf(++nextAc);
            Unjudged(time);
            count(*cycle);
            continue;
        }

        const bool live = Apart(cycle->onMv, off) >= limits.liveFrom;
        const auto inNoContactBand = [&](std::int32_t reading) {
            return reading >= limits.noContactFrom && reading < limits.noContactAbove;
        };
        if (!live && inNoContactBand(off) && inNoContactBand(cycle->onMv)) [[unlikely]] {
            // Not judged: it also ends a streak without interruption.
            if (deadStreak != 0 || closesEmptyStreaks) {
                m_deadStreak = deadStreak;
                CloseDead();
                deadStreak = 0;
            }
            NoContact(time, off);
        } else {
            if (m_noContactStreak != 0) [[unlikely]]
                CloseNoContact();
            const bool meetsCriterion = off < limits.missesFrom;
            m_meeting.OnCycle(time, meetsCriterion, gapLimit);
            // The Off in volts and the cycle's mark are needed only by a cycle that misses.
            if (meetsCriterion) {
                AddRun(FindingKind::BelowCriterion, m_below.OnMeeting());
            } else {
                AddRun(FindingKind::BelowCriterion,
                       m_below.OnMissing(off / kMillivoltsPerVolt, Mark{time, std::nullopt}));
            }
            if (off < limits.overprotectedBelow) [[unlikely]] {
                AddRun(FindingKind::Overprotection,
                       m_overprotected.OnMissing(-(off / kMillivoltsPerVolt), Mark{time, std::nullopt}));
            } else {
                AddRun(FindingKind::Overprotection, m_overprotected.OnMeeting());
            }
            if (m_baseline)
                ProtectionAgainstBaseline(Mark{time, std::nullopt}, off, meetsCriterion);

            // No interruption: On and Off hardly differ.
            if (live) {
                if (deadStreak != 0 || closesEmptyStreaks) [[unlikely]] {
                    m_deadStreak = deadStreak;
                    CloseDead();
                    deadStreak = 0;
                }
            } else {
                if (deadStreak++ == 0)
                    m_deadFrom.Restart(time);
                m_deadTo.Restart(time);
            }
        }

        // AC hazard: consecutive cycles are one.
        if (cycle == acCycle) [[unlikely]] {
            AcHazard(time, nextAc->acMv);
            acCycle = acCycleOf(++nextAc);
        } else if (m_acStreak != 0) [[unlikely]] {
            CloseAcHazard();
        }

        if (cycles >= 2 && previousIsSpike(off)) [[unlikely]] {
            updatePreviousCycle();
            AddSpike(beforePreviousOff, previousOff, off);
        }
        count(*cycle);
    }
    if (end != first)
        m_previousCycle.Restart(previousTime);
    m_cycles = cycles;
    m_sumOff = sumOff;
    m_sumIrDrop = sumIrDrop;
    m_minOff = minOff;
    m_maxOff = maxOff;
    m_previousOff = previousOff;
    m_beforePreviousOff = beforePreviousOff;
    m_deadStreak = deadStreak;
    m_pendingEnd = m_pending.data();
    m_pendingAcCount = 0;
}

void Checker::AddToFlood(FindingKind kind, const Mark& from, const Mark& to) {
    std::optional<Flood>& flood = m_floods[static_cast<std::size_t>(kind)];
    m_flooded = true;
    if (!flood) {
        flood.emplace(Flood{1, PlaceOf(from), PlaceOf(to)});
        return;
    }
    ++flood->count;
    // Records out of time order may bring an earlier one later.
    if (from.time < flood->first.time)
        flood->first = PlaceOf(from);
    if (to.time >= flood->last.time)
        flood->last = PlaceOf(to);
}

void Checker::OnGpsFix(const GpsFix& fix) {
    JudgeCycles(); // the cycles before the fix, against the track as it was
    SeeTime(fix.time);
    // The moments held so far take their place before the track moves on.
    ForEachHeldMark([this](Mark& mark) {
        if (!mark.place)
            Place::Emplace(mark.place, *m_track, mark.time);
    });
    const std::optional<FixRejection> rejection = m_track->Feed(fix);
    if (!rejection) {
        OnAccepted();
        return;
    }
    const Mark here{fix.time, std::nullopt}; // placed by the track as it is, before the next fix
    Add(FindingKind::RejectedFix, here, here, [&] {
        std::string detail(RejectionName(*rejection));
        if (*rejection == FixRejection::TooFewSatellites)
            detail += " (" + std::to_string(fix.satsInSolution) + ")";
        return detail;
    });
}

void Checker::OnAccepted() {
    const AcceptedPoint& point = *m_track->Last();
    // Field by field, as Place::Emplace takes it: the fix was stored a moment ago.
    SettleAll(AcceptedPoint{point.time, point.chainage});
    m_meeting.OnAccepted(m_track->Previous(), point);
    if (m_baseline) { // without one they hold nothing
        m_meetingShift.OnAccepted(m_track->Previous(), point);
        m_protected.OnAccepted(m_track->Previous(), point);
    }
    if (m_gpsSince) {
        if (GpsGapTooLong()) {
            Mark here;
            MarkAtFix(here, point);
            AddGpsGap(here);
        }
        m_cycleSinceGpsSince = false;
    }
    MarkAtFix(m_gpsSince.emplace(), point);
}

void Checker::SettleAll(AcceptedPoint next) {
    for (std::size_t i = m_firstUnsettled; i < m_findings.size(); ++i) {
        m_findings[i].from.Settle(next);
        m_findings[i].to.Settle(next);
    }
    // A fix recorded after a later moment (records out of time order) leaves it waiting.
    while (m_firstUnsettled < m_findings.size() && m_findings[m_firstUnsettled].from.settled &&
           m_findings[m_firstUnsettled].to.settled)
        ++m_firstUnsettled;
    ForEachHeldMark([&next](Mark& mark) {
        if (mark.place && !mark.place->settled)
            mark.place->Settle(next);
    });
    if (m_flooded) {
        for (std::optional<Flood>& flood : m_floods) {
            if (flood) {
                flood->first.Settle(next);
                flood->last.Settle(next);
            }
        }
    }
}

// One call after another, not loops over lists of them: this runs twice for every fix.
// Only marks that a finding may still take: the dead marks while a streak is
// open; never the still marks, which are accepted fixes, settled when taken.
template <typename Visit> void Checker::ForEachHeldMark(Visit&& visit) {
    if (m_deadStreak > 0) {
        visit(m_deadFrom);
        visit(m_deadTo);
    }
    if (m_noContactStreak > 0) {
        visit(m_noContactFrom);
        visit(m_noContactTo);
    }
    if (m_acStreak > 0) {
        visit(m_acFrom);
        visit(m_acTo);
    }
    m_below.ForEachHeldMark(visit);
    m_overprotected.ForEachHeldMark(visit);
    m_belowShift.ForEachHeldMark(visit);
    m_unprotected.ForEachHeldMark(visit);
    if (m_gpsSince)
        visit(*m_gpsSince);
    // Of the cycles only the last: no finding takes an earlier one's place any more.
    if (m_cycles > 0)
        visit(m_previousCycle);
}

// A drive's readings say nothing of the pipe: they end the runs being judged.
void Checker::Unjudged(std::uint64_t time) {
    AddRun(FindingKind::BelowCriterion, m_below.Interrupt());
    AddRun(FindingKind::Overprotection, m_overprotected.Interrupt());
    if (m_noContactStreak != 0)
        CloseNoContact();
    if (m_acStreak != 0)
        CloseAcHazard();
    if (m_baseline) {
        AddRun(FindingKind::BelowPolarisation, m_belowShift.Interrupt());
        AddRun(FindingKind::Unprotected, m_unprotected.Interrupt());
        m_meetingShift.OnCycle(time, false, m_gapLimit);
        m_protected.OnCycle(time, false, m_gapLimit);
    }
    m_meeting.OnCycle(time, false, m_gapLimit);
}

// A finding the plan found, whose places it knows already.
void Checker::AddPlanned(FindingKind kind, const PlannedStretch& stretch, const std::string& detail) {
    const auto mark = [](std::uint64_t time, double chainage) {
        Mark placed{time, Place{}};
        placed.place->time = time;
        placed.place->before = placed.place->after = AcceptedPoint{time, chainage};
        placed.place->settled = true;
        return placed;
    };
    Add(kind, mark(stretch.from, stretch.fromChainage), mark(stretch.to, stretch.toChainage),
        [&] { return detail; });
}

void Checker::Finish(RecordingCheck& check) {
    JudgeCycles();
    if (!m_header)
        return;
    if (m_cycles > 0)
        SeeTime(m_previousCycle.time);
    if (m_gpsSince && m_cycleSinceGpsSince)
        CloseGpsGap(m_previousCycle);
    AddRun(FindingKind::BelowCriterion, m_below.Close());
    AddRun(FindingKind::BelowPolarisation, m_belowShift.Close());
    AddRun(FindingKind::Unprotected, m_unprotected.Close());
    AddRun(FindingKind::Overprotection, m_overprotected.Close());
    CloseDead();
    CloseNoContact();
    if (m_acStreak != 0)
        CloseAcHazard();
    for (const PlannedStretch& stop : m_plan->stops)
        AddPlanned(FindingKind::StandingStill, stop,
                   "within " + DecimalText(m_t.stillMetres, 0) + " m for " + Seconds(stop.to - stop.from));
    for (const PlannedStretch& travel : m_plan->travels) {
        const double metres = std::abs(travel.toChainage - travel.fromChainage);
        const std::uint64_t ms = Since(travel.from, travel.to);
        AddPlanned(FindingKind::Travelling, travel,
                   "about " + DecimalText(metres, 0) + " m at " +
                       DecimalText(ms > 0 ? metres * 1000.0 / static_cast<double>(ms) : 0.0, 1) +
                       " m/s in a straight line; readings not judged");
    }
    for (const PlannedStretch& off : m_plan->offRoute)
        AddPlanned(FindingKind::OffRoute, off,
                   "farther than the allowed distance from the route; readings not judged");
    for (const auto& [stretch, detail] : m_plan->postMismatches)
        AddPlanned(FindingKind::StationMismatch, stretch, detail);
    if (check.read.outcome == ReadOutcome::Damaged) {
        const Mark here{m_timeSeen ? m_lastTime : m_header->fileStartDate, std::nullopt};
        Add(FindingKind::Damaged, here, here, [&] {
            return "damaged at byte " + std::to_string(check.read.stop->offset) + ": " +
                   check.read.stop->reason + "; what was read before counts";
        });
    }
    check.header = m_header;
    check.cycles = m_cycles;
    if (m_timeSeen) {
        check.firstTime = m_firstTime;
        check.lastTime = m_lastTime;
    }
    if (m_track->Last()) {
        check.chainageFrom = m_track->Start();
        check.chainageTo = m_track->Last()->chainage;
        check.coveredMetres = m_track->Walked();
    }
    check.direction = m_plan->direction;
    check.directionBasis = m_plan->directionBasis;
    check.chainageBasis = m_plan->basis;
    check.covered = m_plan->covered;
    check.postsPassed = m_plan->postsPassed;
    check.meetsMetres = m_meeting.Metres();
    check.withBaseline = m_baseline != nullptr;
    check.meetsPolarisationMetres = m_meetingShift.Metres();
    check.protectedMetres = m_baseline ? m_protected.Metres() : check.meetsMetres;
    if (m_cycles > 0) {
        const double count = static_cast<double>(m_cycles);
        check.minOff = m_minOff / kMillivoltsPerVolt;
        check.maxOff = m_maxOff / kMillivoltsPerVolt;
        check.meanOff = static_cast<double>(m_sumOff) / count / kMillivoltsPerVolt;
        check.meanIrDrop = static_cast<double>(m_sumIrDrop) / count / kMillivoltsPerVolt;
    }
    for (PendingFinding& pending : m_findings) {
        pending.from.SettleAtEnd();
        pending.to.SettleAtEnd();
        if (pending.from.Beyond() || pending.to.Beyond())
            pending.detail += "; chainage of the nearest accepted fix";
        check.findings.push_back({pending.kind, pending.from.time, pending.to.time, pending.from.Chainage(),
                                  pending.to.Chainage(), std::move(pending.detail)});
    }
    for (std::size_t kind = 0; kind < kFindingKinds; ++kind) {
        if (std::optional<Flood>& flood = m_floods[kind]) {
            flood->first.SettleAtEnd();
            flood->last.SettleAtEnd();
            check.findings.push_back(FloodFinding(static_cast<FindingKind>(kind), flood->count,
                                                  flood->first.time, flood->first.Chainage(),
                                                  flood->last.time, flood->last.Chainage()));
        }
    }
    std::stable_sort(check.findings.begin(), check.findings.end(),
                     [](const Finding& a, const Finding& b) { return a.from < b.from; });
    MergeRereadings(check.findings);
}

} // namespace

std::uint64_t RecordingGapLimit(const HeaderRecord& header, const CheckThresholds& thresholds) {
    return static_cast<std::uint64_t>(
        std::max(thresholds.gapCycles * header.cycleDuration, thresholds.gapMinSeconds * 1000.0));
}

RecordingCheck CheckRecording(const std::string& path, const CheckThresholds& thresholds,
                              const ReadOptions& options, const std::vector<Baseline>* baselines,
                              std::shared_ptr<const RecordingPlan> plan) {
    RecordingCheck check;
    check.path = path;
    if (!plan)
        plan = PlanRecording(path, thresholds);
    Checker checker(path, thresholds, baselines, std::move(plan));
    check.read = detail::WalkRecording(path, checker, options);
    checker.Finish(check);
    return check;
}

} // namespace kelsit::survey
