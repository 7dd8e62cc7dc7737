#include "report/ReportPages.h"

#include "survey/Finding.h"

#include <algorithm>
#include <cmath>

namespace kelsit::viewer {
namespace {

using G = ReportGeometry;

std::size_t RowsIn(double height) {
    return static_cast<std::size_t>(
        std::max(0.0, std::floor((height - G::kHeaderRow) / G::kRow))); // less the header
}

// Pages of rows [from, total), the first of them with firstRows rows at most.
void AddTablePages(std::vector<ReportPage>& pages, ReportPage page, std::size_t from, std::size_t total,
                   std::size_t perPage) {
    while (from < total) {
        page.rowFrom = from;
        page.rowTo = std::min(total, from + perPage);
        pages.push_back(page);
        from = page.rowTo;
    }
}

} // namespace

std::size_t CoverLines(const ReportContent& content) {
    // Title (two lines), facts, a gap, the thresholds' heading and lines, a
    // gap, the verdict, a gap.
    return 2 + content.facts.size() + 2 + content.thresholds.size() + 3;
}

std::vector<ReportPage> PlanReportPages(const ReportContent& content) {
    std::vector<ReportPage> pages;
    ReportPage cover;
    cover.cover = true;
    const std::size_t total = content.summary.rows.size();
    cover.rowTo = std::min(total, RowsIn(G::BodyHeight() - CoverLines(content) * G::kLine));
    pages.push_back(cover);
    AddTablePages(pages, ReportPage{}, cover.rowTo, total, RowsIn(G::BodyHeight() - G::kHeading));

    for (std::size_t s = 0; s < content.surveys.size(); ++s) {
        const ReportSurvey& survey = content.surveys[s];
        const double span = std::max(0.0, survey.chainageTo - survey.chainageFrom);
        const std::size_t strips =
            std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(span / G::kStripMetres)));
        for (std::size_t first = 0; first < strips; first += G::kStripsPerPage) {
            ReportPage page;
            page.kind = PageKind::Profile;
            page.survey = s;
            for (std::size_t k = first; k < std::min(strips, first + G::kStripsPerPage); ++k) {
                const double from = survey.chainageFrom + static_cast<double>(k) * G::kStripMetres;
                page.strips.emplace_back(from, from + G::kStripMetres);
            }
            pages.push_back(page);
        }
        ReportPage map;
        map.kind = PageKind::Map;
        map.survey = s;
        const std::size_t findings = survey.findings.rows.size();
        map.rowTo = std::min(findings, RowsIn(G::BodyHeight() - G::kHeading - G::kMapHeight - G::kHeading));
        pages.push_back(map);
        ReportPage more;
        more.kind = PageKind::Findings;
        more.survey = s;
        AddTablePages(pages, more, map.rowTo, findings, RowsIn(G::BodyHeight() - G::kHeading));
    }
    return pages;
}

std::string PageHeading(const ReportContent& content, const ReportPage& page) {
    switch (page.kind) {
    case PageKind::Summary:
        return page.cover ? content.title : "Summary (continued)";
    case PageKind::Profile: {
        const ReportSurvey& s = content.surveys[page.survey];
        return s.title + ": profile, chainage " + survey::DecimalText(page.strips.front().first, 1) + "-" +
               survey::DecimalText(page.strips.back().second, 1) + " m";
    }
    case PageKind::Map:
        return content.surveys[page.survey].title + ": map of the fixes";
    case PageKind::Findings:
        return content.surveys[page.survey].title + ": findings (continued)";
    }
    return {};
}

} // namespace kelsit::viewer
