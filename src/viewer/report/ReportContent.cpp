/*
 * Turns the outcome of a survey check into the plain text of a report: facts, rules, verdict, a
 * summary table and one section per survey. MakeReportContent fills a ReportContent from top to
 * bottom, and the helpers above it each format one part from the same unchanged result. A survey
 * holds indices into the result's recordings, so totals, rows, covered stretches and findings are
 * looked up through them. Values that are not known become "-" in the potentials' and share
 * columns and "?" in chainage ranges, so that they can't be mistaken for zero.
 */
#include "report/ReportContent.h"

#include "base/IsoTime.h"
#include "export/ExportText.h"
#include "survey/FixAcceptance.h"
#include "survey/Polarisation.h"
#include "survey/Verdict.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <set>
#include <utility>

namespace kelsit::viewer {
namespace {

using survey::DecimalText;
using survey::Finding;
using survey::RecordingCheck;
using survey::SurveyCheck;

// At most three decimals and no trailing zeros: "3", "2.5", "0.02".
std::string Plain(double value) {
    // The three decimals guarantee a point in the text, and that is where the loop stops: "10.000"
    // becomes "10." and then "10", its own zero kept.
    std::string text = DecimalText(value, 3);
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    // A tiny negative such as -0.0001 can round to "-0.000", which the trimming leaves as "-0".
    return text == "-0" ? "0" : text;
}

// A missing value gets a dash, because a number in its place would read as a measurement.
std::string Optional(const std::optional<double>& value, int decimals) {
    return value ? DecimalText(*value, decimals) : "-";
}

// With nothing covered there is no share to give, and the test also keeps the division from zero.
// 150 m of 200 m gives "75.0".
std::string Share(double part, double whole) {
    return whole > 0 ? DecimalText(100.0 * part / whole, 1) : "-";
}

// A path without a slash is already a name and comes back whole.
std::string FileName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The Off potentials and IR drop of several recordings, weighted by their cycles.
struct Potentials {
    // Empty until the first recording with an Off reading is added, and then set together, so a
    // row shows either all four potentials or four dashes.
    std::optional<double> minOff, maxOff, meanOff, meanIrDrop;
    // Running sums of each mean times its cycles. The means are worked out again from them at
    // every Add, so no final step is needed.
    double offSum = 0, irSum = 0, cycles = 0;

    void Add(const RecordingCheck& r) {
        // A recording without Off readings adds no cycles either, or it would pull the means
        // towards zero. Past this line the other three potentials are read unchecked: they must be
        // set whenever minOff is.
        if (!r.minOff)
            return;
        // On the first Add value_or compares the recording's value with itself, so no artificial
        // starting value can end up in the result.
        minOff = std::min(minOff.value_or(*r.minOff), *r.minOff);
        maxOff = std::max(maxOff.value_or(*r.maxOff), *r.maxOff);
        // Weighting by cycles keeps a short recording from counting as much as a long one: -0.900
        // V over 100 cycles and -1.000 V over 300 give -390 / 400 = -0.975 V. The count must be
        // above zero here, as it becomes the divisor.
        const double n = static_cast<double>(r.cycles);
        offSum += *r.meanOff * n;
        irSum += *r.meanIrDrop * n;
        cycles += n;
        meanOff = offSum / cycles;
        meanIrDrop = irSum / cycles;
    }
};

// One row for a survey's total or for a single recording. The nine cells must stay in the order of
// the summary header set in MakeReportContent; nothing checks that they match.
std::vector<std::string> SummaryRow(std::string name, const std::optional<double>& from,
                                    const std::optional<double>& to, double covered, double meets,
                                    const Potentials& p) {
    return {std::move(name),        ChainageRange(from, to), DecimalText(covered, 1),
            DecimalText(meets, 1),  Share(meets, covered),   Optional(p.minOff, 3),
            Optional(p.meanOff, 3), Optional(p.maxOff, 3),   Optional(p.meanIrDrop, 3)};
}

// Compares the written times, not the raw ones, so two moments within the same second show as one
// time.
std::string TimeRange(std::uint64_t from, std::uint64_t to) {
    const std::string a = ReportTime(from), b = ReportTime(to);
    if (a == b)
        return a;
    // The same day is not repeated: "2014-04-19 14:56:07 - 14:58:10".
    return a + " - " + (a.compare(0, 10, b, 0, 10) == 0 ? b.substr(11) : b);
}

// The table holds the findings of the survey's recordings together with those of the survey
// itself, sorted by chainage. The list points into result and s, which therefore must not change
// while it is in use.
ReportTable FindingsTable(const survey::CheckResult& result, const SurveyCheck& s) {
    // Each finding with the rule it is judged by, as kelsit-cli check judges it.
    std::vector<std::pair<const Finding*, survey::ProtectionRule>> findings;
    // A recording's findings go by that recording's own rule, while the survey's own findings
    // below go by the criterion. The rule decides in the end whether the row is marked strong.
    for (std::size_t index : s.recordings)
        for (const Finding& f : result.recordings[index].findings)
            findings.emplace_back(&f, result.recordings[index].Rule());
    for (const Finding& f : s.findings)
        findings.emplace_back(&f, survey::ProtectionRule::Criterion);
    // Along the line; what has no place along it comes last.
    const auto place = [](const auto& f) {
        // Infinity sorts behind every real chainage, which puts findings without a place at the
        // end.
        return f.first->fromChainage.value_or(std::numeric_limits<double>::infinity());
    };
    // Stable, so findings at the same chainage keep the order they were collected in: by recording
    // first, then the survey's own.
    std::stable_sort(findings.begin(), findings.end(),
                     [&](const auto& a, const auto& b) { return place(a) < place(b); });
    ReportTable table;
    table.header = {"Kind", "Chainage (m)", "Time (UTC)", "Detail"};
    for (const auto& [f, rule] : findings) {
        table.rows.push_back({std::string(survey::KindName(f->kind)),
                              ChainageRange(f->fromChainage, f->toChainage), TimeRange(f->from, f->to),
                              f->detail});
        // Pushed once per row, since strong is matched to rows by position.
        table.strong.push_back(survey::Fails(f->kind, rule));
    }
    return table;
}

// The spans of the survey's recordings (of their accepted fixes, else the
// header's chainage), overlapping ones joined; the recordings come in order
// of their span's start.
std::vector<ChainageStretch> Covered(const survey::CheckResult& result, const SurveyCheck& s) {
    // Only the last stretch is compared with the next span. That is enough because the spans come
    // sorted by their start; unsorted ones would leave overlaps unjoined.
    std::vector<ChainageStretch> covered;
    for (std::size_t index : s.recordings) {
        const RecordingCheck& r = result.recordings[index];
        // The header is read without a check, so the recordings a survey lists must have one. An
        // end without an accepted fix falls back to the header's chainage, which can make the span
        // a single point.
        const double start = static_cast<double>(r.header->chainage);
        const ChainageStretch span{r.chainageFrom.value_or(start), r.chainageTo.value_or(start)};
        // Spans that merely touch are joined too: 0-100 and 100-200 become 0-200. Taking the
        // larger end keeps a span lying inside another from shortening it: 0-300 followed by
        // 50-100 stays 0-300.
        if (!covered.empty() && span.from <= covered.back().to)
            covered.back().to = std::max(covered.back().to, span.to);
        else
            covered.push_back(span);
    }
    return covered;
}

// The first and last time the judged recordings cover, if any.
std::optional<std::pair<std::uint64_t, std::uint64_t>> Dates(const survey::CheckResult& result) {
    std::optional<std::uint64_t> first, last;
    for (const RecordingCheck& r : result.recordings) {
        // Recordings not judged are passed over before their header is used.
        if (!r.Judged())
            continue;
        // Without a first time the file's start date from the header stands in, and below it also
        // serves as the end when there is no last time.
        const std::uint64_t start = r.firstTime.value_or(r.header->fileStartDate);
        first = std::min(first.value_or(start), start);
        last = std::max(last.value_or(start), r.lastTime.value_or(start));
    }
    // No recording was judged; callers then leave the dates out.
    if (!first)
        return std::nullopt;
    return std::pair{*first, *last};
}

// "Survey report, station series 0000007, 2014-04-19 to 2014-04-20": what a
// file list or a reader's window shows of the PDF.
std::string DocumentTitle(const survey::CheckResult& result) {
    std::string title = "Survey report";
    // The words "station series" come once, before the first number; further series follow after
    // commas.
    for (std::size_t i = 0; i < result.surveys.size(); ++i)
        title += (i == 0 ? ", station series " : ", ") + SeriesText(result.surveys[i].stationSeries);
    if (const auto dates = Dates(result)) {
        // The first ten characters of a ReportTime are the date. A survey within one day names
        // that day once.
        const std::string from = ReportTime(dates->first).substr(0, 10),
                          to = ReportTime(dates->second).substr(0, 10);
        title += ", " + (from == to ? from : from + " to " + to);
    }
    return title;
}

// Items joined by commas, over as many facts as they need: the first line
// named, the lines after it unnamed, none cut short.
void AddListed(std::vector<ReportFact>& facts, const std::string& name,
               const std::vector<std::string>& items) {
    // A line of the first page holds some 70 digits; commas and spaces are narrower.
    constexpr std::size_t kMostChars = 64;
    std::string line;
    bool first = true;
    for (const std::string& item : items) {
        // The 2 stands for the comma and space before the item. Series of seven digits fit seven
        // to a line: seven take 61 characters, and an eighth would make 70. The test for an empty
        // line lets an item longer than the limit have a line to itself instead of pushing a blank
        // one first.
        if (!line.empty() && line.size() + 2 + item.size() > kMostChars) {
            facts.push_back({first ? name : "", line + ","});
            first = false;
            line.clear();
        }
        line += (line.empty() ? "" : ", ") + item;
    }
    // The last line carries no trailing comma. An empty list still yields one fact, with the name
    // and no value.
    facts.push_back({first ? name : "", line});
}

// The order of the pushes is the order of the lines on the page.
std::vector<ReportFact> Facts(const survey::CheckResult& result, const std::vector<std::string>& baselines) {
    std::vector<ReportFact> facts;
    std::vector<std::string> series, chainage;
    for (const SurveyCheck& s : result.surveys) {
        series.push_back(SeriesText(s.stationSeries));
        chainage.push_back(ChainageRange(s.chainageFrom, s.chainageTo) + " m");
    }
    // A set, so a note shared by several recordings appears once; the notes come out sorted by
    // text, not by recording.
    std::set<std::string> notes;
    for (const RecordingCheck& r : result.recordings)
        if (r.Judged())
            if (std::string note = ExportText(r.header->Notes()); !note.empty())
                notes.insert(std::move(note));
    AddListed(facts, "Station series", series);
    AddListed(facts, "Chainage", chainage);
    if (const auto dates = Dates(result))
        facts.push_back({"Dates", ReportTime(dates->first) + " to " + ReportTime(dates->second) + " UTC"});
    // Counts the files that were not judged as well; those are named further down.
    facts.push_back({"Recordings", std::to_string(result.recordings.size())});
    // The first page has room for a few notes; recordings of one survey mostly share theirs.
    constexpr std::size_t kMostNotes = 5;
    std::size_t shown = 0;
    for (const std::string& note : notes) {
        // The fifth line becomes a count only if there are more than five notes. With seven, four
        // are written out and the line says 7 - 5 + 1 = 3 others; with exactly five, all are
        // shown.
        if (++shown == kMostNotes && notes.size() > kMostNotes) {
            facts.push_back({"Notes", "and " + std::to_string(notes.size() - shown + 1) + " other notes"});
            break;
        }
        facts.push_back({"Notes", note});
    }
    // The files not judged, in as many lines as the notes may take.
    std::vector<const RecordingCheck*> unjudged;
    for (const RecordingCheck& r : result.recordings)
        if (!r.Judged())
            unjudged.push_back(&r);
    for (std::size_t i = 0; i < unjudged.size(); ++i) {
        // The same limit, but i counts from zero: with eight files, four are named and at i = 4
        // the line says 8 - 4 = 4 others.
        if (i + 1 == kMostNotes && unjudged.size() > kMostNotes) {
            facts.push_back({"Not judged", "and " + std::to_string(unjudged.size() - i) + " other files"});
            break;
        }
        facts.push_back(
            {"Not judged", FileName(unjudged[i]->path) + " (" + DescribeRead(unjudged[i]->read) + ")"});
    }
    if (!baselines.empty()) {
        std::string names;
        for (const std::string& path : baselines)
            names += (names.empty() ? "" : ", ") + FileName(path);
        facts.push_back({"Baseline", names});
    }
    return facts;
}

} // namespace

// Seven digits are a minimum, not a limit: a larger number is written in full, and the ten digits
// a 32-bit value can have still fit the buffer.
std::string SeriesText(std::uint32_t series) {
    char text[16];
    std::snprintf(text, sizeof text, "%07lu", static_cast<unsigned long>(series));
    return text;
}

// Cuts the ISO text after the seconds and puts a space between date and time. TimeRange and
// DocumentTitle rely on this layout: the date in the first ten characters, the time from position
// 11.
std::string ReportTime(std::uint64_t loggerTime) {
    std::string text = IsoUtc(loggerTime).substr(0, 19);
    if (text.size() > 10)
        text[10] = ' ';
    return text;
}

// Each end is tested by itself, so a range known at one end only still shows that end.
std::string ChainageRange(const std::optional<double>& from, const std::optional<double>& to) {
    return (from ? DecimalText(*from, 1) : "?") + "-" + (to ? DecimalText(*to, 1) : "?");
}

// The wording here repeats the rules the check applies, so a change to a rule must be made in its
// line too. Potentials compared with the criterion keep three decimals, while most other limits go
// through Plain. The dead limit is held in volts and shown in millivolts, so 0.005 reads as 5 mV.
// Overprotection shares its run length with the below-criterion rule, and the GPS line takes its
// numbers from constants of the survey code, not from t.
std::vector<std::string> ThresholdLines(const survey::CheckThresholds& t) {
    return {
        "Criterion: an Off potential at or below " + DecimalText(t.criterion, 3) + " V meets it",
        "Below criterion: at least " + std::to_string(t.belowRunCycles) +
            " consecutive cycles miss it; runs fewer than " + std::to_string(t.belowMergeCycles) +
            " meeting cycles apart are one",
        "Recording gap: no cycle for more than " + Plain(t.gapCycles) + " cycle durations and more than " +
            Plain(t.gapMinSeconds) + " s",
        "GPS gap: no accepted fix for more than " + Plain(t.gpsGapSeconds) + " s",
        "Standing still: the track moving no further than the receiver's scatter of " + Plain(t.stillMetres) +
            " m for at least " + Plain(t.stillSeconds) + " s",
        "Travelling: faster than " + Plain(t.travelMetresPerSecond) + " m/s for more than " +
            Plain(t.travelSeconds) + " s; its readings are not judged",
        "No interruption: at least " + std::to_string(t.deadCycles) + " cycles with On and Off within " +
            Plain(t.deadVolts * 1000.0) + " mV",
        "Spike: an Off more than " + Plain(t.spikeVolts) + " V off both neighbours, which agree within " +
            Plain(t.spikeAgreeVolts) + " V",
        "Coverage gap: more than " + Plain(t.coverageGapMetres) + " m that no recording covers",
        "Overlap: more than " + Plain(t.overlapMetres) + " m that two recordings cover",
        "No contact (not judged): On and Off as for no interruption, both from " +
            Plain(t.noContactMinVolts) + " V to " + Plain(t.noContactMaxVolts) + " V",
        "AC hazard: an On or Off AC at or above " + Plain(t.acHazardVolts) + " V",
        "Overprotection: at least " + std::to_string(t.belowRunCycles) +
            " consecutive cycles with Off below " + Plain(t.overprotectionVolts) + " V",
        "GPS fixes used for position: a valid solution, at least " +
            std::to_string(survey::kMinSatellitesInSolution) + " satellites, not at 0/0, at most " +
            Plain(survey::kMaxSpeedMetresPerSecond) + " m/s from the fix before",
    };
}

// How the recordings were placed along the line, in lines that fit the page;
// files by name, as the facts name the recordings.
std::vector<std::string> ChainageLines(const survey::ChainageOptions& c) {
    std::vector<std::string> lines;
    // A route takes precedence: when one is given, test posts are not mentioned even if there are
    // some.
    if (c.route) {
        lines.push_back("Chainage: along the route " + FileName(c.route->file) +
                        (c.route->layer.empty() ? "" : " (layer " + c.route->layer + ")") + " from " +
                        Plain(c.route->startMetres) + " m at its first vertex");
        lines.push_back("Off the route: a fix more than " + Plain(c.route->offRouteMetres) +
                        " m from it; its readings are not judged");
    } else if (!c.posts.empty()) {
        lines.push_back("Chainage: tied to the " + std::to_string(c.posts.size()) + " test posts in " +
                        FileName(c.postsFile) + ", stretched between those passed");
    } else {
        lines.push_back("Chainage: the header's and the distance walked, GPS scatter smoothed out");
    }
    std::string direction;
    // There is no default, so a direction added to the enum needs its own case here, or the line
    // ends after the colon.
    switch (c.direction) {
    case survey::DirectionChoice::Auto:
        direction =
            c.route ? "as the route's chainage runs" : "from the posts passed or the recordings beside it";
        break;
    case survey::DirectionChoice::Ascending:
        direction = "ascending, as given";
        break;
    case survey::DirectionChoice::Descending:
        direction = "descending, as given";
        break;
    }
    lines.push_back("Direction walked: " + direction);
    return lines;
}

// An empty list of baselines means the criterion alone is reported; the same test picks the
// wording, the extra rules and the metres shown throughout.
ReportContent MakeReportContent(const survey::CheckResult& result, const survey::CheckThresholds& thresholds,
                                const std::vector<std::string>& baselines,
                                const survey::ChainageOptions& chainage) {
    ReportContent content;
    content.title = "Survey report";
    content.documentTitle = DocumentTitle(result);
    content.againstBaseline = !baselines.empty();
    content.subject = "Cathodic-protection survey judged against the criterion of " +
                      DecimalText(thresholds.criterion, 3) + " V" +
                      (baselines.empty() ? "" : " and a baseline");
    content.facts = Facts(result, baselines);
    // How the recordings were placed comes first, then the thresholds, then the baseline's rules
    // if there is a baseline.
    content.thresholds = ChainageLines(chainage);
    // The lines belong to a temporary that lives until the loop ends, so they can be moved out.
    for (std::string& line : ThresholdLines(thresholds))
        content.thresholds.push_back(std::move(line));
    if (!baselines.empty()) {
        content.thresholds.push_back("Polarisation: Off minus the baseline's Off at or below " +
                                     DecimalText(thresholds.polarisationShift, 3) +
                                     " V, where the baseline has a reading within " +
                                     Plain(survey::kBaselineReachMetres) + " m");
        content.thresholds.push_back("Protected: where the criterion or the polarisation is met");
    }
    content.verdict = survey::VerdictText(result);
    // Against a baseline, the length where either rule is met.
    const bool baseline = !baselines.empty();
    // The heading and the metres in the rows below are chosen by the same flag and must be changed
    // together.
    const std::string meets = baseline ? "Protected" : "Meets";
    content.summary.header = {"Recording",   "Chainage (m)", "Covered (m)", meets + " (m)", meets + " (%)",
                              "Off min (V)", "Off mean (V)", "Off max (V)", "IR drop (V)"};
    for (const SurveyCheck& s : result.surveys) {
        // Collects over all recordings of this survey, for its total row.
        Potentials all;
        for (std::size_t index : s.recordings)
            all.Add(result.recordings[index]);
        const std::string title = "Series " + SeriesText(s.stationSeries);
        // The total uses the survey's own lengths, not a sum of the rows under it.
        content.summary.rows.push_back(SummaryRow(title, s.chainageFrom, s.chainageTo, s.coveredMetres,
                                                  baseline ? s.protectedMetres : s.meetsMetres, all));
        content.summary.strong.push_back(true);
        // Rows come only from the survey's indices, so a recording that belongs to no survey has
        // none here. The two leading spaces set a recording's name in under its total.
        for (std::size_t index : s.recordings) {
            const RecordingCheck& r = result.recordings[index];
            Potentials one;
            // With a single recording the weighting cancels out and the means are its own.
            one.Add(r);
            content.summary.rows.push_back(SummaryRow("  " + FileName(r.path), r.chainageFrom, r.chainageTo,
                                                      r.coveredMetres,
                                                      baseline ? r.protectedMetres : r.meetsMetres, one));
            content.summary.strong.push_back(false);
        }
        ReportSurvey section;
        section.stationSeries = s.stationSeries;
        section.title = title;
        section.covered = Covered(result, s);
        // The indices stay as they are and have meaning only together with the result passed in.
        section.recordings = s.recordings;
        section.findings = FindingsTable(result, s);
        content.surveys.push_back(std::move(section));
    }
    return content;
}

} // namespace kelsit::viewer
