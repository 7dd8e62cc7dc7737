/*
 * Draws a report whose pages were laid out beforehand. PaintReport sets the writer's units and
 * page, starts a QPainter on it and hands both to Pages, which walks the plan in order and gives
 * each page a heading, a body chosen by its kind and a footer. The text and table methods share a
 * cursor y, passed by reference, and move it down by the height they used. What fits on a page was
 * decided by PlanReportPages from the same ReportGeometry, so spacing changed here must be changed
 * in the plan too.
 */
#include "report/ReportPainter.h"

#include "MapWidget.h"
#include "PlotWidget.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

namespace kelsit::viewer {
namespace {

using G = ReportGeometry;

const QColor kText(0x20, 0x24, 0x28);
const QColor kRule(0x9a, 0xa4, 0xae);
const QColor kShade(0xf1, 0xf3, 0xf5);
// Red is for a verdict that does not pass and for the strong rows of the findings; strong rows of
// the summary are bold but keep the text colour.
const QColor kFails(0xb0, 0x1c, 0x1c);
const QColor kPasses(0x2e, 0x7d, 0x32);

// Fractions of the body's width per column.
const std::vector<double> kSummaryColumns = {0.18, 0.14, 0.09, 0.09, 0.09, 0.1, 0.11, 0.1, 0.1};
const std::vector<double> kFindingsColumns = {0.15, 0.15, 0.28, 0.42};

// The smallest a long recording name is set in the summary table, in points.
constexpr double kSmallestName = 4.0;

// Tables use the condensed cut: nine columns of numbers across a portrait page.
QFont Font(double points, bool bold = false, bool condensed = false) {
    QFont font(condensed ? QStringLiteral("DejaVu Sans Condensed") : QStringLiteral("DejaVu Sans"));
    // At the 72 units per inch that PaintReport sets, a font's point size is also its size in page
    // units.
    font.setPointSizeF(points);
    font.setBold(bold);
    // Unshaped Latin text has no ligatures: "Off" stays three letters that a
    // search and pdftotext find, not "O" and the ligature of "ff".
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// For text that goes into XML: a bare "<" or "&" in a title would make the metadata malformed.
QString Escaped(const std::string& text) {
    return QString::fromStdString(text).toHtmlEscaped();
}

// The report's title, author, subject and language as XMP.
QByteArray Metadata(const ReportContent& content, const ReportLook& look) {
    // Goes into an element and into a quoted attribute (%2 occurs twice); toHtmlEscaped also
    // replaces double quotes, which the attribute needs.
    const QString program = look.footer.toHtmlEscaped();
    // The three texts are filled in by one arg() call, which replaces the markers in a single
    // pass. Chained calls would look for markers again in the text already put in, so a title
    // holding "%2" would be changed.
    return QStringLiteral(
               "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
               "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
               "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
               "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
               "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt></dc:title>\n"
               "<dc:creator><rdf:Seq><rdf:li>%2</rdf:li></rdf:Seq></dc:creator>\n"
               "<dc:description><rdf:Alt><rdf:li "
               "xml:lang=\"x-default\">%3</rdf:li></rdf:Alt></dc:description>\n"
               "<dc:language><rdf:Bag><rdf:li>en</rdf:li></rdf:Bag></dc:language>\n"
               "</rdf:Description>\n"
               "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
               "xmp:CreatorTool=\"%2\"/>\n"
               "</rdf:RDF>\n"
               "</x:xmpmeta>\n"
               "<?xpacket end='w'?>")
        .arg(Escaped(content.documentTitle), program, Escaped(content.subject))
        .toUtf8();
}

// A recording's note drawn in the order it was typed: an override or
// embedding in it (U+202A to U+202E, U+2066 to U+2069) would turn its letters
// around on the page.
QString WithoutDirectionControls(QString text) {
    text.remove(QRegularExpression(QStringLiteral("[\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]")));
    return text;
}

// Holds references only, so the writer, painter, content, look and figures must outlive it;
// PaintReport uses it as a temporary within one statement.
class Pages {
  public:
    Pages(QPdfWriter& pdf, QPainter& painter, const ReportContent& content, const ReportLook& look,
          const std::vector<SurveyFigures>& figures)
        : m_pdf(pdf), m_painter(painter), m_content(content), m_look(look), m_figures(figures) {}

    void Paint(const std::vector<ReportPage>& pages) {
        for (std::size_t i = 0; i < pages.size(); ++i) {
            // The writer is already on its first page once the painter has begun; a newPage before
            // it would leave a blank sheet in front.
            if (i > 0)
                m_pdf.newPage();
            PaintPage(pages[i]);
            Footer(i + 1, pages.size());
        }
    }

  private:
    void PaintPage(const ReportPage& page) {
        // The cursor starts at the top margin, as the writer's own margins are zero. The heading
        // moves it to where the body begins.
        double y = G::kMargin;
        Heading(PageHeading(m_content, page), page.cover ? 16 : 11, y);
        switch (page.kind) {
        case PageKind::Summary:
            if (page.cover)
                Cover(y);
            Table(m_content.summary, kSummaryColumns, page.rowFrom, page.rowTo, y, false);
            break;
        case PageKind::Profile:
            Profile(page, y);
            break;
        case PageKind::Map:
            Map(page, y);
            break;
        case PageKind::Findings:
            Table(m_content.surveys[page.survey].findings, kFindingsColumns, page.rowFrom, page.rowTo, y,
                  true);
            break;
        case PageKind::LeftOut:
            for (const std::string& line : page.lines)
                Line(Text(line), y, Font(9));
            break;
        }
    }

    void Heading(const std::string& text, double points, double& y) {
        m_painter.setFont(Font(points, true));
        m_painter.setPen(kText);
        // The cover's 16 point title takes 26 units, the two lines that CoverLines counts for it;
        // the 11 point headings take the 28 units that the plan takes off for a heading.
        const double height = points > 12 ? 2 * G::kLine : G::kHeading;
        m_painter.drawText(QRectF(G::kMargin, y, G::BodyWidth(), height), Qt::AlignLeft | Qt::AlignTop,
                           Text(text));
        y += height;
    }

    void Line(const QString& text, double& y, const QFont& font, const QColor& colour = kText,
              double indent = 0) {
        m_painter.setFont(font);
        m_painter.setPen(colour);
        // Measured for the PDF writer, not the screen: at another resolution the widths would not
        // match the page, and the text would be cut too early or too late.
        const QFontMetricsF metrics(font, &m_pdf);
        const double width = G::BodyWidth() - indent;
        // Text too wide for the line ends in an ellipsis instead of wrapping, so a call uses
        // exactly one kLine, as the plan counts it.
        m_painter.drawText(QRectF(G::kMargin + indent, y, width, G::kLine), Qt::AlignLeft | Qt::AlignVCenter,
                           metrics.elidedText(text, Qt::ElideRight, width));
        y += G::kLine;
    }

    // Uses the lines that CoverLines counts after the title: the facts, a gap, the thresholds'
    // heading and lines, a gap, the verdict and a gap. A line added here without adding it there
    // would push the last summary rows down into the footer.
    void Cover(double& y) {
        const QFont plain = Font(9), bold = Font(9, true);
        for (const ReportFact& fact : m_content.facts) {
            // A note may have several lines: the first is shown, the rest joined to it.
            QString value = WithoutDirectionControls(Text(fact.value).simplified());
            m_painter.setFont(bold);
            m_painter.setPen(kText);
            // A list's further lines go on under its first, unnamed.
            if (!fact.name.empty())
                m_painter.drawText(QRectF(G::kMargin, y, 95, G::kLine), Qt::AlignLeft | Qt::AlignVCenter,
                                   Text(fact.name) + QStringLiteral(":"));
            // Name and value stand on the same line: the name in a box 95 wide, the value indented
            // by 100, and y moves on by one line for both.
            const double before = y;
            Line(value, y, plain, kText, 100);
            y = before + G::kLine;
        }
        y += G::kLine;
        Line(QStringLiteral("Criterion and thresholds"), y, bold);
        for (const std::string& threshold : m_content.thresholds)
            Line(Text(threshold), y, Font(8.5), kText, 10);
        y += G::kLine;
        // Looks for "pass" at the very start of the verdict and in lower case; any other text,
        // even an empty one, is painted red.
        const bool pass = m_content.verdict.rfind("pass", 0) == 0;
        Line(QStringLiteral("Verdict: ") + Text(m_content.verdict), y, bold, pass ? kPasses : kFails);
        y += G::kLine;
    }

    // Draws the rows from `from` up to but not including `to`, under a header repeated on each
    // page. strongFails is set for the findings table and not for the summary: it turns strong
    // rows red, aligns the text columns left and allows the "No findings." line.
    void Table(const ReportTable& table, const std::vector<double>& columns, std::size_t from, std::size_t to,
               double& y, bool strongFails) {
        const QFont plain = Font(7.5, false, true), bold = Font(7.5, true, true);
        // The header's names may take two lines ("Covered" over "(m)"); a row's cells one.
        auto row = [&](const std::vector<std::string>& cells, const QFont& font, const QColor& colour,
                       bool header) {
            m_painter.setFont(font);
            m_painter.setPen(colour);
            const QFontMetricsF metrics(font, &m_pdf);
            const double height = header ? G::kHeaderRow : G::kRow;
            double x = G::kMargin;
            // Stops at the shorter of the two: a row with fewer cells leaves its last columns
            // blank, and cells beyond the columns are not drawn.
            for (std::size_t c = 0; c < columns.size() && c < cells.size(); ++c) {
                const double width = columns[c] * G::BodyWidth();
                // A recording's name is whole, in a smaller font where it is long.
                int flags = header ? Qt::AlignBottom | Qt::TextWordWrap : Qt::AlignVCenter;
                QString text = Text(cells[c]);
                if (!header && c == 0) {
                    // In the summary the first column is 0.18 * 515 = 92.7 wide, 88.7 without the
                    // padding. A name 120 wide at 7.5 points is set at 7.5 * 88.7 / 120 = 5.5
                    // points; one wider than about 166 would go below kSmallestName, so it stays
                    // at 4 points and wraps.
                    const double advance = metrics.horizontalAdvance(text);
                    if (advance > width - 4) {
                        QFont smaller = font;
                        smaller.setPointSizeF(
                            std::max(kSmallestName, font.pointSizeF() * (width - 4) / advance));
                        m_painter.setFont(smaller);
                        flags |= Qt::TextWrapAnywhere; // the very longest over two lines
                    }
                } else if (!header) {
                    text = metrics.elidedText(text, Qt::ElideRight, width - 4);
                }
                // Numbers right-aligned, names and texts left.
                const bool left =
                    c == 0 || (strongFails && c == columns.size() - 1) || (strongFails && c == 2);
                m_painter.drawText(QRectF(x + 2, y, width - 4, height),
                                   (left ? Qt::AlignLeft : Qt::AlignRight) | flags, text);
                // Undoes the smaller font of a long name, so that the cells after it keep the
                // row's size.
                m_painter.setFont(font);
                x += width;
            }
            y += height;
        };
        // An empty range need not mean an empty table: the summary may have no rows on this page.
        // "No findings." is therefore written only when the findings table itself has no rows.
        if (from >= to) {
            if (strongFails && table.rows.empty())
                Line(QStringLiteral("No findings."), y, Font(9));
            return;
        }
        row(table.header, bold, kText, true);
        m_painter.setPen(QPen(kRule, 0.6));
        m_painter.drawLine(QPointF(G::kMargin, y), QPointF(G::kMargin + G::BodyWidth(), y));
        for (std::size_t r = from; r < to; ++r) {
            // Counted from the page's first row, so each page starts with an unshaded one. The
            // shade is filled before the row's text, which would otherwise be covered.
            if ((r - from) % 2 == 1)
                m_painter.fillRect(QRectF(G::kMargin, y, G::BodyWidth(), G::kRow), kShade);
            // strong may be shorter than rows; a row without an entry counts as not strong.
            const bool strong = r < table.strong.size() && table.strong[r];
            row(table.rows[r], strong ? bold : plain, strong && strongFails ? kFails : kText, false);
        }
    }

    void Profile(const ReportPage& page, double y) {
        const SurveyFigures& figures = m_figures[page.survey];
        PlotWidget plot;
        plot.SetPlaceholder(QStringLiteral("No GPS track: no profile along chainage"));
        plot.SetRightAxisShown(true);
        plot.SetCriterion(m_look.criterion);
        plot.SetData(figures.profile);
        // Against a baseline the shading is where neither rule is met.
        plot.SetShading(figures.failing,
                        m_content.againstBaseline ? QStringLiteral("Unprotected") : QString());
        // (742 - 28) / 2 = 357 units per strip, of which the plot takes 347 and the rest is the
        // gap below it.
        const double height = (G::BodyHeight() - G::kHeading) / static_cast<double>(G::kStripsPerPage);
        m_painter.setFont(Font(8));
        for (const auto& [from, to] : page.strips) {
            // The plot keeps the whole survey's data and only its visible range moves from strip
            // to strip. The strips are equally long and drawn equally wide, which keeps the scale
            // the same.
            plot.SetXRange(from, to);
            plot.Render(m_painter, QRect(static_cast<int>(G::kMargin), static_cast<int>(y),
                                         static_cast<int>(G::BodyWidth()), static_cast<int>(height - 10)));
            y += height;
        }
    }

    void Map(const ReportPage& page, double y) {
        const SurveyFigures& figures = m_figures[page.survey];
        MapWidget map;
        map.SetPlaceholder(QStringLiteral("No GPS fixes"));
        map.SetPoints(figures.map, figures.mapRule);
        m_painter.setFont(Font(8));
        map.Render(m_painter, QRect(static_cast<int>(G::kMargin), static_cast<int>(y),
                                    static_cast<int>(G::BodyWidth()), static_cast<int>(G::kMapHeight - 10)));
        // Moves on by the full kMapHeight, though the map is drawn 10 less high. With the second
        // heading this leaves 742 - 28 - 330 - 28 = 356 units, room for the header and 28 rows, as
        // RowsOnMap works out.
        y += G::kMapHeight;
        Heading("Findings", 11, y);
        Table(m_content.surveys[page.survey].findings, kFindingsColumns, page.rowFrom, page.rowTo, y, true);
    }

    void Footer(std::size_t number, std::size_t count) {
        // 842 - 40 - 20 + 6 = 788, six units below the end of the body at 782.
        const double top = G::kPageHeight - G::kMargin - G::kFooter + 6;
        m_painter.setPen(QPen(kRule, 0.6));
        m_painter.drawLine(QPointF(G::kMargin, top), QPointF(G::kMargin + G::BodyWidth(), top));
        m_painter.setFont(Font(7.5));
        m_painter.setPen(kText);
        const QRectF box(G::kMargin, top + 2, G::BodyWidth(), G::kFooter - 6);
        m_painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, m_look.footer);
        m_painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter,
                           QStringLiteral("Page %1 of %2").arg(number).arg(count));
    }

    QPdfWriter& m_pdf;
    QPainter& m_painter;
    const ReportContent& m_content;
    const ReportLook& m_look;
    const std::vector<SurveyFigures>& m_figures;
};

} // namespace

// figures needs one entry for each of content.surveys, in the same order: the pages index both
// with page.survey, without a range check.
bool PaintReport(QPdfWriter& pdf, const ReportContent& content, const std::vector<ReportPage>& pages,
                 const ReportLook& look, const std::vector<SurveyFigures>& figures) {
    // Must come before the painter begins. One unit is then one point, which the ReportGeometry
    // lengths rely on; at the writer's much finer default the page would shrink into a corner.
    pdf.setResolution(72);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    // Not PDF/A-1b: Qt 6.4 then paints the plots' translucent tints opaque, over the lines.
    pdf.setTitle(QString::fromStdString(content.documentTitle));
    pdf.setCreator(look.footer);
    // Qt's info dictionary holds no author, subject or language: the XMP metadata says them.
    pdf.setDocumentXmpMetadata(Metadata(content, look));
    QPainter painter;
    if (!painter.begin(&pdf))
        return false;
    Pages(pdf, painter, content, look, figures).Paint(pages);
    // Ending the painter completes the PDF, so the result is known before the caller closes the
    // file.
    return painter.end();
}

} // namespace kelsit::viewer
