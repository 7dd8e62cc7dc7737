// kelsit-viewer --report: the PDF of a small survey read back with pdftotext
// and pdffonts (its key numbers, a finding, the page numbers, embedded fonts),
// a survey of two recordings with a stretch between them, the usage errors,
// a failure that leaves no file behind and another program's part file left
// alone. Also the page plan, which needs no PDF.

#include "report/SurveyReport.h"
#include "../core/survey/SurveyFixture.h"
#include "ViewerTestSupport.h"
#include "report/ReportContent.h"
#include "report/ReportFigures.h"
#include "report/ReportPages.h"
#include "survey/SurveyProfile.h"

#include <QTableView>

#include <cmath>

using kelsit::viewer::PageHeading;
using kelsit::viewer::PlanReportPages;
using kelsit::viewer::ReportContent;
using kelsit::viewer::ReportPage;

namespace {

// The report's text in reading order, each run of blanks one space.
QString PdfText(const QString& pdf) {
    QProcess process;
    process.start("pdftotext", {"-layout", pdf, "-"});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput()).replace(QRegularExpression("[ \\t]+"), " ");
}

QString PdfFonts(const QString& pdf) {
    QProcess process;
    process.start("pdffonts", {pdf});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// pdfinfo's fields, and with meta its XMP metadata.
QString PdfInfo(const QString& pdf, bool meta = false) {
    QProcess process;
    process.start("pdfinfo", meta ? QStringList{"-meta", pdf} : QStringList{pdf});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class SurveyReportTest : public QObject {
    Q_OBJECT

  private slots:
    // In a decimal-comma locale, as every file the product writes reads the same in every locale.
    void reportOfASurvey() {
        QTemporaryDir folder;
        const QString path = fixture::Write(folder.filePath("survey.RKM"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LC_ALL", "de_DE.UTF-8");
        const ViewerRun run = RunViewer(
            {"--report", "--criterion=-0.85", "--to", folder.filePath("report.pdf"), path}, environment);
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        const QString text = PdfText(folder.filePath("report.pdf"));
        for (const char* expected : {
                 "Station series: 0000007",
                 "Chainage: 1500.0-1711.3 m",
                 "Dates: 2014-04-19 14:56:07 to 2014-04-19 15:29:26 UTC",
                 "Notes: Viewer test",
                 "Criterion: an Off potential at or below -0.850 V meets it",
                 "Recording gap: no cycle for more than 3 cycle durations and more than 10 s",
                 "Verdict: pass (0 failing, 21 warnings)",
                 // Covered, meeting, %, Off min / mean / max, IR drop.
                 "Series 0000007 1500.0-1711.3 211.3 211.3 100.0 -4.321 -0.904 -0.900 -0.293",
                 "survey.RKM 1500.0-1711.3 211.3",
                 "Series 0000007: profile, chainage 1500.0-2000.0 m",
                 "Series 0000007: map of the fixes",
                 "spike 1637.2-1637.2 2014-04-19 15:16:41 Off -4.321 V between -0.903 V and -0.900 V",
                 "Page 1 of 3",
                 "Page 3 of 3",
                 "kelsit-viewer " KELSIT_VERSION,
             })
            QVERIFY2(text.contains(expected), qPrintable(QString(expected)));
        const QStringList fonts =
            PdfFonts(folder.filePath("report.pdf")).split('\n', Qt::SkipEmptyParts).mid(2);
        QVERIFY(!fonts.isEmpty());
        for (const QString& font : fonts)
            QVERIFY2(font.contains(QRegularExpression(" yes (yes|no ) (yes|no ) ")), qPrintable(font));
        QCOMPARE(Entries(folder.path()), QStringList({"report.pdf", "survey.RKM"}));
    }

    // The profile pages shade where the criterion is missed, as the screen's profile does.
    void profilePagesShadeTheMisses() {
        QTemporaryDir folder;
        kelsit::viewer::ReportRequest request;
        request.paths = {fixture::Write(folder.filePath("survey.RKM")).toStdString()};
        request.output = folder.filePath("report.pdf").toStdString();
        for (const double criterion : {-0.85, -0.95}) {
            request.thresholds.criterion = criterion;
            const auto prepared = kelsit::viewer::PrepareSurveyReport(request);
            QVERIFY(prepared->outcome.problems.empty());
            QCOMPARE(prepared->figures.size(), std::size_t{1});
            // Off lies near -0.90 V: it meets -0.85 V nearly all along and misses -0.95 V.
            double shaded = 0;
            for (const kelsit::viewer::PlotRange& range : prepared->figures[0].failing)
                shaded += range.high - range.low;
            if (criterion > -0.9)
                QVERIFY2(shaded < 1, qPrintable(QString::number(shaded)));
            else
                QVERIFY2(shaded > 200, qPrintable(QString::number(shaded)));
        }
    }

    void twoRecordingsWithAStretchBetween() {
        QTemporaryDir folder;
        fixture::Options further;
        further.chainage = 2000;
        further.spikeCycle = -1;
        further.start = fixture::kStart + 3'600'000;
        fixture::Write(folder.filePath("a/first.RKM"));
        fixture::Write(folder.filePath("a/second.RKM"), further);
        const ViewerRun run =
            RunViewer({"--report", "--to", folder.filePath("report.pdf"), folder.filePath("a")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        const QString text = PdfText(folder.filePath("report.pdf"));
        for (const char* expected : {
                 "Verdict: fail (1 failing, 41 warnings)",
                 "Series 0000007 1500.0-2211.3 422.5 422.5",
                 "first.RKM 1500.0-1711.3",
                 "second.RKM 2000.0-2211.3",
                 "coverage-gap 1711.3-2000.0",
                 "288.7 m not covered",
             })
            QVERIFY2(text.contains(expected), qPrintable(QString(expected)));
    }

    // Against a baseline of the same potentials the shift is nil, yet every
    // place meets the criterion: protected all along.
    void reportAgainstABaseline() {
        QTemporaryDir folder;
        const QString path = fixture::Write(folder.filePath("survey.RKM"));
        fixture::Write(folder.filePath("base/before.RKM"));
        const ViewerRun run = RunViewer(
            {"--report", "--baseline", folder.filePath("base"), "--to", folder.filePath("report.pdf"), path});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        const QString text = PdfText(folder.filePath("report.pdf"));
        for (const char* expected : {
                 "Baseline: before.RKM",
                 "Polarisation: Off minus the baseline's Off at or below -0.100 V",
                 "Protected: where the criterion or the polarisation is met",
                 "Protected (criterion or 100 mV shift) Unprotected",
                 "Series 0000007 1500.0-1711.3 211.3 211.3 100.0",
                 "Polarisation shift",
             })
            QVERIFY2(text.contains(expected), qPrintable(QString(expected)));
        // Where the Off weakens after the baseline, neither rule is met: the
        // profile's legend names the shading for what it is, every entry whole.
        fixture::Options weak;
        weak.weak = {{300, 400}};
        fixture::Write(folder.filePath("weak.RKM"), weak);
        QCOMPARE(RunViewer({"--report", "--baseline", folder.filePath("base"), "--to",
                            folder.filePath("weak.pdf"), folder.filePath("weak.RKM")})
                     .exitCode,
                 0);
        const QString weakText = PdfText(folder.filePath("weak.pdf"));
        QVERIFY2(QRegularExpression("Polarisation shift \\(right axis\\) Unprotected Criterion -0\\.850 V\n")
                     .match(weakText)
                     .hasMatch(),
                 qPrintable(weakText));
        QCOMPARE(RunViewer({"--report", "--baseline", folder.filePath("none.rkm"), "--to",
                            folder.filePath("other.pdf"), path})
                     .exitCode,
                 1);
        QVERIFY(!QFile::exists(folder.filePath("other.pdf")));
    }

    // Stored copies of 21 station series: every copy's name is whole in the
    // summary, and the first page lists every series and its chainage.
    void everyNameAndSeriesIsWhole() {
        QTemporaryDir folder;
        QStringList names, series;
        for (std::uint32_t s = 1; s <= 21; ++s) {
            fixture::Options options;
            options.stationSeries = 1000 * s;
            options.cycles = 200;
            options.spikeCycle = -1;
            series << QString("%1").arg(options.stationSeries, 7, 10, QChar('0'));
            names << series.back() + "_080455_20140419_145607_2.RKM";
            fixture::Write(folder.filePath("a/" + names.back()), options);
        }
        const ViewerRun run =
            RunViewer({"--report", "--to", folder.filePath("report.pdf"), folder.filePath("a")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        const QString text = PdfText(folder.filePath("report.pdf"));
        for (const QString& name : names)
            QVERIFY2(text.contains(" " + name + " 1500.0-"), qPrintable(name + "\n" + text));
        const QString cover = text.section('\f', 0, 0);
        QVERIFY2(cover.contains("Station series: " + series.mid(0, 7).join(", ") + ",\n " +
                                series.mid(7, 7).join(", ") + ",\n " + series.mid(14).join(", ") + "\n"),
                 qPrintable(cover));
        QCOMPARE(cover.count("1500.0-1511.1 m"), 21);
        QVERIFY2(!cover.contains(QChar(0x2026)), qPrintable(cover));
    }

    // A reader's window, a file list and an archive see what the PDF is:
    // its series and dates, the program, a subject and its language.
    void thePdfSaysWhatItIs() {
        QTemporaryDir folder;
        const QString path = fixture::Write(folder.filePath("survey.RKM"));
        const ViewerRun run = RunViewer({"--report", "--to", folder.filePath("report.pdf"), path});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        const QString info = PdfInfo(folder.filePath("report.pdf"));
        for (const char* expected : {
                 "Title:           Survey report, station series 0000007, 2014-04-19\n",
                 "Creator:         kelsit-viewer " KELSIT_VERSION "\n",
             })
            QVERIFY2(info.contains(expected), qPrintable(QString(expected) + "\n" + info));
        const QString meta = PdfInfo(folder.filePath("report.pdf"), true);
        for (const char* expected : {
                 "<dc:creator><rdf:Seq><rdf:li>kelsit-viewer " KELSIT_VERSION "</rdf:li>",
                 "<dc:language><rdf:Bag><rdf:li>en</rdf:li>",
                 "Cathodic-protection survey judged against the criterion of -0.850 V",
             })
            QVERIFY2(meta.contains(expected), qPrintable(QString(expected) + "\n" + meta));
    }

    // A right-to-left override in a note turns no letters of the report around.
    void aNoteKeepsItsOrder() {
        QTemporaryDir folder;
        fixture::Options options;
        options.notes = "Pipe A\u202E12 north";
        const QString path = fixture::Write(folder.filePath("survey.RKM"), options);
        const ViewerRun run = RunViewer({"--report", "--to", folder.filePath("report.pdf"), path});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        const QString text = PdfText(folder.filePath("report.pdf"));
        QVERIFY2(text.contains("Notes: Pipe A12 north\n"), qPrintable(text));
    }

    // The report takes check's threshold options, so that the two agree on a survey.
    void thresholdOptionsAsCheckTakesThem() {
        QTemporaryDir folder;
        const QString path = fixture::Write(folder.filePath("survey.RKM"));
        const ViewerRun run =
            RunViewer({"--report", "--spike-v=10", "--gps-gap-s", "5", "--dead-cycles", "12", "--below-merge",
                       "0", "--dead-mv", "25", "--to", folder.filePath("report.pdf"), path});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        const QString text = PdfText(folder.filePath("report.pdf"));
        for (const char* expected : {
                 "runs fewer than 0 meeting cycles apart are one",
                 "GPS gap: no accepted fix for more than 5 s",
                 "No interruption: at least 12 cycles with On and Off within 25 mV",
                 "Spike: an Off more than 10 V off both neighbours",
                 "Verdict: pass (0 failing, 20 warnings)", // the spike of 3.4 V is none now
             })
            QVERIFY2(text.contains(expected), qPrintable(QString(expected) + "\n" + text));
    }

    // The logger leaves an empty file when its power fails: the others are
    // judged, the empty one is named, and the verdict is check's: an error.
    void anEmptyFileIsNamedAndTheOthersJudged() {
        QTemporaryDir folder;
        fixture::Write(folder.filePath("a/survey.RKM"));
        QFile empty(folder.filePath("a/empty.RKM"));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        const ViewerRun run =
            RunViewer({"--report", "--to", folder.filePath("report.pdf"), folder.filePath("a")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QVERIFY2(run.errors.contains(folder.filePath("a/empty.RKM") +
                                     ": damaged at byte 0: empty file; not judged"),
                 qPrintable(run.errors));
        const QString text = PdfText(folder.filePath("report.pdf"));
        for (const char* expected : {
                 "Recordings: 2",
                 "Not judged: empty.RKM (damaged at byte 0: empty file)",
                 "Verdict: error (0 failing, 21 warnings); a file could not be judged",
                 "survey.RKM 1500.0-1711.3 211.3",
             })
            QVERIFY2(text.contains(expected), qPrintable(QString(expected) + "\n" + text));
    }

    // A folder the user may not read is no report: a report without its
    // recordings would pass a survey it has not seen.
    void aFolderThatCannotBeReadIsNoReport() {
        QTemporaryDir folder;
        fixture::Write(folder.filePath("a/survey.RKM"));
        fixture::Write(folder.filePath("a/locked/more.RKM"));
        QVERIFY(QFile::setPermissions(folder.filePath("a/locked"), {}));
        if (!RefusedToChild(folder.filePath("a/locked"), Permissions::Ordinary))
            QSKIP("a program run here reads a folder without read permission");
        const ViewerRun run =
            RunViewer({"--report", "--to", folder.filePath("report.pdf"), folder.filePath("a")},
                      QProcessEnvironment::systemEnvironment(), Permissions::Ordinary);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains(folder.filePath("a/locked") + ": cannot read folder"),
                 qPrintable(run.errors));
        QVERIFY(!QFile::exists(folder.filePath("report.pdf")));
        QVERIFY(QFile::setPermissions(folder.filePath("a/locked"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    // "Report..." reports on the selected recordings; a saved picture names
    // the recording, its station series and its chainage above the plot.
    void windowReportsTheSelectionAndTitlesItsPictures() {
        TempSettings settings;
        QTemporaryDir folder;
        fixture::Options further;
        further.chainage = 2000;
        fixture::Write(folder.filePath("first.RKM"));
        fixture::Write(folder.filePath("second.RKM"), further);
        kelsit::viewer::ViewerSettings store;
        ScriptedViewerPrompts prompts;
        kelsit::viewer::ViewerWindow window(store, prompts, NoDrives());
        window.ReportSelected();
        QCOMPARE(prompts.informed, QStringList({"Select the recordings to report on first."}));
        window.OpenPaths({folder.path()});
        WAIT_IDLE(window);
        window.Table()->selectAll();
        prompts.saveFiles = {folder.filePath("report"), folder.filePath("plot.pdf")};
        window.ReportSelected();
        WAIT_IDLE(window);
        QCOMPARE(prompts.warned, QStringList());
        const QString report = PdfText(folder.filePath("report.pdf"));
        QVERIFY2(report.contains("Recordings: 2") && report.contains("coverage-gap 1711.3-2000.0"),
                 qPrintable(report));
        window.SavePicture();
        QVERIFY2(PdfText(folder.filePath("plot.pdf"))
                     .contains("first.RKM, station series 0000007, chainage 1500.0-1711.3 m"),
                 qPrintable(PdfText(folder.filePath("plot.pdf"))));
    }

    void usageErrors() {
        QTemporaryDir folder;
        const QString path = fixture::Write(folder.filePath("survey.RKM"));
        const QString pdf = folder.filePath("r.pdf");
        const std::pair<QStringList, const char*> cases[] = {
            {{"--report", path}, "--report needs --to OUT.pdf"},
            {{"--report", "--to", folder.filePath("r.png"), path}, "must end in .pdf"},
            {{"--report", "--to", pdf}, "--report needs the recordings"},
            // Plain decimals within the thresholds' ranges, read and refused as kelsit-cli check does.
            {{"--report", "--criterion", "low", "--to", pdf, path},
             "kelsit-viewer: option '--criterion': 'low' is not a plain decimal number from -10 to 10\n"},
            {{"--report", "--criterion=1e-1", "--to", pdf, path},
             "kelsit-viewer: option '--criterion': '1e-1' is not a plain decimal number from -10 to 10\n"},
            {{"--report", "--criterion", " -0.9", "--to", pdf, path},
             "kelsit-viewer: option '--criterion': ' -0.9' is not a plain decimal number from -10 to 10\n"},
            {{"--report", "--criterion=-11", "--to", pdf, path},
             "kelsit-viewer: option '--criterion': '-11' is not from -10 to 10\n"},
            {{"--criterion=-0.9", path}, "go with --report"},
            {{"--gps-gap-s=9", path}, "go with --report"},
            {{"--report", "--gps-gap-s=-5", "--to", pdf, path},
             "kelsit-viewer: option '--gps-gap-s': '-5' is not from 1 to 86400\n"},
            {{"--report", "--dead-mv=10001", "--to", pdf, path},
             "kelsit-viewer: option '--dead-mv': '10001' is not from 0 to 10000\n"},
            {{"--report", "--dead-cycles", "0", "--to", pdf, path},
             "kelsit-viewer: option '--dead-cycles': '0' is not from 1 to 1000000\n"},
            {{"--report", "--below-merge", "0x10", "--to", pdf, path},
             "kelsit-viewer: option '--below-merge': '0x10' is not a whole number from 0 to 1000000\n"},
            {{"--report", "--spike-v", "big", "--to", pdf, path},
             "kelsit-viewer: option '--spike-v': 'big' is not a plain decimal number from 0.001 to 100\n"},
            {{"--report", "--plot", path, "--to", pdf}, "--report and --plot go apart"},
        };
        for (const auto& [arguments, message] : cases) {
            const ViewerRun run = RunViewer(arguments);
            QVERIFY2(run.exitCode == 2, qPrintable(arguments.join(' ') + " gave " + run.errors));
            QVERIFY2(run.errors.contains(message), qPrintable(run.errors));
        }
        QCOMPARE(Entries(folder.path()), QStringList({"survey.RKM"}));
    }

    // A report that cannot be put in place, and a recording that cannot be
    // read, leave no file behind: no report, no part file.
    void failuresLeaveNothingBehind() {
        QTemporaryDir folder;
        const QString path = fixture::Write(folder.filePath("survey.RKM"));
        QVERIFY(QDir(folder.path()).mkdir("taken.pdf")); // a folder holds the report's name
        ViewerRun run = RunViewer({"--report", "--to", folder.filePath("taken.pdf"), path});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains("taken.pdf"), qPrintable(run.errors));
        run = RunViewer({"--report", "--to", folder.filePath("r.pdf"), path, folder.filePath("missing.rkm")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains("missing.rkm"), qPrintable(run.errors));
        QCOMPARE(Entries(folder.path()), QStringList({"survey.RKM", "taken.pdf"}));
        QCOMPARE(Entries(folder.filePath("taken.pdf")), QStringList());
        // A link under the report's name is replaced, never written through.
        QFile target(folder.filePath("target.txt"));
        QVERIFY(target.open(QIODevice::WriteOnly) && target.write("keep") == 4);
        target.close();
        QVERIFY(QFile::link(target.fileName(), folder.filePath("link.pdf")));
        QCOMPARE(RunViewer({"--report", "--to", folder.filePath("link.pdf"), path}).exitCode, 0);
        QCOMPARE(FileBytes(target.fileName()), QByteArray("keep"));
        QVERIFY(!QFileInfo(folder.filePath("link.pdf")).isSymLink());
    }

    // Only the report's own part files are cleared away, never another
    // program's with a name of the same shape.
    void anotherProgramsPartFileStays() {
        QTemporaryDir folder;
        const QString path = fixture::Write(folder.filePath("survey.RKM"));
        QFile other(folder.filePath(".thesis.odt.4000000-0.part"));
        QVERIFY(other.open(QIODevice::WriteOnly) && other.write("draft") == 5);
        other.close();
        const ViewerRun run = RunViewer({"--report", "--to", folder.filePath("report.pdf"), path});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QCOMPARE(Entries(folder.path()),
                 QStringList({".thesis.odt.4000000-0.part", "report.pdf", "survey.RKM"}));
        QCOMPARE(FileBytes(other.fileName()), QByteArray("draft"));
    }

    // Every profile strip spans the same chainage, so pages share one scale.
    void profilePagesKeepOneScale() {
        ReportContent content;
        content.surveys.push_back({42, "Series 0000042", {{1500.0, 3700.0}}, {}, {}});
        const std::vector<ReportPage> pages = PlanReportPages(content);
        QCOMPARE(pages.size(), std::size_t(5)); // first page, 3 profile pages (5 strips), map
        QCOMPARE(pages[1].strips.size(), std::size_t(2));
        const std::vector<std::pair<double, double>> last = {{3500.0, 4000.0}};
        QCOMPARE(pages[3].strips, last);
        QCOMPARE(pages[4].strips.size(), std::size_t(0));
        QCOMPARE(PageHeading(content, pages[2]),
                 std::string("Series 0000042: profile, chainage 2500.0-3500.0 m"));
    }

    // Strips lie along what is surveyed: two recordings four million
    // kilometres apart share one profile page, and the stretch between them
    // is the coverage gap among the findings.
    void profilePagesCoverOnlyWhatIsSurveyed() {
        ReportContent content;
        content.surveys.push_back({42,
                                   "Series 0000042",
                                   {{0.0, 211.3}, {4294967295.0, 4294967506.3}, {4294967750.0, 4294968100.0}},
                                   {},
                                   {}});
        const std::vector<ReportPage> pages = PlanReportPages(content);
        QCOMPARE(pages.size(), std::size_t(4)); // first page, 2 profile pages, map
        const std::vector<std::pair<double, double>> first = {{0.0, 500.0}, {4294967295.0, 4294967795.0}};
        const std::vector<std::pair<double, double>> second = {{4294967795.0, 4294968295.0}};
        QCOMPARE(pages[1].strips, first);
        QCOMPARE(pages[2].strips, second);
        QCOMPARE(PageHeading(content, pages[1]),
                 std::string("Series 0000042: profile, chainage 0.0-500.0 m, 4294967295.0-4294967795.0 m"));
        QVERIFY(pages[3].kind == kelsit::viewer::PageKind::Map);
    }

    // A survey that wants 20,000 profile pages and 527 of findings, beside
    // one of a page each: each gets an even share of 500 pages, and the last
    // page says what was left out.
    void aReportKeepsToItsPageBudget() {
        ReportContent content;
        content.surveys.push_back({42, "Series 0000042", {{0.0, 20'000'000.0}}, {}, {}});
        content.surveys[0].findings.rows.assign(30'000, {"spike", "", "", ""});
        content.surveys.push_back({43, "Series 0000043", {{0.0, 900.0}}, {}, {}});
        const std::vector<ReportPage> pages = PlanReportPages(content);
        QCOMPARE(pages.size(), std::size_t(500));
        std::size_t profile = 0, findings = 0;
        for (const ReportPage& page : pages) {
            profile += page.kind == kelsit::viewer::PageKind::Profile && page.survey == 0;
            findings += page.kind == kelsit::viewer::PageKind::Findings;
        }
        QCOMPARE(profile, std::size_t(248));
        QCOMPARE(findings, std::size_t(247));
        const std::vector<std::pair<double, double>> lastStrips = {{247000.0, 247500.0},
                                                                   {247500.0, 248000.0}};
        QCOMPARE(pages[248].strips, lastStrips);
        QCOMPARE(pages[496].rowTo, std::size_t(14107));
        QCOMPARE(PageHeading(content, pages[497]),
                 std::string("Series 0000043: profile, chainage 0.0-1000.0 m"));
        const ReportPage& last = pages.back();
        QVERIFY(last.kind == kelsit::viewer::PageKind::LeftOut);
        QCOMPARE(PageHeading(content, last), std::string("Left out of this report"));
        const std::vector<std::string> lines = {
            "The report keeps to 500 pages. Left out:",
            "Series 0000042: profile, chainage 248000.0-20000000.0 m (19,752 pages)",
            "Series 0000042: findings 14,108 to 30,000 of 30,000",
        };
        QCOMPARE(last.lines, lines);
    }

    // A receiver that loses every fix at one spot leaves one hollow mark on
    // the report's map; the track's points that differ and its breaks stay.
    void theMapDrawsOneRejectedFixACell() {
        using kelsit::viewer::MapPoint;
        std::vector<MapPoint> points;
        for (int i = 0; i < 1000; ++i) // all in the cell of 0.001 degrees from -1.001, 52.000
            points.push_back({-1.0005 + 0.00001 * (i % 3), 52.0005, std::nullopt, true, false});
        points.push_back({-1.0005, 52.0005, true, false, false});
        points.push_back({-1.0005, 52.0008, true, false, false});        // near the last kept and alike
        points.push_back({-1.0005, 52.0009, false, false, false});       // near, but misses the criterion
        points.push_back({-1.0005, 52.0009, false, false, true});        // after a GPS gap
        points.push_back({-1.0025, 52.0005, std::nullopt, true, false}); // rejected, two cells west
        const std::vector<MapPoint> kept = kelsit::viewer::ThinMapPoints(points, 0.001);
        QCOMPARE(kept.size(), std::size_t(5));
        const double latitudes[] = {52.0005, 52.0005, 52.0009, 52.0009, 52.0005};
        const bool rejected[] = {true, false, false, false, true};
        const bool breaks[] = {false, false, false, true, false};
        for (std::size_t i = 0; i < kept.size(); ++i) {
            QCOMPARE(kept[i].latitude, latitudes[i]);
            QCOMPARE(kept[i].rejected, rejected[i]);
            QCOMPARE(kept[i].breakBefore, breaks[i]);
        }
        QCOMPARE(kept[4].longitude, -1.0025);
    }

    // The report's map against a baseline: a fix whose Off (-0.800 V) misses
    // the criterion but lies 150 mV below the baseline's is protected; past
    // the baseline's reach, the criterion alone judges it.
    void theMapJudgesFixesByEitherRuleAgainstABaseline() {
        QTemporaryDir folder;
        SurveyFixture survey(1000), before(1002);
        survey.Cycles(101, -1000, -800); // 1000 to 1100 m, a fix every 5 m
        before.Cycles(48, -800, -650);   // fixes from 1002 to 1047 m: it reaches 1052 m
        const std::string path = QFile::encodeName(folder.filePath("survey.rkm")).toStdString();
        const std::string base = QFile::encodeName(folder.filePath("before.rkm")).toStdString();
        QVERIFY(survey.WriteFile(path) && before.WriteFile(base));
        const std::vector<kelsit::survey::Baseline> baselines = kelsit::survey::LoadBaselines({base}, {});
        const kelsit::survey::Baseline* baseline = kelsit::survey::FindBaseline(baselines, 42);
        QVERIFY(baseline);
        const auto judged = [&](const kelsit::survey::Baseline* against) {
            std::vector<std::optional<bool>> meets;
            for (const kelsit::viewer::MapPoint& p :
                 kelsit::viewer::SurveyMapPoints({path}, -0.85, 60, against))
                meets.push_back(p.meetsRule);
            return meets;
        };
        QCOMPARE(judged(nullptr), std::vector<std::optional<bool>>(21, false));
        std::vector<std::optional<bool>> protectedUpTo1050(11, true); // the fixes at 1000 to 1050 m ...
        protectedUpTo1050.resize(21, false);                          // ... and not those at 1055 to 1100 m
        QCOMPARE(judged(baseline), protectedUpTo1050);
    }

    // Two recordings of one series at the ends of the header's chainage: a
    // report of four pages (the first, the profile's strips on one, the map
    // and the rest of the findings), the stretch between one finding.
    void reportOfRecordingsFarApart() {
        QTemporaryDir folder;
        fixture::Options far;
        far.chainage = 4294967295u;
        far.spikeCycle = -1;
        fixture::Options near = far;
        near.chainage = 0;
        fixture::Write(folder.filePath("near.RKM"), near);
        fixture::Write(folder.filePath("far.RKM"), far);
        const ViewerRun run = RunViewer({"--report", "--to", folder.filePath("report.pdf"),
                                         folder.filePath("near.RKM"), folder.filePath("far.RKM")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        const QString text = PdfText(folder.filePath("report.pdf"));
        for (const char* expected : {
                 "Series 0000007: profile, chainage 0.0-500.0 m, 4294967295.0-4294967795.0 m",
                 "4294967083.7 m not covered",
                 "Page 4 of 4",
             })
            QVERIFY2(text.contains(expected), qPrintable(QString(expected) + "\n" + text));
    }
};

QTEST_MAIN(SurveyReportTest)
#include "SurveyReportTest.moc"
