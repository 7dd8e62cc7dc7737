/*
 * Writes small or generated recordings to a temporary folder, reads them back through a visitor
 * and checks what was delivered, in which order, and how the read ended. The same files also go
 * through the summary and the converter, so that the reader's stop codes and counts are held to
 * the converter's results. Most tests build a file record by record and compare the visitor's
 * calls with a string of one letter per call; the larger files come from a generator with options.
 */
#include "recording/RecordingReader.h"
#include "DataFileFixtures.h"
#include "TempDir.h"
#include "convert/ConvertDataFile.h"
#include "recording/RecordingSummary.h"
#include "recording/SummarizeEach.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace kelsit;

namespace {

// With the flag cleared, pairing starts at the first data point and takes Off before On, so no
// leading point is skipped. Tests that need a cycle from just two data points use this header.
HeaderRecord OffFirstHeader() {
    HeaderRecord header = SampleHeader();
    header.HeaderFlags &= ~kFlagCycleOnFirst;
    return header;
}

// Everything the visitor was given, in order.
class Recorder final : public RecordingVisitor {
  public:
    void OnHeader(const HeaderRecord& header) override {
        headers.push_back(header);
        // One letter per call lets a test compare the interleaving of all record kinds as one
        // string, which the separate vectors cannot show.
        order += 'H';
    }
    void OnDataPoint(const DataPointRecord&) override { order += 'D'; }
    void OnCycle(const CycleSample& cycle) override {
        cycles.push_back(cycle);
        // A cycle is no record of its own: its C comes straight after the D of the data point that
        // completes it.
        order += 'C';
    }
    void OnWavePoint(const WaveSample& sample) override {
        waves.push_back(sample);
        order += 'W';
    }
    void OnGpsFix(const GpsFix& fix) override {
        fixes.push_back(fix);
        order += 'G';
    }

    std::vector<HeaderRecord> headers;
    std::vector<CycleSample> cycles;
    std::vector<WaveSample> waves;
    std::vector<GpsFix> fixes;
    std::string order;
};

class RecordingReaderTest : public ::testing::Test {
  protected:
    // The path is the same on each call, so a test that loops over cases must finish with one file
    // before writing the next. EXPECT is used because ASSERT cannot return from a function that
    // has a result.
    std::string Write(const DataFileBuilder& builder) {
        const std::string path = m_dir.Prefix() + "DRVX0001.rkm";
        EXPECT_TRUE(builder.WriteFile(path));
        return path;
    }
    // GoogleTest builds a new fixture for each test, so tests do not see each other's files.
    TempDir m_dir;
};

} // namespace

TEST_F(RecordingReaderTest, OnFirstCyclesSkipTheFirstPointAndDropTheLast) {
    DataFileBuilder b;
    // D1 is skipped, D2 (On) and D3 (Off) make the one cycle, and D4 is left without a partner.
    // The waveform point and the GPS fix in between do not disturb the pairing.
    b.Add(SampleHeader()).Add(kD1).Add(kW1).Add(kD2).Add(kG1).Add(kD3).Add(kD4);
    Recorder recorder;
    const RecordingRead read = ReadRecording(Write(b), recorder);
    EXPECT_EQ(read.outcome, ReadOutcome::Complete);
    EXPECT_TRUE(read.Whole());
    EXPECT_EQ(read.fileSize, b.Size());
    EXPECT_EQ(read.bytesRead, b.Size());
    EXPECT_FALSE(read.stop);
    EXPECT_EQ(DescribeRead(read), "");
    // Read as H, D1, W1, D2, G1, D3, the cycle, D4: skipped and unpaired points still reach
    // OnDataPoint.
    EXPECT_EQ(recorder.order, "HDWDGDCD");

    ASSERT_EQ(recorder.cycles.size(), 1u);
    const CycleSample& cycle = recorder.cycles[0];
    // A cycle takes the time of its earlier half, which is On here and Off in an off-first file.
    EXPECT_EQ(cycle.time, kD2.time);
    EXPECT_EQ(cycle.on.time, kD2.time);
    EXPECT_EQ(cycle.off.time, kD3.time);
    EXPECT_DOUBLE_EQ(cycle.onDc, -1.2);
    EXPECT_DOUBLE_EQ(cycle.offDc, -0.85);
    EXPECT_DOUBLE_EQ(cycle.onAc, 0.012);
    EXPECT_DOUBLE_EQ(cycle.offAc, -0.01);

    ASSERT_EQ(recorder.waves.size(), 1u);
    EXPECT_EQ(recorder.waves[0].burst, 1u);
    EXPECT_DOUBLE_EQ(recorder.waves[0].ac, 0.025);
    EXPECT_DOUBLE_EQ(recorder.waves[0].dc, -1.19);
    ASSERT_EQ(recorder.fixes.size(), 1u);
    EXPECT_DOUBLE_EQ(recorder.fixes[0].latitude, 52.3456789);
    EXPECT_DOUBLE_EQ(recorder.fixes[0].longitude, -1.456789);
    EXPECT_DOUBLE_EQ(recorder.fixes[0].altitude, 118);
    EXPECT_EQ(recorder.fixes[0].satsInSolution, 9);
}

TEST_F(RecordingReaderTest, OffFirstCyclesPairInFileOrderWithOnSecond) {
    DataFileBuilder b;
    b.Add(OffFirstHeader()).Add(kD1).Add(kD2).Add(kD3).Add(kD4);
    Recorder recorder;
    ReadRecording(Write(b), recorder);
    // Four points give two full cycles, D1 with D2 and D3 with D4; nothing is skipped or left
    // over.
    ASSERT_EQ(recorder.cycles.size(), 2u);
    EXPECT_EQ(recorder.cycles[0].time, kD1.time);
    EXPECT_EQ(recorder.cycles[0].off.time, kD1.time);
    EXPECT_EQ(recorder.cycles[0].on.time, kD2.time);
    EXPECT_DOUBLE_EQ(recorder.cycles[1].offDc, -0.85);
    EXPECT_DOUBLE_EQ(recorder.cycles[1].onDc, -1.21);
}

TEST_F(RecordingReaderTest, BurstsAreRunsOfWaveformPoints) {
    DataFileBuilder b;
    // Both a data point and a GPS fix end a burst, so the runs are 2, 1 and 3 points long. Bursts
    // are numbered from 1, the points within them from 0.
    b.Add(OffFirstHeader()).Add(kW1).Add(kW1).Add(kD1).Add(kW1).Add(kG1).Add(kW1).Add(kW1).Add(kW1);
    Recorder recorder;
    ReadRecording(Write(b), recorder);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> places;
    for (const WaveSample& sample : recorder.waves)
        places.emplace_back(sample.burst, sample.index);
    EXPECT_EQ(places, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{
                          {1, 0}, {1, 1}, {2, 0}, {3, 0}, {3, 1}, {3, 2}}));
}

// Runs of data and waveform points are taken straight from the read buffer;
// points that straddle its refills, bursts split by a refill and a point cut
// short at the end come out as record by record.
TEST_F(RecordingReaderTest, RunsOfPointsAcrossReadBuffersKeepOrderBurstsAndDamage) {
    DataFileBuilder b;
    b.Add(OffFirstHeader());
    std::string order = "H";
    std::vector<std::pair<std::uint64_t, std::uint64_t>> places;
    std::vector<std::uint64_t> dataTimes;
    std::uint64_t burst = 0, time = 451234567890;
    // Each pass adds i % 7 waveform points, 1 to 5 data points and sometimes a GPS fix. The cycle
    // lengths 7, 5 and 13 share no factor, so the mix repeats only after 455 passes and record
    // boundaries keep shifting.
    for (int i = 0; b.Size() < 300 * 1024; ++i) {
        // A pass without waveform points starts no burst, so the number must not move on. Each
        // pass adds at least one data point, which keeps the bursts of neighbouring passes apart.
        if (i % 7 != 0)
            ++burst;
        for (int w = 0; w < i % 7; ++w) {
            b.Add(WavePointRecord{++time, w, -1190});
            places.emplace_back(burst, w);
            order += 'W';
        }
        for (int d = 0; d <= i % 5; ++d) {
            b.Add(DataPointRecord{++time, d, -850 - i % 100});
            dataTimes.push_back(time);
            // The header is off-first, so each second data point completes a cycle, counted over
            // the whole file and not per pass.
            order += dataTimes.size() % 2 == 0 ? "DC" : "D";
        }
        if (i % 13 == 0) {
            b.Add(GpsPointRecord{++time, 523456789, -14567890, 118, 11, 9, 1});
            order += 'G';
        }
    }
    // Taken before the cut point is added: the stop offset is where the damaged record begins, not
    // where the bytes run out.
    const std::uint64_t whole = b.Size();
    // This point is left out of places and order because a record cut short must not reach the
    // visitor.
    b.Add(WavePointRecord{++time, 1, -1190}).DropLast(5);

    Recorder recorder;
    const RecordingRead read = ReadRecording(Write(b), recorder);
    EXPECT_EQ(read.outcome, ReadOutcome::Damaged);
    ASSERT_TRUE(read.stop);
    EXPECT_EQ(read.stop->offset, whole);
    EXPECT_EQ(read.stop->reason, "waveform point cut short");
    EXPECT_EQ(read.bytesRead, whole);
    EXPECT_EQ(recorder.order, order);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> readPlaces;
    for (const WaveSample& sample : recorder.waves)
        readPlaces.emplace_back(sample.burst, sample.index);
    EXPECT_EQ(readPlaces, places);
    // An odd number of data points leaves the last one without a cycle, hence the rounding down.
    ASSERT_EQ(recorder.cycles.size(), dataTimes.size() / 2);
    for (std::size_t i = 0; i < recorder.cycles.size(); ++i) {
        // Cycle i is made of points 2i and 2i+1, so one lost or doubled point would shift every
        // later pair.
        EXPECT_EQ(recorder.cycles[i].off.time, dataTimes[2 * i]);
        EXPECT_EQ(recorder.cycles[i].on.time, dataTimes[2 * i + 1]);
    }
}

TEST_F(RecordingReaderTest, CompanionFieldRuleIsAppliedToTheHeader) {
    HeaderRecord header = SampleHeader();
    // With 113 here the reader hands over this field, the UTC offset and the GPS type as 0,
    // whatever the file holds in them, while the station series keeps its 42.
    header.tvx1FirmwareVersion = 113;
    Recorder recorder;
    ReadRecording(Write(DataFileBuilder().Add(header)), recorder);
    ASSERT_EQ(recorder.headers.size(), 1u);
    EXPECT_EQ(recorder.headers[0].tvx1FirmwareVersion, 0);
    EXPECT_EQ(recorder.headers[0].utcOffset, 0);
    EXPECT_EQ(recorder.headers[0].gpsType, 0);
    EXPECT_EQ(recorder.headers[0].stationSeries, 42u);
}

// Each damaged file stops where the converter stops, with the converter's code,
// after handing over every record before the damage.
TEST_F(RecordingReaderTest, DamageGivesOffsetReasonAndTheConvertersCode) {
    const std::size_t whole = 512 + 17 + 17; // header, D2, D3
    struct Case {
        const char* name;
        // Appends the bad bytes after three good records, so each case is expected to stop at byte
        // 546.
        std::function<void(DataFileBuilder&)> damage;
        std::uint64_t offset;
        ConversionResult code;
        const char* reason;
        const char* order;
    };
    // HDDC in each case: the cycle of D2 and D3 is delivered before the damage is met, and nothing
    // of the bad record follows.
    const Case cases[] = {
        {"cut data point", [](DataFileBuilder& b) { b.Add(kD4).DropLast(3); }, whole, kShortDataPoint,
         "data point cut short", "HDDC"},
        {"cut waveform point", [](DataFileBuilder& b) { b.Add(kW1).DropLast(16); }, whole, kShortWavePoint,
         "waveform point cut short", "HDDC"},
        {"cut GPS fix", [](DataFileBuilder& b) { b.Add(kG1).DropLast(1); }, whole, kShortGpsPoint,
         "GPS fix cut short", "HDDC"},
        {"unknown type", [](DataFileBuilder& b) { b.AddBytes({0xFF}); }, whole, kUnknownRecordType,
         "unknown record type 255", "HDDC"},
        {"second header", [](DataFileBuilder& b) { b.Add(SampleHeader()); }, whole, kSecondHeader,
         "second header record", "HDDC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataFileBuilder b;
        b.Add(OffFirstHeader()).Add(kD2).Add(kD3);
        c.damage(b);
        const std::string path = Write(b);
        Recorder recorder;
        const RecordingRead read = ReadRecording(path, recorder);
        EXPECT_EQ(read.outcome, ReadOutcome::Damaged);
        // The lines below dereference stop, so the test has to end here if it is empty.
        ASSERT_TRUE(read.stop);
        EXPECT_EQ(read.stop->offset, c.offset);
        EXPECT_EQ(read.stop->code, c.code);
        EXPECT_EQ(read.stop->reason, c.reason);
        EXPECT_EQ(read.bytesRead, c.offset);
        EXPECT_EQ(recorder.order, c.order);
        EXPECT_EQ(DescribeRead(read), "damaged at byte " + std::to_string(c.offset) + ": " + c.reason);

        ConsoleCapture quiet;
        // A new folder for each case keeps one conversion's outputs from meeting those of another.
        TempDir dest;
        // The same file goes through the converter, so a change to the stop codes on one side only
        // fails here.
        EXPECT_EQ(ConvertDataFile(path, dest.Prefix(), 1, NameStampZone::Local), c.code);
    }
}

TEST_F(RecordingReaderTest, FilesWithoutAUsableHeader) {
    struct Case {
        const char* name;
        DataFileBuilder bytes;
        ConversionResult code;
        const char* reason;
    };
    // The first two cases share a code and differ only in their reason text.
    const Case cases[] = {
        {"empty", DataFileBuilder(), kNoHeaderFirst, "empty file"},
        {"data point first", DataFileBuilder().Add(kD1), kNoHeaderFirst,
         "does not begin with a header record"},
        {"short header", DataFileBuilder().Add(SampleHeader()).DropLast(100), kCreateCompositeOrShortHeader,
         "header record cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(c.bytes);
        const RecordingSummary summary = SummarizeRecording(path);
        EXPECT_EQ(summary.read.outcome, ReadOutcome::Damaged);
        ASSERT_TRUE(summary.read.stop);
        // The offset stays 0 even for the short header, of which 412 of 512 bytes are there: it
        // names the start of the record that failed.
        EXPECT_EQ(summary.read.stop->offset, 0u);
        EXPECT_EQ(summary.read.stop->code, c.code);
        EXPECT_EQ(summary.read.stop->reason, c.reason);
        // A partly read header is not passed on, so the summary has none rather than one with
        // gaps.
        EXPECT_FALSE(summary.header);
        ConsoleCapture quiet;
        TempDir dest;
        EXPECT_EQ(ConvertDataFile(path, dest.Prefix(), 1, NameStampZone::Local), c.code);
    }
}

TEST_F(RecordingReaderTest, MissingFoldersAndPipesAreNeverRead) {
    Recorder recorder;
    const RecordingRead missing = ReadRecording(m_dir.Prefix() + "none.rkm", recorder);
    EXPECT_EQ(missing.outcome, ReadOutcome::CannotOpen);
    EXPECT_EQ(missing.systemError, ENOENT);
    EXPECT_EQ(DescribeRead(missing), "cannot open: No such file or directory");
    EXPECT_EQ(ReadRecording(m_dir.Path().string(), recorder).outcome, ReadOutcome::NotRegularFile);
    // Opening a pipe with no writer would block for ever.
    const std::string fifo = m_dir.Prefix() + "DRVX0002.rkm";
    // Without the pipe the next check would be of a missing path, so a failure here ends the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(ReadRecording(fifo, recorder).outcome, ReadOutcome::NotRegularFile);
    // One recorder serves all three reads, so this shows that none of them delivered anything.
    EXPECT_EQ(recorder.order, "");
}

TEST_F(RecordingReaderTest, StopFlagEndsALongRead) {
    RecordingOptions options;
    options.targetSize = 3 * 1024 * 1024;
    const std::string path = m_dir.Prefix() + "long.rkm";
    ASSERT_TRUE(WriteRecording(path, options));
    // Set before the read starts, so the result does not hang on thread timing.
    std::atomic<bool> stop{true};
    std::atomic<std::uint64_t> progress{0};
    Recorder recorder;
    const RecordingRead read = ReadRecording(path, recorder, {&stop, &progress});
    EXPECT_EQ(read.outcome, ReadOutcome::Stopped);
    // Not compared with 0, since the reader may take in some data before it looks at the flag; the
    // file of 3 MiB leaves room for it to stop before the end.
    EXPECT_LT(read.bytesRead, read.fileSize);
    EXPECT_EQ(progress.load(), read.bytesRead);
}

// The summary counts what the converter writes: one RKM line per data point,
// one COMPOSITE row per cycle, one WAV line per waveform point, one GPS line per fix.
TEST_F(RecordingReaderTest, SummaryAgreesWithTheConvertersOutputs) {
    for (bool onFirst : {true, false}) {
        SCOPED_TRACE(onFirst ? "on-first" : "off-first");
        RecordingOptions options;
        options.targetSize = 300 * 1024;
        options.cycleOnFirst = onFirst;
        options.wavePrintInterval = 1;
        options.gpsInterval = 30;
        const std::string path = m_dir.Prefix() + "DRVX0003.rkm";
        ASSERT_TRUE(WriteRecording(path, options));
        const RecordingSummary summary = SummarizeRecording(path);
        EXPECT_EQ(summary.read.outcome, ReadOutcome::Complete);
        EXPECT_EQ(summary.path, path);
        ASSERT_TRUE(summary.header);
        EXPECT_EQ(summary.header->stationSeries, 42u);

        TempDir dest;
        std::string copy;
        ASSERT_EQ(ConvertDataFileReportingCopy(path, dest.Prefix(), 1, NameStampZone::Local, copy), 0);
        // Drops the four characters of the copy's extension, which leaves the stem the CSV names
        // are built on.
        const std::string stem = copy.substr(0, copy.size() - 4);
        // Counts line breaks, cast to unsigned to match the summary's counters.
        auto lines = [](const std::string& file) {
            const std::string text = ReadText(file);
            return static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
        };
        // The one line taken off is the column labels, here and in the next two files.
        EXPECT_EQ(summary.dataPoints, lines(stem + "_RKM.CSV") - 1);
        EXPECT_EQ(summary.wavePoints, lines(stem + "_WAV.CSV") - 1);
        EXPECT_EQ(summary.gpsFixes, lines(stem + "_GPS.CSV") - 1);
        // 29 preamble lines (the generated note holds a line break) and the column labels.
        EXPECT_EQ(summary.cycles, lines(stem + "_COMPOSITE.CSV") - 30);
        // Keeps the comparison above from passing on a file with hardly any cycles.
        EXPECT_GT(summary.cycles, 1000u);
        EXPECT_EQ(summary.wavePoints, summary.waveBursts * options.wavePointsPerBurst);
        EXPECT_GT(summary.waveBursts, 1u);
        EXPECT_EQ(summary.read.fileSize, std::filesystem::file_size(path));
        // The first data point lies offOffset after the start in an on-first file and 40 after it
        // in an off-first one. The on-first case shows that the leading point, which belongs to no
        // cycle, still sets the first time.
        EXPECT_EQ(*summary.firstTime,
                  options.startTime + (onFirst ? options.offOffset : 0u) + (onFirst ? 0u : 40u));
        EXPECT_GT(summary.Duration(), 0u);
        EXPECT_EQ(summary.Duration(), *summary.lastTime - *summary.firstTime);
    }
}

TEST_F(RecordingReaderTest, SummaryOfADamagedFileCountsWhatCameBefore) {
    DataFileBuilder b;
    // D1 and D2 make the one cycle. D3 has no partner but still counts as a data point and sets
    // the last time; the final byte 7 is where the read stops.
    b.Add(OffFirstHeader()).Add(kD1).Add(kW1).Add(kD2).Add(kG1).Add(kD3).AddBytes({7});
    const RecordingSummary summary = SummarizeRecording(Write(b));
    EXPECT_EQ(summary.read.outcome, ReadOutcome::Damaged);
    EXPECT_EQ(summary.read.stop->offset, b.Size() - 1);
    EXPECT_EQ(summary.dataPoints, 3u);
    EXPECT_EQ(summary.cycles, 1u);
    EXPECT_EQ(summary.waveBursts, 1u);
    EXPECT_EQ(summary.gpsFixes, 1u);
    EXPECT_EQ(*summary.firstTime, kD1.time);
    EXPECT_EQ(*summary.lastTime, kD3.time);
    EXPECT_EQ(summary.Duration(), kD3.time - kD1.time);
}

TEST_F(RecordingReaderTest, SummariesOfManyFilesComeInTheFilesOrder) {
    std::vector<std::string> files;
    for (int i = 0; i < 12; ++i) {
        RecordingOptions options;
        options.seed = static_cast<std::uint64_t>(i + 1);
        options.targetSize = static_cast<std::uint64_t>((12 - i) * 20000); // the first files take longest
        files.push_back(m_dir.Prefix() + "DRVX" + std::to_string(1000 + i) + ".rkm");
        ASSERT_TRUE(WriteRecording(files.back(), options));
    }
    // A file that cannot be opened still gets its summary, with its path and no cycles, in its
    // place at the end.
    files.push_back(m_dir.Prefix() + "missing.rkm");
    // With three threads the small later files can be done before the 240000-byte first one, so
    // their summaries have to wait for their turn.
    for (unsigned threads : {1u, 3u}) {
        std::vector<std::string> order;
        std::vector<std::uint64_t> cycles;
        // The callback appends to plain vectors without a lock, so SummarizeEach must not run it
        // on two threads at once.
        SummarizeEach(files, threads, [&](const RecordingSummary& summary) {
            order.push_back(summary.path);
            cycles.push_back(summary.cycles);
        });
        EXPECT_EQ(order, files);
        EXPECT_EQ(cycles.front(), SummarizeRecording(files.front()).cycles);
        EXPECT_EQ(cycles.back(), 0u);
    }
}
