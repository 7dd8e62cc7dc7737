#include "report/ReportPages.h"

#include "survey/Finding.h"
#include "survey/FindingFlood.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace kelsit::viewer {
namespace {

using G = ReportGeometry;

// Far beyond any line (5e14 km), and no overflow when added up.
constexpr std::size_t kMostStrips = 1'000'000'000'000'000;

std::size_t RowsIn(double height) {
    return static_cast<std::size_t>(
        std::max(0.0, std::floor((height - G::kHeaderRow) / G::kRow))); // less the header
}

std::size_t RowsOnCover(const ReportContent& content) {
    return RowsIn(G::BodyHeight() - static_cast<double>(CoverLines(content)) * G::kLine);
}

std::size_t RowsOnMap() {
    return RowsIn(G::BodyHeight() - G::kHeading - G::kMapHeight - G::kHeading);
}

std::size_t RowsPerPage() {
    return RowsIn(G::BodyHeight() - G::kHeading);
}

std::size_t PagesFor(std::size_t items, std::size_t perPage) {
    return items / perPage + (items % perPage != 0 ? 1 : 0);
}

std::string Count(std::size_t count, const char* one, const char* many) {
    return survey::GroupedDigits(count) + " " + (count == 1 ? one : many);
}

// Strips one after the other from `from` on.
struct StripRun {
    double from = 0;
    std::size_t count = 0;

    double End() const { return from + static_cast<double>(count) * G::kStripMetres; }
};

std::size_t StripsOver(double metres) {
    if (!(metres > 0))
        return 0;
    const double strips = std::ceil(metres / G::kStripMetres);
    return strips < static_cast<double>(kMostStrips) ? static_cast<std::size_t>(strips) : kMostStrips;
}

// The strips along what a survey covers: they go on while the stretches do;
// a stretch that begins past the last strip's end starts a strip of its own.
std::vector<StripRun> StripRuns(const std::vector<ChainageStretch>& covered) {
    std::vector<StripRun> runs;
    for (const ChainageStretch& stretch : covered) {
        if (!runs.empty() && stretch.from <= runs.back().End()) {
            StripRun& last = runs.back();
            last.count = std::min(kMostStrips, last.count + StripsOver(stretch.to - last.End()));
        } else {
            runs.push_back({stretch.from, std::max<std::size_t>(1, StripsOver(stretch.to - stretch.from))});
        }
    }
    return runs;
}

std::size_t StripCount(const std::vector<StripRun>& runs) {
    std::size_t count = 0;
    for (const StripRun& run : runs)
        count = std::min(kMostStrips, count + run.count);
    return count;
}

// Each part's pages: all it wants when all fit in budget, else the most that
// every part can have alike, what remains going one page each to the first
// parts still wanting.
std::vector<std::size_t> SharePages(const std::vector<std::size_t>& wants, std::size_t budget) {
    const auto given = [&](std::size_t level) {
        std::size_t sum = 0;
        for (std::size_t want : wants)
            sum += std::min(want, level);
        return sum;
    };
    std::size_t low = 0, high = budget; // given(low) fits; no part gets more than the budget
    while (low < high) {
        const std::size_t middle = low + (high - low + 1) / 2;
        if (given(middle) <= budget)
            low = middle;
        else
            high = middle - 1;
    }
    std::vector<std::size_t> shares;
    std::size_t left = budget - given(low);
    for (std::size_t want : wants) {
        shares.push_back(std::min(want, low));
        if (want > low && left > 0) {
            ++shares.back();
            --left;
        }
    }
    return shares;
}

// Pages of rows [from, total), perPage a page, at most `most` of them; the row
// reached is given back.
std::size_t AddTablePages(std::vector<ReportPage>& pages, ReportPage page, std::size_t from,
                          std::size_t total, std::size_t perPage, std::size_t most) {
    for (std::size_t added = 0; from < total && added < most; ++added) {
        page.rowFrom = from;
        page.rowTo = std::min(total, from + perPage);
        pages.push_back(page);
        from = page.rowTo;
    }
    return from;
}

// A survey's profile pages, at most `most`; the chainage of the strips left out, if any.
std::optional<std::pair<double, double>> AddProfilePages(std::vector<ReportPage>& pages, std::size_t survey,
                                                         const std::vector<StripRun>& runs,
                                                         std::size_t most) {
    ReportPage page;
    page.kind = PageKind::Profile;
    page.survey = survey;
    std::size_t added = 0;
    for (const StripRun& run : runs) {
        for (std::size_t k = 0; k < run.count; ++k) {
            const double from = run.from + static_cast<double>(k) * G::kStripMetres;
            if (page.strips.empty() && added == most)
                return std::pair{from, runs.back().End()};
            // Worked out alike for both, a strip's end is the next one's start to the bit.
            page.strips.emplace_back(from, run.from + static_cast<double>(k + 1) * G::kStripMetres);
            if (page.strips.size() == G::kStripsPerPage) {
                pages.push_back(page);
                page.strips.clear();
                ++added;
            }
        }
    }
    if (!page.strips.empty())
        pages.push_back(page);
    return std::nullopt;
}

// The page that says what was left out, in as many lines as it holds.
ReportPage LeftOutPage(const std::vector<std::string>& parts) {
    const auto fit = static_cast<std::size_t>((G::BodyHeight() - G::kHeading) / G::kLine);
    ReportPage page;
    page.kind = PageKind::LeftOut;
    page.lines.push_back("The report keeps to " + std::to_string(G::kMostPages) + " pages. Left out:");
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (page.lines.size() + 1 == fit && i + 1 < parts.size()) {
            page.lines.push_back("and " + Count(parts.size() - i, "more part", "more parts"));
            break;
        }
        page.lines.push_back(parts[i]);
    }
    return page;
}

} // namespace

std::size_t CoverLines(const ReportContent& content) {
    // Title (two lines), facts, a gap, the thresholds' heading and lines, a
    // gap, the verdict, a gap.
    return 2 + content.facts.size() + 2 + content.thresholds.size() + 3;
}

std::vector<ReportPage> PlanReportPages(const ReportContent& content) {
    // What each part wants: the rest of the summary, then each survey's
    // profile and its map with the findings (the map page holds the first rows).
    const std::size_t summaryRows = content.summary.rows.size();
    const std::size_t coverRows = std::min(summaryRows, RowsOnCover(content));
    std::vector<std::size_t> wants = {PagesFor(summaryRows - coverRows, RowsPerPage())};
    std::vector<std::vector<StripRun>> strips;
    for (const ReportSurvey& survey : content.surveys) {
        strips.push_back(StripRuns(survey.covered));
        wants.push_back(PagesFor(StripCount(strips.back()), G::kStripsPerPage));
        const std::size_t findings = survey.findings.rows.size();
        wants.push_back(1 + PagesFor(findings - std::min(findings, RowsOnMap()), RowsPerPage()));
    }
    std::size_t wanted = 1;
    for (std::size_t want : wants)
        wanted = std::min(kMostStrips, wanted + want);
    // Past the budget, the cover and the page saying what was left out come first.
    const bool cut = wanted > G::kMostPages;
    const std::vector<std::size_t> shares = cut ? SharePages(wants, G::kMostPages - 2) : wants;

    std::vector<ReportPage> pages;
    std::vector<std::string> leftOut;
    ReportPage cover;
    cover.cover = true;
    cover.rowTo = coverRows;
    pages.push_back(cover);
    const std::size_t summaryTo =
        AddTablePages(pages, ReportPage{}, coverRows, summaryRows, RowsPerPage(), shares[0]);
    if (summaryTo < summaryRows)
        leftOut.push_back("Summary: rows " + survey::GroupedDigits(summaryTo + 1) + " to " +
                          survey::GroupedDigits(summaryRows) + " of " + survey::GroupedDigits(summaryRows));

    for (std::size_t s = 0; s < content.surveys.size(); ++s) {
        const ReportSurvey& survey = content.surveys[s];
        const std::size_t profileShare = shares[1 + 2 * s], findingsShare = shares[2 + 2 * s];
        if (const auto rest = AddProfilePages(pages, s, strips[s], profileShare))
            leftOut.push_back(survey.title + ": profile, chainage " + survey::DecimalText(rest->first, 1) +
                              "-" + survey::DecimalText(rest->second, 1) + " m (" +
                              Count(wants[1 + 2 * s] - profileShare, "page", "pages") + ")");
        const std::size_t findings = survey.findings.rows.size();
        if (findingsShare == 0) {
            leftOut.push_back(survey.title + ": map of the fixes and " +
                              Count(findings, "finding", "findings"));
            continue;
        }
        ReportPage map;
        map.kind = PageKind::Map;
        map.survey = s;
        map.rowTo = std::min(findings, RowsOnMap());
        pages.push_back(map);
        ReportPage more;
        more.kind = PageKind::Findings;
        more.survey = s;
        const std::size_t findingsTo =
            AddTablePages(pages, more, map.rowTo, findings, RowsPerPage(), findingsShare - 1);
        if (findingsTo < findings)
            leftOut.push_back(survey.title + ": findings " + survey::GroupedDigits(findingsTo + 1) + " to " +
                              survey::GroupedDigits(findings) + " of " + survey::GroupedDigits(findings));
    }
    if (cut)
        pages.push_back(LeftOutPage(leftOut));
    return pages;
}

std::string PageHeading(const ReportContent& content, const ReportPage& page) {
    switch (page.kind) {
    case PageKind::Summary:
        return page.cover ? content.title : "Summary (continued)";
    case PageKind::Profile: {
        // Strips that follow on are one range; one further on starts another.
        std::string ranges;
        for (std::size_t k = 0; k < page.strips.size(); ++k) {
            if (k == 0 || page.strips[k].first != page.strips[k - 1].second)
                ranges += (k == 0 ? "" : " m, ") + survey::DecimalText(page.strips[k].first, 1) + "-";
            if (k + 1 == page.strips.size() || page.strips[k + 1].first != page.strips[k].second)
                ranges += survey::DecimalText(page.strips[k].second, 1);
        }
        return content.surveys[page.survey].title + ": profile, chainage " + ranges + " m";
    }
    case PageKind::Map:
        return content.surveys[page.survey].title + ": map of the fixes";
    case PageKind::Findings:
        return content.surveys[page.survey].title + ": findings (continued)";
    case PageKind::LeftOut:
        return "Left out of this report";
    }
    return {};
}

} // namespace kelsit::viewer
