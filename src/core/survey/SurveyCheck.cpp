/*
 * Checks a set of recordings in parallel, then judges them together as one survey per station
 * series. CheckSurvey plans the chainage for all paths first, since each recording is checked
 * against its plan, and joins its workers before JudgeSurveys reads the results. JudgeSurveys
 * turns judged recordings into stretches, sorts them by chainage and has JudgeOne walk them for
 * gaps, overlaps and lengths. Findings of recordings and surveys both feed the one pass flag,
 * which is only ever lowered here.
 */
#include "survey/SurveyCheck.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <set>
#include <thread>

namespace kelsit::survey {
namespace {

std::string Metres(double metres) {
    return DecimalText(metres, 1) + " m";
}

// A stretch of chainage a recording covers: from its accepted fixes (a drive
// between two covers nothing), else its header's chainage.
struct Stretch {
    std::size_t index;
    double from;
    double to;
};

// Needs a judged recording, because the header is dereferenced. Without accepted fixes the stretch
// has zero length at the header's chainage: it adds no metres, yet still takes part in the gap
// test.
void AddStretches(const CheckResult& result, std::size_t index, std::vector<Stretch>& stretches) {
    const RecordingCheck& r = result.recordings[index];
    if (r.covered.empty()) {
        const double start = static_cast<double>(r.header->chainage);
        stretches.push_back({index, r.chainageFrom.value_or(start), r.chainageTo.value_or(start)});
        return;
    }
    for (const ChainageSpan& span : r.covered)
        stretches.push_back({index, span.from, span.to});
}

// Needs at least one stretch, sorted by start, so that one running maximum is enough to find gaps
// and overlaps. Stretches 0-100, 80-150 and 200-260 give 20 m shared, a 50 m gap and 100 + 50 + 60
// = 210 m covered.
void JudgeOne(const CheckResult& result, const std::vector<Stretch>& stretches, SurveyCheck& survey,
              const CheckThresholds& thresholds) {
    double reach = 0; // the furthest chainage covered so far
    std::optional<std::size_t> reachedBy;
    for (const Stretch& s : stretches) {
        const RecordingCheck& r = result.recordings[s.index];
        // A recording may bring several stretches, but its totals are for the whole recording and
        // must be added once.
        if (std::find(survey.recordings.begin(), survey.recordings.end(), s.index) ==
            survey.recordings.end()) {
            survey.recordings.push_back(s.index);
            survey.meetsMetres += r.meetsMetres;
            survey.withBaseline = survey.withBaseline || r.withBaseline;
            survey.meetsPolarisationMetres += r.meetsPolarisationMetres;
            survey.protectedMetres += r.protectedMetres;
        }
        if (!reachedBy) {
            survey.coveredMetres = s.to - s.from;
            survey.chainageFrom = s.from;
        } else {
            const RecordingCheck& before = result.recordings[*reachedBy];
            const std::uint64_t beforeEnd = before.lastTime.value_or(before.header->fileStartDate);
            const std::uint64_t start = r.firstTime.value_or(r.header->fileStartDate);
            if (s.from - reach > thresholds.coverageGapMetres)
                survey.findings.push_back({FindingKind::CoverageGap, beforeEnd, start, reach, s.from,
                                           Metres(s.from - reach) + " not covered"});
            // Negative across a gap. A stretch of the same recording is no overlap, however much
            // it shares.
            const double shared = std::min(reach, s.to) - s.from;
            if (shared > thresholds.overlapMetres && *reachedBy != s.index)
                // Between the two recordings' meeting ends, whichever was walked first.
                survey.findings.push_back({FindingKind::Overlap, std::min(start, beforeEnd),
                                           std::max(start, beforeEnd), s.from, std::min(reach, s.to),
                                           Metres(shared) + " covered twice"});
            // Counts only what lies beyond reach; a stretch wholly inside earlier ones adds
            // nothing.
            survey.coveredMetres += std::max(0.0, s.to - std::max(reach, s.from));
        }
        // A nested stretch must not pull reach back, or the next one would show a false gap.
        if (!reachedBy || s.to > reach) {
            reach = s.to;
            reachedBy = s.index;
        }
    }
    survey.chainageTo = reach;
    // Recordings that overlap each bring their own metres: two that both meet the criterion over
    // the same 100 m sum to 200, capped here to 100.
    survey.meetsMetres = std::min(survey.meetsMetres, survey.coveredMetres);
    survey.meetsPolarisationMetres = std::min(survey.meetsPolarisationMetres, survey.coveredMetres);
    survey.protectedMetres = std::min(survey.protectedMetres, survey.coveredMetres);
}

} // namespace

CheckResult CheckSurvey(const std::vector<std::string>& paths, const CheckThresholds& thresholds,
                        unsigned threads, const std::vector<Baseline>* baselines,
                        const ChainageOptions& chainage) {
    CheckResult result;
    result.recordings.resize(paths.size());
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of one.
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    const ChainagePlans plans = PlanChainage(paths, thresholds, chainage, threads);
    threads = std::min<unsigned>(threads, static_cast<unsigned>(paths.size()));
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // The atomic counter hands out each index once, and the vector already has its full size,
        // so workers write separate elements without a lock.
        for (std::size_t i; (i = next++) < paths.size();)
            result.recordings[i] = CheckRecording(paths[i], thresholds, {}, baselines, plans[i]);
    };
    {
        std::vector<std::jthread> workers;
        // Starts at 1 because the calling thread does a share too. The jthreads join at the end of
        // this block.
        for (unsigned t = 1; t < threads; ++t)
            workers.emplace_back(work);
        work();
    }
    JudgeSurveys(result, thresholds);
    if (!chainage.posts.empty()) {
        std::set<std::string> passed;
        for (const RecordingCheck& r : result.recordings)
            passed.insert(r.postsPassed.begin(), r.postsPassed.end());
        // Set even if no post was missed, so an empty list differs from no posts given.
        result.postsNotPassed.emplace();
        for (const TestPost& post : chainage.posts)
            if (!passed.contains(post.name))
                result.postsNotPassed->push_back(post.name);
    }
    return result;
}

void JudgeSurveys(CheckResult& result, const CheckThresholds& thresholds) {
    // Ordered by key, so surveys come out in ascending station series.
    std::map<std::uint32_t, std::vector<Stretch>> bySeries;
    for (std::size_t i = 0; i < result.recordings.size(); ++i) {
        const RecordingCheck& r = result.recordings[i];
        if (!r.Judged()) {
            result.unreadable = true;
            continue;
        }
        AddStretches(result, i, bySeries[r.header->stationSeries]);
        for (const Finding& finding : r.findings)
            result.pass = result.pass && !Fails(finding.kind, r.Rule());
    }
    for (auto& [series, stretches] : bySeries) {
        // Stable, so equal stretches keep the order of the paths and the result does not depend on
        // thread timing.
        std::stable_sort(stretches.begin(), stretches.end(), [](const Stretch& a, const Stretch& b) {
            return a.from < b.from || (a.from == b.from && a.to < b.to);
        });
        SurveyCheck survey;
        survey.stationSeries = series;
        JudgeOne(result, stretches, survey, thresholds);
        for (const Finding& finding : survey.findings)
            result.pass = result.pass && !Fails(finding.kind);
        result.surveys.push_back(std::move(survey));
    }
}

} // namespace kelsit::survey
