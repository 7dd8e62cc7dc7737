// The schedule editor's first opening switches the process's local time to
// UTC: conversions made afterwards name their files in UTC. A program of its
// own, so that the time before the first opening is known.

#include "CkelsitDlg.h"
#include "ConvertDataFile.h"
#include "DataFileBuilder.h"
#include "GuiTestSupport.h"
#include "LocalTimeSetting.h"
#include "TimeConversions.h"

#include <QtTest>

#include <ctime>

using namespace kelsit;
using namespace kelsit::gui;

namespace {

// Five hours east of UTC, no summer rule.
constexpr const char* kZone = "<+05>-5";

// A small recording that starts 2014-04-19 14:56:07.890 UTC at station 42, chainage 1500.
QString MakeRecordingFile(const QTemporaryDir& folder) {
    RecordingOptions options;
    options.targetSize = 4096;
    options.startTime = 451234567890;
    options.stationSeries = 42;
    options.chainage = 1500;
    const QString path = folder.path() + "/DRVX0001.rkm";
    return WriteRecording(path.toStdString(), options) ? path : QString();
}

// The name of the copy that a conversion stores, in a fresh folder.
QString ConvertedCopyName(const QString& source, const QString& destination) {
    std::string stored;
    const ConversionResult result =
        ConvertDataFileReportingCopy(source.toStdString(), destination.toStdString() + "/", 1, stored);
    if (result != kConversionOk)
        return QString("failed %1").arg(result);
    return QFileInfo(QString::fromStdString(stored)).fileName();
}

} // namespace

class ScheduleEditorTimeZoneTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        qputenv("TZ", kZone);
        ::tzset();
    }

    void firstOpeningSwitchesLaterConversionsToUtc() {
        QTemporaryDir source;
        QTemporaryDir before;
        QTemporaryDir after;
        const QString recording = MakeRecordingFile(source);
        QVERIFY(!recording.isEmpty());
        constexpr std::uint64_t kLoggerTime = 451234567890;

        QVERIFY(!LocalTimeIsUtc());
        QCOMPARE(MakeNameStamp(kLoggerTime).time, std::string("195607"));
        QCOMPARE(ConvertedCopyName(recording, before.path()), QString("0000042_001500_20140419_195607.RKM"));

        TempSettings settings;
        ScriptedPrompts prompts;
        CkelsitDlg editor(MakeContext(settings, prompts, NoDrives()));
        QVERIFY(!LocalTimeIsUtc()); // not before the window is made ready
        const std::int64_t now = std::time(nullptr);
        editor.Create();
        QCOMPARE(editor.m_clockOffset, std::int64_t(18000));
        QVERIFY(editor.m_startDate >= now + 18000);
        QVERIFY(LocalTimeIsUtc());

        QCOMPARE(MakeNameStamp(kLoggerTime).date, std::string("20140419"));
        QCOMPARE(MakeNameStamp(kLoggerTime).time, std::string("145607"));
        QCOMPARE(ConvertedCopyName(recording, after.path()), QString("0000042_001500_20140419_145607.RKM"));
        QVERIFY(QFileInfo::exists(after.path() + "/0000042_001500_20140419_145607_HDR.CSV"));

        // The computer's zone itself is left alone: a second editor reads the same offset.
        CkelsitDlg second(MakeContext(settings, prompts, NoDrives()));
        second.Create();
        QCOMPARE(second.m_clockOffset, std::int64_t(18000));
    }
};

QTEST_MAIN(ScheduleEditorTimeZoneTest)
#include "ScheduleEditorTimeZoneTest.moc"
