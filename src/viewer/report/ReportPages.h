#pragma once
// The pages of a survey report, planned before any is drawn so that every
// footer can say "Page 3 of 12": the first page (facts, thresholds, verdict
// and the start of the summary table), the rest of the summary, and for each
// survey its profile along chainage, a strip of fixed length per half page so
// the scale is the same on every page, then its map with the findings below
// and the findings that did not fit. The strips lie along what the survey's
// recordings cover: a stretch that none covers gets no strip (its coverage
// gap is a line among the findings). A report keeps to kMostPages: when the
// parts want more, each gets an even share and a last page says what was
// left out. Lengths are in points on A4.

#include "report/ReportContent.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace kelsit::viewer {

struct ReportGeometry {
    static constexpr double kPageWidth = 595.0; // A4 in points
    static constexpr double kPageHeight = 842.0;
    static constexpr double kMargin = 40.0;
    static constexpr double kFooter = 20.0;    // below the body, above the bottom margin
    static constexpr double kHeading = 28.0;   // a page's heading line and the space under it
    static constexpr double kLine = 13.0;      // a line of running text
    static constexpr double kRow = 12.0;       // a table row
    static constexpr double kHeaderRow = 20.0; // a table's header: two lines of names
    static constexpr double kMapHeight = 330.0;
    static constexpr double kStripMetres = 500.0; // chainage per profile strip
    static constexpr std::size_t kStripsPerPage = 2;
    static constexpr std::size_t kMostPages = 500;

    static constexpr double BodyWidth() { return kPageWidth - 2 * kMargin; }
    static constexpr double BodyHeight() { return kPageHeight - 2 * kMargin - kFooter; }
};

enum class PageKind { Summary, Profile, Map, Findings, LeftOut };

struct ReportPage {
    PageKind kind = PageKind::Summary;
    bool cover = false;      // the first page: title, facts, thresholds and verdict above the table
    std::size_t survey = 0;  // index into ReportContent::surveys (Profile, Map and Findings)
    std::size_t rowFrom = 0; // the table rows on the page: Summary, Map and Findings
    std::size_t rowTo = 0;
    std::vector<std::pair<double, double>> strips; // Profile: the chainage of each strip
    std::vector<std::string> lines;                // LeftOut: what the report leaves out, one a line
};

// Lines of running text above the summary table on the first page.
std::size_t CoverLines(const ReportContent& content);

std::vector<ReportPage> PlanReportPages(const ReportContent& content);

// The page's heading: "Station series 0000042: profile, chainage 1500.0-2500.0 m";
// strips apart are named apart: "chainage 0.0-500.0 m, 9000.0-9500.0 m".
std::string PageHeading(const ReportContent& content, const ReportPage& page);

} // namespace kelsit::viewer
