// The schedule editor's first opening switches its session to UTC names: the
// extraction tool of the same session names later copies in UTC, while the
// computer's zone, and any other session, stay as they were.

#include "CfileExtraction.h"
#include "CkelsitDlg.h"
#include "GuiTestSupport.h"
#include "recording/DataFileBuilder.h"

#include <QPushButton>
#include <QtTest>

#include <chrono>
#include <ctime>

using namespace kelsit;
using namespace kelsit::gui;

namespace {

// Five hours east of UTC, no summer rule.
constexpr const char* kZone = "<+05>-5";

// A logger holding one small recording that starts 2014-04-19 14:56:07.890 UTC
// at station 42, chainage 1500.
bool WriteLoggerRecording(const QTemporaryDir& drive) {
    if (!QDir(drive.path()).mkpath("S0000001"))
        return false;
    RecordingOptions options;
    options.targetSize = 4096;
    options.startTime = 451234567890;
    options.stationSeries = 42;
    options.chainage = 1500;
    return WriteRecording(drive.filePath("S0000001/DRVX0001.rkm").toStdString(), options);
}

// Runs "Extract Only" in a fresh extraction tool on context into a fresh
// folder and gives the names it stored.
QStringList ExtractedNames(const AppContext& context, ScriptedPrompts& prompts) {
    QTemporaryDir destination;
    prompts.answers.push_back(destination.filePath("save here.txt"));
    auto worker = ExtractionWorker::Create(
        ConvertDataFile, [](const std::string&) { return true; }, std::chrono::milliseconds(1));
    CfileExtraction tool(context, nullptr, worker);
    tool.Create();
    FindControl<QPushButton>(&tool, CfileExtraction::kExtractOnly)->click();
    if (!worker->WaitUntilFinished(std::chrono::seconds(20)))
        return {"run did not end"};
    return QDir(destination.path()).entryList(QDir::Files);
}

} // namespace

class ScheduleEditorTimeZoneTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        qputenv("TZ", kZone);
        ::tzset();
    }

    void firstOpeningSwitchesTheSessionsLaterExtractionsToUtc() {
        QTemporaryDir drive;
        QVERIFY(WriteLoggerRecording(drive));
        TempSettings settings;
        ScriptedPrompts prompts;
        auto session = std::make_shared<NameStampChoice>();
        const AppContext context = MakeContext(settings, prompts, LoggerAt(drive.path()), session);

        QCOMPARE(ExtractedNames(context, prompts), QStringList{"0000042_001500_20140419_195607.RKM"});

        CkelsitDlg editor(context);
        QVERIFY(session->Zone() == NameStampZone::Local); // not before the window is made ready
        const std::int64_t now = std::time(nullptr);
        editor.Create();
        QCOMPARE(editor.m_clockOffset, std::int64_t(18000));
        QVERIFY(editor.m_startDate >= now + 18000);
        QVERIFY(session->Zone() == NameStampZone::Utc);

        QCOMPARE(ExtractedNames(context, prompts), QStringList{"0000042_001500_20140419_145607.RKM"});

        // The computer's zone itself is left alone: a second editor reads the same offset.
        CkelsitDlg second(context);
        second.Create();
        QCOMPARE(second.m_clockOffset, std::int64_t(18000));

        // Another session (the next run of the program) starts in local time again.
        const AppContext nextSession = MakeContext(settings, prompts, LoggerAt(drive.path()));
        QCOMPARE(ExtractedNames(nextSession, prompts), QStringList{"0000042_001500_20140419_195607.RKM"});
        QVERIFY(prompts.messages.empty());
    }
};

QTEST_MAIN(ScheduleEditorTimeZoneTest)
#include "ScheduleEditorTimeZoneTest.moc"
