// The texts that sum up an extraction and an export, from the core's results
// alone: the status line, the message and whether it warns.

#include "RunReports.h"

#include <QtTest>

using namespace kelsit;
using namespace kelsit::viewer;

// Each slot builds result structs by hand and compares the finished text, so a change of wording,
// plural or line break in the reports has to be made here too.
class RunReportsTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test pairs this with the slot of the same name without _data and runs that slot once for
    // each row.
    void extractionCountsEachOutcome_data();
    void extractionCountsEachOutcome();
    void exportNamesVariantsAndProblems();
    void extractionProgressCountsTheFileInHand();
};

namespace {

// The defaults describe a file that converted and met no delete error, so a row spells out only
// what went wrong.
SelectionFileResult FileResult(const char* source, FileOutcome outcome, ConversionResult last = kConversionOk,
                               int deleteError = 0) {
    SelectionFileResult result;
    result.source = source;
    result.outcome = outcome;
    result.lastResult = last;
    result.deleteError = deleteError;
    return result;
}

} // namespace

void RunReportsTest::extractionCountsEachOutcome_data() {
    QTest::addColumn<std::vector<SelectionFileResult>>("results");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("warn");

    QTest::newRow("all stored and deleted")
        << std::vector{FileResult("/l/1.RKM", FileOutcome::StoredDeleted),
                       FileResult("/l/2.RKM", FileOutcome::StoredDeleted)}
        << "2 of 2 recordings stored, 2 deleted from the logger."
        << "2 of 2 recordings stored, 2 deleted from the logger." << false;
    // The total still counts the file not tried, hence 1 of 2. Stopping adds a sentence to the
    // status but is no reason to warn.
    QTest::newRow("stopped")
        << std::vector{FileResult("/l/1.RKM", FileOutcome::Stored),
                       FileResult("/l/2.RKM", FileOutcome::NotTried)}
        << "1 of 2 recordings stored, 0 deleted from the logger. Stopped: 1 recording not tried."
        << "1 of 2 recordings stored, 0 deleted from the logger. Stopped: 1 recording not tried." << false;
    // StoredKept counts as stored and Failed does not, which gives 1 of 2. The message adds a line
    // for each problem in the order of the results: -7 is the conversion result, and the text in
    // brackets is the system's wording for EACCES.
    QTest::newRow("failed and kept")
        << std::vector{FileResult("/l/1.RKM", FileOutcome::Failed, -7),
                       FileResult("/l/2.RKM", FileOutcome::StoredKept, kConversionOk, EACCES)}
        << "1 of 2 recordings stored, 0 deleted from the logger."
        << "1 of 2 recordings stored, 0 deleted from the logger.\n\n/l/1.RKM: failed (-7), left where it "
           "was\n/l/2.RKM: stored, but it could not be deleted (Permission denied)"
        << true;
}

void RunReportsTest::extractionCountsEachOutcome() {
    QFETCH(std::vector<SelectionFileResult>, results);
    const RunReport report = ExtractionReport(results);
    // QTEST takes the expected value from the named column of the current row, so only the input
    // is fetched above.
    QTEST(report.status, "status");
    QTEST(report.message, "message");
    QTEST(report.warn, "warn");
}

void RunReportsTest::exportNamesVariantsAndProblems() {
    ExportResult written;
    written.outcome = ExportOutcome::Written;
    written.files = {"/out/a.kml"};
    // A copy, so the outcome stays Written and the variant still counts as a success.
    ExportResult variant = written;
    variant.files = {"/out/a-2.kml"};
    variant.stem = "a-2";
    variant.takenStem = "a";
    ExportResult failed;
    failed.outcome = ExportOutcome::WriteFailed;
    failed.failedFile = "/out/b.kml";

    const RunReport plain = ExportReport("/out", {{"/in/A.RKM", written}});
    QCOMPARE(plain.status, QStringLiteral("Wrote 1 file into /out."));
    QCOMPARE(plain.message, plain.status);
    QVERIFY(!plain.warn);

    // The count is of files written: one, one and none make 2. Both A.RKM sources come from
    // different folders, yet the message gives just the file name. Its problems are set apart by
    // blank lines, where the extraction report uses single line breaks.
    const RunReport mixed =
        ExportReport("/out", {{"/in/A.RKM", written}, {"/x/A.RKM", variant}, {"/in/B.RKM", failed}});
    QCOMPARE(mixed.status, QStringLiteral("Wrote 2 files into /out."));
    QCOMPARE(
        mixed.message,
        QStringLiteral("Wrote 2 files into /out.\n\nA.RKM: another recording of this export has the name a; "
                       "this one is named a-2\n\nB.RKM: /out/b.kml could not be written"));
    QVERIFY(mixed.warn);
}

void RunReportsTest::extractionProgressCountsTheFileInHand() {
    SelectionProgress progress;
    QCOMPARE(ExtractionPermille(progress), 0); // nothing to copy yet
    progress.fileNumber = 2;
    progress.fileCount = 3;
    progress.bytesDone = 1000;
    progress.currentFileBytes = 500;
    progress.bytesTotal = 6000;
    progress.currentFile = "/media/RKM1/DATA/2.RKM";
    // Finished files and the one in hand are added: (1000 + 500) / 6000 is a quarter, or 250
    // permille.
    QCOMPARE(ExtractionPermille(progress), 250);
    // The text shows the same sum in units of 1000 bytes, so 1500 bytes read as 1.5 kB.
    QCOMPARE(ExtractionProgressText(progress),
             QStringLiteral("Extracting file 2 of 3 (1.5 kB of 6.0 kB): /media/RKM1/DATA/2.RKM"));
    progress.currentFileBytes = 90000; // a late count never runs past the end
    // 91000 of 6000 bytes would be over 15000 permille; the result is capped at 1000.
    QCOMPARE(ExtractionPermille(progress), 1000);
}

QTEST_GUILESS_MAIN(RunReportsTest)
#include "RunReportsTest.moc"
