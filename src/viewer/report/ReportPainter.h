#pragma once
// Paints a planned survey report onto A4 pages, one point per unit: headings,
// tables and the footer as text (searchable, copyable), the profiles and the
// maps by the same drawing code as the viewer's plots and map.

#include "report/ReportContent.h"
#include "report/ReportFigures.h"
#include "report/ReportPages.h"

#include <QString>

#include <vector>

class QPdfWriter;

namespace kelsit::viewer {

struct ReportLook {
    QString footer;       // "kelsit-viewer 1.4.0"
    double criterion = 0; // volts, drawn on the profiles
};

// Sets up the writer (A4, no margins, 72 units per inch) and paints every
// page; figures: the drawings of each survey of content. False when painting
// could not start.
bool PaintReport(QPdfWriter& pdf, const ReportContent& content, const std::vector<ReportPage>& pages,
                 const ReportLook& look, const std::vector<SurveyFigures>& figures);

} // namespace kelsit::viewer
