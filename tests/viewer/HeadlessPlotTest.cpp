// kelsit-viewer --plot FILE --to OUT: each picture format without a display,
// its size options, a damaged recording plotted as far as it was read, and
// clear failures for what cannot be drawn.

#include "ViewerTestSupport.h"

#include <QImage>
#include <QSvgRenderer>

class HeadlessPlotTest : public QObject {
    Q_OBJECT

  private slots:
    void drawsEachFormat() {
        QTemporaryDir folder;
        const QString path = fixture::Write(folder.filePath("survey.RKM"));
        ViewerRun png = RunViewer(
            {"--plot", path, "--to", folder.filePath("a.png"), "--width", "640", "--height", "360"});
        QCOMPARE(png.exitCode, 0);
        const QImage image(folder.filePath("a.png"));
        QCOMPARE(image.size(), QSize(640, 360));
        QCOMPARE(RunViewer({"--plot", path, "--to", folder.filePath("a.svg")}).exitCode, 0);
        QSvgRenderer svg(folder.filePath("a.svg"));
        QVERIFY(svg.isValid());
        QCOMPARE(svg.viewBox(), QRect(0, 0, 1200, 600));
        QCOMPARE(RunViewer({"--plot=" + path, "--to=" + folder.filePath("A.PDF")}).exitCode, 0);
        QVERIFY(FileBytes(folder.filePath("A.PDF")).startsWith("%PDF-"));
    }

    // From a script, cron or ssh there is no XDG_RUNTIME_DIR: a picture is still
    // drawn without a word on standard error.
    void drawsQuietlyWithoutADesktopSession() {
        QTemporaryDir folder;
        const QString path = fixture::Write(folder.filePath("survey.RKM"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("XDG_RUNTIME_DIR");
        const ViewerRun run = RunViewer({"--plot", path, "--to", folder.filePath("a.png")}, environment);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.errors, QString());
    }

    void damagedRecordingIsPlottedAsFarAsItWasRead() {
        QTemporaryDir folder;
        fixture::Options cut;
        cut.truncateBytes = 5;
        const QString path = fixture::Write(folder.filePath("cut.RKM"), cut);
        const ViewerRun run = RunViewer({"--plot", path, "--to", folder.filePath("cut.png")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.errors.contains("damaged at byte 69785"), qPrintable(run.errors));
        QVERIFY(!QImage(folder.filePath("cut.png")).isNull());
    }

    // A link under the picture's name is replaced by the picture; the file it
    // points at keeps its bytes.
    void replacesALinkWithoutWritingThroughIt() {
        QTemporaryDir folder;
        const QString path = fixture::Write(folder.filePath("survey.RKM"));
        QFile target(folder.filePath("target.txt"));
        QVERIFY(target.open(QIODevice::WriteOnly));
        target.write("keep");
        target.close();
        for (const char* name : {"link.png", "link.svg", "link.pdf"}) {
            QVERIFY(QFile::link(target.fileName(), folder.filePath(name)));
            QCOMPARE(RunViewer({"--plot", path, "--to", folder.filePath(name)}).exitCode, 0);
            QCOMPARE(FileBytes(target.fileName()), QByteArray("keep"));
            QVERIFY2(!QFileInfo(folder.filePath(name)).isSymLink(), name);
        }
        QVERIFY(!QImage(folder.filePath("link.png")).isNull());
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).filter(".part"), QStringList());
    }

    void refusesWhatItCannotDraw() {
        QTemporaryDir folder;
        const QString path = fixture::Write(folder.filePath("survey.RKM"));
        QFile empty(folder.filePath("empty.rkm"));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        struct Case {
            QStringList arguments;
            int exitCode;
            const char* message;
        };
        const Case cases[] = {
            // Wrong arguments, as the usage says: one recording, a picture named .png, .svg or .pdf.
            {{"--plot", path, "--to", folder.filePath("a.gif")}, 2, "must end in .png, .svg or .pdf"},
            {{"--plot", path, "--to", folder.filePath("x.bmp")}, 2, "must end in .png, .svg or .pdf"},
            {{"--plot", path, "--to", folder.filePath("png")}, 2, "must end in .png, .svg or .pdf"},
            {{"--plot", path, path, "--to", folder.filePath("two.png")}, 2, "one too many"},
            {{"--plot", path, "--to", folder.filePath("two.png"), path}, 2, "one too many"},
            {{"--plot", folder.filePath("missing.rkm"), "--to", folder.filePath("b.png")}, 1, "cannot open"},
            {{"--plot", folder.filePath("empty.rkm"), "--to", folder.filePath("c.png")}, 1, "empty.rkm"},
            {{"--plot", path, "--to", folder.filePath("no/such/folder/d.png")}, 1, "d.png"},
            {{"--plot", path}, 2, "--plot and --to go together"},
            {{"--plot", path, "--to", folder.filePath("e.png"), "--width", "50"}, 2, "--width must be"},
            {{"--bogus"}, 2, "unknown option '--bogus'"},
            // The conventions kelsit-cli follows: a forgotten value is not the next option.
            {{"--plot", "--to", folder.filePath("f.png")}, 2, "--plot needs a data file"},
            {{"--report=yes"}, 2, "--report takes no value"},
        };
        for (const Case& c : cases) {
            const ViewerRun run = RunViewer(c.arguments);
            QVERIFY2(run.exitCode == c.exitCode, qPrintable(c.arguments.join(' ') + " gave " + run.errors));
            QVERIFY2(run.errors.contains(c.message), qPrintable(run.errors));
            // A usage error names the fault and points to --help, as kelsit-cli does.
            if (c.exitCode == 2)
                QCOMPARE(run.errors.section('\n', 1),
                         QString("Try 'kelsit-viewer --help' for more information.\n"));
        }
        QCOMPARE(QDir(folder.path()).entryList({"*.png", "*.gif", "*.bmp", "png"}, QDir::Files),
                 QStringList());
    }
};

QTEST_MAIN(HeadlessPlotTest)
#include "HeadlessPlotTest.moc"
