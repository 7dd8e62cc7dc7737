/*
 * Checks the helpers that build recordings for other tests: the bytes of single records, and whole
 * generated recordings. Records are compared with a hand-written byte list and by a round trip
 * through the decoder. Generated recordings must repeat for the same seed, be the same in memory
 * as on disk, and read back through DataFileReader with plausible values, times and counts.
 */
#include "recording/DataFileBuilder.h"
#include "DataFileFixtures.h"
#include "TempDir.h"
#include "recording/DataFileReader.h"

#include <gtest/gtest.h>

using namespace kelsit;

TEST(DataFileBuilder, RecordsEncodeToTheirLayout) {
    DataFileBuilder b;
    // Numbers are stored low byte first after a type byte: -850 becomes AE FC FF FF. The data
    // point takes 1+8+4+4 = 17 bytes and the GPS point 1+8+4+4+2+1+1+1 = 22, 39 in all.
    b.Add(DataPointRecord{451234567890, -10, -850}).Add(GpsPointRecord{1, -451234567, 1, 65535, 12, 9, 1});
    const std::vector<std::uint8_t> expected = {2,    0xD2, 0x16, 0xAD, 0x0F, 0x69, 0x00, 0x00, 0x00, 0xF6,
                                                0xFF, 0xFF, 0xFF, 0xAE, 0xFC, 0xFF, 0xFF, 3,    0x01, 0x00,
                                                0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF9, 0xB4, 0x1A, 0xE5,
                                                0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 12,   9,    1};
    EXPECT_EQ(b.Bytes(), expected);

    const auto header = EncodeRecord(SampleHeader());
    // Must stop the test on a wrong size, because the span below takes a fixed length starting
    // after the type byte.
    ASSERT_EQ(header.size(), 512u);
    EXPECT_EQ(header[0], 0);
    const HeaderRecord decoded =
        DecodeHeader(std::span<const std::uint8_t, kHeaderBodySize>(header.data() + 1, kHeaderBodySize));
    // Encoding the decoded header again compares all its bytes at once, so a field lost on either
    // way shows up.
    EXPECT_EQ(EncodeRecord(decoded), header);
    EXPECT_EQ(b.DropLast(3).Size(), expected.size() - 3);
}

TEST(DataFileBuilder, GeneratorIsDeterministicAndStreamsTheSameBytes) {
    RecordingOptions options;
    options.seed = 7;
    options.targetSize = 300000;
    const std::vector<std::uint8_t> first = MakeRecording(options);
    EXPECT_EQ(MakeRecording(options), first);
    EXPECT_GE(first.size(), options.targetSize);
    EXPECT_LT(first.size(), options.targetSize + 5000); // one cycle's records at most beyond

    TempDir dir;
    ASSERT_TRUE(WriteRecording(dir.Prefix() + "a.rkm", options));
    EXPECT_EQ(ReadBytes(dir.Path() / "a.rkm"), first);

    // Without this, a generator that ignored the seed would pass the checks above.
    options.seed = 8;
    EXPECT_NE(MakeRecording(options), first);
}

// The recording reads back as a logger writes it: a header, then cycles of an
// off and an on point in the header's order, waveform bursts and GPS fixes.
TEST(DataFileBuilder, GeneratedRecordingLooksLikeALoggers) {
    for (bool onFirst : {true, false}) {
        SCOPED_TRACE(onFirst ? "on-first" : "off-first");
        RecordingOptions options;
        options.cycleOnFirst = onFirst;
        options.targetSize = 200000;
        options.wavePrintInterval = 1;
        TempDir dir;
        ASSERT_TRUE(WriteRecording(dir.Prefix() + "a.rkm", options));
        DataFileReader reader;
        ASSERT_TRUE(reader.Open(dir.Prefix() + "a.rkm"));
        std::uint8_t type = 0;
        HeaderRecord header;
        ASSERT_EQ(reader.ReadTypeByte(type), TypeByteResult::Read);
        ASSERT_EQ(type, 0);
        ASSERT_TRUE(reader.ReadHeader(header));
        EXPECT_EQ(header.Flag(kFlagCycleOnFirst), onFirst);
        EXPECT_EQ(header.firmwareVersion, 111);
        EXPECT_EQ(header.wavePrintInterval, 1);

        std::size_t data = 0, waves = 0, fixes = 0;
        std::uint64_t lastDataTime = 0;
        while (reader.ReadTypeByte(type) == TypeByteResult::Read) {
            if (type == 2) {
                DataPointRecord point;
                ASSERT_TRUE(reader.ReadDataPoint(point));
                // Points alternate off, on, off, ... from the first; on reads about -1.2 V.
                const bool on = data % 2 == 1;
                // The bands, -915 to -885 and -1215 to -1185, do not overlap, so a swapped pair of
                // points fails.
                EXPECT_NEAR(point.dc, on ? -1200 : -900, 15) << data;
                // Strictly rising among data points only; the times of waves and fixes are not
                // compared.
                EXPECT_GT(point.time, lastDataTime);
                lastDataTime = point.time;
                ++data;
            } else if (type == 1) {
                WavePointRecord point;
                ASSERT_TRUE(reader.ReadWavePoint(point));
                EXPECT_LE(std::abs(point.ac), 30);
                ++waves;
            } else {
                ASSERT_EQ(type, 3);
                GpsPointRecord fix;
                ASSERT_TRUE(reader.ReadGpsPoint(fix));
                EXPECT_EQ(fix.solutionValid, 1);
                ++fixes;
            }
        }
        // The loop ends on a read error as well as at the end of the file; this tells them apart.
        EXPECT_FALSE(reader.ReadErrorSeen());
        EXPECT_GT(data, 6000u);
        // Two points a cycle and sixty cycles a minute: 6600 points make 55 minutes, so about 5600
        // wave points and 56 fixes are expected. The slack of one burst or fix allows for a last
        // minute cut short.
        const std::size_t minutes = data / 2 / 60;
        EXPECT_NEAR(static_cast<double>(waves), static_cast<double>((minutes + 1) * 100), 100.0);
        EXPECT_NEAR(static_cast<double>(fixes), static_cast<double>(minutes + 1), 1.0);
    }
}
