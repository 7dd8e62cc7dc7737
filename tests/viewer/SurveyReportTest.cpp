// kelsit-viewer --report: the PDF of a small survey read back with pdftotext
// and pdffonts (its key numbers, a finding, the page numbers, embedded fonts),
// a survey of two recordings with a stretch between them, the usage errors,
// a failure that leaves no file behind and another program's part file left
// alone. Also the page plan, which needs no PDF.

#include "report/SurveyReport.h"
#include "ViewerTestSupport.h"
#include "report/ReportContent.h"
#include "report/ReportPages.h"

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
                 "Series 0000007 1500.0-1711.3 211.3 211.3 100.0",
                 "Polarisation shift",
             })
            QVERIFY2(text.contains(expected), qPrintable(QString(expected)));
        QCOMPARE(RunViewer({"--report", "--baseline", folder.filePath("none.rkm"), "--to",
                            folder.filePath("other.pdf"), path})
                     .exitCode,
                 1);
        QVERIFY(!QFile::exists(folder.filePath("other.pdf")));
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
            {{"--report", "--criterion", "low", "--to", pdf, path}, "--criterion needs a number"},
            // Plain decimals within the criterion's range, as kelsit-cli reads them.
            {{"--report", "--criterion=1e-1", "--to", pdf, path},
             "--criterion needs a number of volts from -10 to 10"},
            {{"--report", "--criterion", " -0.9", "--to", pdf, path},
             "--criterion needs a number of volts from -10"},
            {{"--report", "--criterion=-11", "--to", pdf, path},
             "--criterion needs a number of volts from -10 to 10"},
            {{"--criterion=-0.9", path}, "go with --report"},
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
        content.surveys.push_back({42, "Series 0000042", 1500.0, 3700.0, {}, {}});
        const std::vector<ReportPage> pages = PlanReportPages(content);
        QCOMPARE(pages.size(), std::size_t(5)); // first page, 3 profile pages (5 strips), map
        QCOMPARE(pages[1].strips.size(), std::size_t(2));
        const std::vector<std::pair<double, double>> last = {{3500.0, 4000.0}};
        QCOMPARE(pages[3].strips, last);
        QCOMPARE(pages[4].strips.size(), std::size_t(0));
        QCOMPARE(PageHeading(content, pages[2]),
                 std::string("Series 0000042: profile, chainage 2500.0-3500.0 m"));
    }
};

QTEST_MAIN(SurveyReportTest)
#include "SurveyReportTest.moc"
