/*
 * Checks that DataFileReader turns a file's bytes into records, and that it tells a normal end, a
 * short record and a failed read apart. The calls alternate: ReadTypeByte says which record
 * follows, then the matching Read method takes its body, so a body read at the wrong length would
 * spoil the next type byte. Layouts are tested on hand-written bytes, and long runs on files made
 * with DataFileBuilder. The last test covers two readers on one file and how a replaced file is
 * refused.
 */
#include "recording/DataFileReader.h"
#include "DataFileFixtures.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace kelsit;

namespace {

// A header record laid out byte by byte at the documented offsets, written
// without the encoder so that the decoder is checked against the layout itself.
std::vector<std::uint8_t> HandMadeHeaderRecord() {
    // One type byte and a body of 511. Filling with zeros also sets the type byte to 0, the
    // header's type.
    std::vector<std::uint8_t> record(512, 0);
    // Offsets count from the start of the body, so one is added for the type byte: put(16, ...)
    // fills record[17] to record[24]. Longer numbers go low byte first, so 78 56 34 12 is
    // 0x12345678.
    auto put = [&](std::size_t bodyOffset, std::initializer_list<std::uint8_t> bytes) {
        std::size_t i = 1 + bodyOffset;
        for (std::uint8_t byte : bytes)
            record[i++] = byte;
    };
    put(0, {0x78, 0x56, 0x34, 0x12});                          // signature
    put(4, {0xFF});                                            // file type
    put(5, {0x6F, 0x00});                                      // firmware 111
    put(7, {0x03});                                            // record version
    put(8, {0x4E, 0x61, 0xBC, 0x00});                          // station series 12345678
    put(12, {0xDC, 0x05, 0x00, 0x00});                         // chainage 1500
    put(16, {0xD2, 0x16, 0xAD, 0x0F, 0x69, 0x00, 0x00, 0x00}); // start 451234567890
    put(24, {0xC8, 0x00});                                     // off duration 200
    put(26, {0xE8, 0x03});                                     // cycle duration 1000
    put(28, {0x05, 0x00});                                     // wave print interval 5
    put(30, {0x03});                                           // meter range 3
    put(31, {0xB0, 0x04});                                     // on offset 1200
    put(33, {0xDC, 0x05});                                     // off offset 1500
    put(35, {0xF9, 0xB4, 0x1A, 0xE5});                         // latitude -451234567
    put(39, {0xD2, 0x02, 0x96, 0x49});                         // longitude 1234567890
    put(43, {0xFF, 0xFF});                                     // altitude 65535
    // Fills body offsets 45 to 300 completely, with the serial number directly behind, so a reader
    // that looked for a terminating zero would run on into the next fields.
    for (std::size_t i = 0; i < 256; ++i)
        record[1 + 45 + i] = static_cast<std::uint8_t>('a' + i % 26); // notes without a zero byte
    put(301, {0x00, 0x28, 0x6B, 0xEE});                               // serial number 4000000000
    // The low byte 0D is binary 1101, which leaves bit 1 clear between set ones. The high bits
    // must survive in HeaderFlags too.
    put(305, {0x0D, 0x00, 0x00, 0xF0}); // flags: bits 0, 2, 3 and unused high bits
    put(309, {0x3C, 0x00});             // UTC offset 60
    put(311, {0x07, 0x00});             // unnamed
    put(313, {0x73, 0x00});             // TVX1 firmware 115
    put(315, {0x02});                   // GPS type
    for (std::size_t i = 316; i < 511; ++i)
        record[1 + i] = 0xEE; // not interpreted
    return record;
}

// Uses one fixed name per folder, so a second call with the same dir writes to the same path.
std::string Write(const TempDir& dir, const std::vector<std::uint8_t>& bytes) {
    const std::string path = dir.Prefix() + "data.rkm";
    WriteBytes(path, bytes);
    return path;
}

} // namespace

TEST(DataFileReader, DecodesEveryHeaderFieldAtItsOffset) {
    TempDir dir;
    DataFileReader reader;
    ASSERT_TRUE(reader.Open(Write(dir, HandMadeHeaderRecord())));
    // 99 is no record type, so the 0 checked below must have come from the file.
    std::uint8_t type = 99;
    ASSERT_EQ(reader.ReadTypeByte(type), TypeByteResult::Read);
    ASSERT_EQ(type, 0);
    HeaderRecord h;
    ASSERT_TRUE(reader.ReadHeader(h));
    EXPECT_EQ(h.signature, 0x12345678u);
    EXPECT_EQ(h.fileType, 255);
    EXPECT_EQ(h.firmwareVersion, 111);
    EXPECT_EQ(h.recordVersion, 3);
    EXPECT_EQ(h.stationSeries, 12345678u);
    EXPECT_EQ(h.chainage, 1500u);
    EXPECT_EQ(h.fileStartDate, 451234567890u);
    EXPECT_EQ(h.offDuration, 200);
    EXPECT_EQ(h.cycleDuration, 1000);
    EXPECT_EQ(h.wavePrintInterval, 5);
    EXPECT_EQ(h.meterRange, 3);
    EXPECT_EQ(h.onOffset, 1200);
    EXPECT_EQ(h.offOffset, 1500);
    EXPECT_EQ(h.latitude, -451234567);
    EXPECT_EQ(h.longitude, 1234567890);
    EXPECT_EQ(h.altitude, 65535);
    ASSERT_EQ(h.Notes().size(), 256u); // no zero byte: all 256, and not one more
    EXPECT_EQ(h.Notes().substr(0, 3), "abc");
    // The 256th letter: 255 % 26 is 21, a 'v'.
    EXPECT_EQ(h.Notes().back(), 'a' + 255 % 26);
    EXPECT_EQ(h.serialNumber, 4000000000u);
    EXPECT_EQ(h.HeaderFlags, 0xF000000Du);
    EXPECT_TRUE(h.Flag(kFlagDigitalFilter));
    EXPECT_FALSE(h.Flag(kFlagNoGpsMode));
    EXPECT_TRUE(h.Flag(kFlagExtendedLowRange));
    EXPECT_TRUE(h.Flag(kFlagCycleOnFirst));
    EXPECT_EQ(h.utcOffset, 60);
    EXPECT_EQ(h.companionUnnamed, 7);
    EXPECT_EQ(h.tvx1FirmwareVersion, 115);
    EXPECT_EQ(h.gpsType, 2);
    EXPECT_EQ(reader.ReadTypeByte(type), TypeByteResult::EndOfFile); // a header alone is a whole file
}

TEST(DataFileReader, DecodesPointsAtTheirOffsets) {
    TempDir dir;
    // Three records back to back, of types 2, 1 and 3, taking 17, 17 and 22 bytes with their type
    // bytes. No padding lies between the fields or the records.
    const std::vector<std::uint8_t> bytes = {
        2,    0xD2, 0x16, 0xAD, 0x0F, 0x69, 0x00, 0x00, 0x00, 0xF6, 0xFF, 0xFF, 0xFF, 0xAE,
        0xFC, 0xFF, 0xFF, 1,    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF,
        0xFF, 0x7F, 0x00, 0x00, 0x00, 0x80, 3,    0xD2, 0x16, 0xAD, 0x0F, 0x69, 0x00, 0x00,
        0x00, 0xF9, 0xB4, 0x1A, 0xE5, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 12,   9,    1};
    DataFileReader reader;
    ASSERT_TRUE(reader.Open(Write(dir, bytes)));
    std::uint8_t type = 0;
    ASSERT_EQ(reader.ReadTypeByte(type), TypeByteResult::Read);
    ASSERT_EQ(type, 2);
    DataPointRecord data;
    ASSERT_TRUE(reader.ReadDataPoint(data));
    EXPECT_EQ(data.time, 451234567890u);
    EXPECT_EQ(data.ac, -10);
    EXPECT_EQ(data.dc, -850);

    ASSERT_EQ(reader.ReadTypeByte(type), TypeByteResult::Read);
    ASSERT_EQ(type, 1);
    WavePointRecord wave;
    ASSERT_TRUE(reader.ReadWavePoint(wave));
    EXPECT_EQ(wave.time, 1u);
    // The two extremes of a signed 32-bit number, stored as FF FF FF 7F and 00 00 00 80, catch a
    // wrong byte order or a lost sign.
    EXPECT_EQ(wave.ac, INT32_MAX);
    EXPECT_EQ(wave.dc, INT32_MIN);

    ASSERT_EQ(reader.ReadTypeByte(type), TypeByteResult::Read);
    ASSERT_EQ(type, 3);
    GpsPointRecord gps;
    ASSERT_TRUE(reader.ReadGpsPoint(gps));
    EXPECT_EQ(gps.time, 451234567890u);
    EXPECT_EQ(gps.latitude, -451234567);
    EXPECT_EQ(gps.longitude, 1);
    EXPECT_EQ(gps.altitude, 65535);
    EXPECT_EQ(gps.satsVisible, 12);
    EXPECT_EQ(gps.satsInSolution, 9);
    EXPECT_EQ(gps.solutionValid, 1);
    // Shows that the three bodies took up exactly the file's 56 bytes.
    EXPECT_EQ(reader.ReadTypeByte(type), TypeByteResult::EndOfFile);
}

TEST(DataFileReader, CompanionFieldRuleKeepsOnly114To9999) {
    struct Case {
        std::uint16_t version;
        bool kept;
    };
    // The values sit on both sides of each bound: 113 and 114, 9999 and 10000. Zero and 65535 are
    // the ends of the 16-bit field.
    const Case cases[] = {{0, false},   {113, false},   {114, true},   {115, true},
                          {9999, true}, {10000, false}, {65535, false}};
    for (const Case& c : cases) {
        // A fresh header each time, since the rule changes it in place and fields cleared by one
        // case would carry over to the next.
        HeaderRecord h = SampleHeader();
        h.tvx1FirmwareVersion = c.version;
        ApplyCompanionFieldRule(h);
        SCOPED_TRACE(c.version);
        // The version decides over four fields together: outside 114 to 9999 the UTC offset, the
        // unnamed field, the GPS type and the version itself all become 0.
        EXPECT_EQ(h.tvx1FirmwareVersion, c.kept ? c.version : 0);
        EXPECT_EQ(h.utcOffset, c.kept ? 60 : 0);
        EXPECT_EQ(h.companionUnnamed, c.kept ? 7 : 0);
        EXPECT_EQ(h.gpsType, c.kept ? 2 : 0);
        EXPECT_EQ(h.serialNumber, 4000000000u); // nothing else changes
        EXPECT_EQ(h.HeaderFlags, SampleHeader().HeaderFlags);
    }
}

// Each damaged file: the type byte that is still read, then the failing body.
TEST(DataFileReader, ShortRecordsAndUnknownTypes) {
    struct Case {
        const char* name;
        // The full bodies are 511, 16, 16 and 21 bytes, so 510, 15 and 20 each lack just the last
        // byte, while 0 leaves the type byte alone.
        std::size_t keep; // bytes of the record kept after the type byte
        std::uint8_t type;
    };
    const Case cases[] = {
        {"header cut after its type byte", 0, 0}, {"header one byte short", 510, 0},
        {"wave point cut after type byte", 0, 1}, {"wave point a few bytes in", 5, 1},
        {"data point one byte short", 15, 2},     {"data point cut after type byte", 0, 2},
        {"gps point a few bytes in", 3, 3},       {"gps point one byte short", 20, 3},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes{c.type};
        // The kept bytes are 0x11, which is not a record type; read as a type byte by mistake, one
        // would stand out.
        bytes.resize(1 + c.keep, 0x11);
        DataFileReader reader;
        ASSERT_TRUE(reader.Open(Write(dir, bytes)));
        std::uint8_t type = 99;
        ASSERT_EQ(reader.ReadTypeByte(type), TypeByteResult::Read);
        EXPECT_EQ(type, c.type);
        HeaderRecord header;
        WavePointRecord wave;
        DataPointRecord data;
        GpsPointRecord gps;
        // The type byte selects the Read method, as a caller has to do; the other three records
        // stay untouched.
        const bool read = c.type == 0   ? reader.ReadHeader(header)
                          : c.type == 1 ? reader.ReadWavePoint(wave)
                          : c.type == 2 ? reader.ReadDataPoint(data)
                                        : reader.ReadGpsPoint(gps);
        EXPECT_FALSE(read);
        // A body cut short fails the read but is not an error of the disk, so a caller needs this
        // flag to tell damage to the file from a failing device.
        EXPECT_FALSE(reader.ReadErrorSeen());
        // What was left of the short body is used up and not offered as further type bytes: the
        // wave point with 5 bytes kept ends here and does not yield a type of 0x11.
        EXPECT_EQ(reader.ReadTypeByte(type), TypeByteResult::EndOfFile);
    }

    // An unknown type has no size, so nothing says where the next record would begin.
    for (int unknown : {4, 7, 0xFF})
        EXPECT_FALSE(RecordBodySize(static_cast<std::uint8_t>(unknown)).has_value()) << unknown;
    // Sizes leave out the type byte. Wave and data points are 8+4+4 = 16 bytes, a GPS point
    // 8+4+4+2+1+1+1 = 21.
    EXPECT_EQ(RecordBodySize(0), 511u);
    EXPECT_EQ(RecordBodySize(1), 16u);
    EXPECT_EQ(RecordBodySize(2), 16u);
    EXPECT_EQ(RecordBodySize(3), 21u);
}

TEST(DataFileReader, EmptyFileEndsAtOnceAndReadErrorsAreNotTheEnd) {
    TempDir dir;
    DataFileReader reader;
    ASSERT_TRUE(reader.Open(Write(dir, {})));
    std::uint8_t type = 0;
    // A file of no bytes opens normally and is simply at its end, with no type byte to return.
    EXPECT_EQ(reader.ReadTypeByte(type), TypeByteResult::EndOfFile);

    // A folder opens for reading but every read fails (EISDIR), like a failing disk.
    ASSERT_TRUE(reader.Open(dir.Path().string()));
    // The same reader is opened again on the folder, and the earlier end of file must not carry
    // over: the failure has to come back as ReadError, or a failing disk would look like a
    // complete file.
    EXPECT_EQ(reader.ReadTypeByte(type), TypeByteResult::ReadError);
    EXPECT_TRUE(reader.ReadErrorSeen());

    // A missing file is refused by Open itself, before any read.
    EXPECT_FALSE(reader.Open(dir.Prefix() + "missing.rkm"));
}

// Thousands of records across many buffer refills come back in order, unchanged.
TEST(DataFileReader, ReadsLongFilesAcrossBufferBoundaries) {
    // Mixes records of 17 and 22 bytes behind the 512-byte header, about 355,000 bytes in all, so
    // buffer ends fall at varying places inside records.
    DataFileBuilder builder;
    builder.Add(SampleHeader());
    for (std::uint32_t i = 0; i < 20000; ++i) {
        // The GPS test comes first and wins when both hold: 31 leaves 3 on division by 7 and 1 on
        // division by 5, and becomes a GPS point. The reading loop below must keep the same order.
        if (i % 7 == 3)
            builder.Add(
                GpsPointRecord{i, -static_cast<std::int32_t>(i), static_cast<std::int32_t>(i), 7, 8, 9, 1});
        else if (i % 5 == 1)
            builder.Add(WavePointRecord{i, static_cast<std::int32_t>(i), -static_cast<std::int32_t>(i)});
        else
            builder.Add(DataPointRecord{i, -static_cast<std::int32_t>(i), static_cast<std::int32_t>(i) * 3});
    }
    TempDir dir;
    DataFileReader reader;
    ASSERT_TRUE(reader.Open(Write(dir, builder.Bytes())));
    std::uint8_t type = 0;
    HeaderRecord header;
    ASSERT_EQ(reader.ReadTypeByte(type), TypeByteResult::Read);
    ASSERT_TRUE(reader.ReadHeader(header));
    // These notes are shorter than their field, so they must end at the text's end and not at 256
    // characters.
    EXPECT_EQ(header.Notes(), "Line one, \"quoted\"\nLine two");
    for (std::uint32_t i = 0; i < 20000; ++i) {
        // Assertions that stop the test are used in this loop because one misplaced byte would
        // spoil all the records after it and flood the output.
        ASSERT_EQ(reader.ReadTypeByte(type), TypeByteResult::Read);
        if (i % 7 == 3) {
            GpsPointRecord gps;
            ASSERT_EQ(type, 3);
            ASSERT_TRUE(reader.ReadGpsPoint(gps));
            // The time is the record's index, so a record lost, repeated or out of order shows at
            // once.
            ASSERT_EQ(gps.time, i);
            ASSERT_EQ(gps.latitude, -static_cast<std::int32_t>(i));
            ASSERT_EQ(gps.solutionValid, 1);
        } else if (i % 5 == 1) {
            WavePointRecord wave;
            ASSERT_EQ(type, 1);
            ASSERT_TRUE(reader.ReadWavePoint(wave));
            ASSERT_EQ(wave.time, i);
            ASSERT_EQ(wave.dc, -static_cast<std::int32_t>(i));
        } else {
            DataPointRecord data;
            ASSERT_EQ(type, 2);
            ASSERT_TRUE(reader.ReadDataPoint(data));
            ASSERT_EQ(data.time, i);
            ASSERT_EQ(data.dc, static_cast<std::int32_t>(i) * 3);
        }
    }
    EXPECT_EQ(reader.ReadTypeByte(type), TypeByteResult::EndOfFile);
}

// A second reader of the same copy starts at its beginning with a position of
// its own, and only while the name still holds the file the first has open.
TEST(DataFileReader, SecondReaderOfTheSameFile) {
    TempDir dir;
    // Only type bytes are read in this test, so it does not matter that a record of type 2 would
    // be longer than these three bytes; different values show each reader's position.
    const std::string path = Write(dir, {2, 9, 8});
    DataFileReader first;
    DataFileReader second;
    EXPECT_FALSE(second.OpenSameFile(path, first)); // nothing open to share
    ASSERT_TRUE(first.Open(path));
    std::uint8_t type = 0;
    ASSERT_EQ(first.ReadTypeByte(type), TypeByteResult::Read);
    // The first reader is already one byte in. The second must still get the 2 at the start, and
    // the first must then go on to the 9, so neither moves the other.
    ASSERT_TRUE(second.OpenSameFile(path, first));
    ASSERT_EQ(second.ReadTypeByte(type), TypeByteResult::Read);
    EXPECT_EQ(type, 2);
    ASSERT_EQ(first.ReadTypeByte(type), TypeByteResult::Read);
    EXPECT_EQ(type, 9);

    // Another file renamed over the name: not the bytes the first reads.
    const std::string other = dir.Prefix() + "other.rkm";
    // The content is the same on purpose: only the file's identity can tell the two apart, not its
    // bytes or size.
    WriteBytes(other, {2, 9, 8});
    std::filesystem::rename(other, path);
    EXPECT_FALSE(second.OpenSameFile(path, first));
    // The second reader was open from the earlier call, so a refusal must also let go of the file
    // it held.
    EXPECT_FALSE(second.IsOpen());
}
