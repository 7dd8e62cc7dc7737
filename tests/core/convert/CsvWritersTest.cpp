/*
 * Checks the text the CSV writers put on disk, byte for byte. The line writers each run against a
 * fresh OutputFile that is closed and read back, while the HDR writer takes a path and makes its
 * own file, so its tests look at the returned outcome too. Expected lines come from literals here
 * and from shared label constants, with several stored integers chosen at their limits. A failing
 * write is produced in a child process under a file size limit.
 */
#include "convert/CsvWriters.h"
#include "ChildProcess.h"
#include "DataFileFixtures.h"
#include "ExpectedCsvText.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

using namespace kelsit;

namespace {

// What one writer call leaves in a fresh file.
std::string Written(const std::function<void(OutputFile&)>& write) {
    TempDir dir;
    const std::string path = dir.Prefix() + "out.csv";
    OutputFile file;
    EXPECT_TRUE(file.Create(path));
    write(file);
    // Closed before it is read back, so that text still in the output buffer reaches the file; a
    // failure to write it shows here.
    EXPECT_TRUE(file.Close());
    return ReadText(path);
}

} // namespace

TEST(CsvWriters, HdrFileIsTwoExactLines) {
    struct Case {
        const char* name;
        std::function<void(HeaderRecord&)> change;
        std::string expected;
    };
    const Case cases[] = {
        {"sample header", [](HeaderRecord&) {}, std::string(kHdrLabels6V) + kSampleHdrValues},
        {"extended low range, zero values",
         [](HeaderRecord& h) {
             // Zeroes the sample first, so that only the fields set below differ from a blank
             // header. Latitude -1 must come out as -0.0000001: the sign stays although the whole
             // degrees are 0.
             h = HeaderRecord{};
             h.HeaderFlags = kFlagExtendedLowRange | kFlagNoGpsMode;
             h.latitude = -1;
             h.stationSeries = 12345678;
         },
         std::string(kHdrLabels12V) + "0,0,0,0.00,0,12345678,0,0,0,0,0,0,0,0,-0.0000001,0.0000000,0,\"\",0,0,"
                                      "1,1,0,0,0,0,36526.00000000\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeaderRecord header = SampleHeader();
        c.change(header);
        TempDir dir;
        const std::string path = dir.Prefix() + "x_HDR.CSV";
        ASSERT_EQ(WriteHdrFile(path, header), HdrFileOutcome::Written);
        EXPECT_EQ(ReadText(path), c.expected);
    }
}

TEST(CsvWriters, HdrFileReportsCreateAndWriteFailures) {
    TempDir dir;
    EXPECT_EQ(WriteHdrFile(dir.Prefix() + "missing/x_HDR.CSV", SampleHeader()), HdrFileOutcome::CannotCreate);
    // A disk that is full from the start.
    const ChildEnd end = RunInChild(
        [&] {
            // A limit of 0 still lets the file be created but lets no byte into it, so the outcome
            // must be WriteFailed and not CannotCreate.
            return WriteHdrFile(dir.Prefix() + "x_HDR.CSV", SampleHeader()) == HdrFileOutcome::WriteFailed
                       ? 0
                       : 1;
        },
        FileSizeLimit(0));
    EXPECT_EQ(end.exitStatus, 0);
}

TEST(CsvWriters, LabelLines) {
    EXPECT_EQ(Written(WriteRkmHeaderLine), kPointLabels);
    EXPECT_EQ(Written(WriteWavHeaderLine), kPointLabels);
    EXPECT_EQ(Written(WriteGpsHeaderLine), kGpsLabels);
}

TEST(CsvWriters, ValueLines) {
    struct Case {
        std::function<void(OutputFile&)> write;
        const char* expected;
    };
    // Times are milliseconds since 2000-01-01, spreadsheet day 36526: 451234567890 / 86400000 =
    // 5222.62231354, which gives 41748.62231354. For 168750 the day fraction is exactly
    // 0.001953125, a tie that goes to the even digit, .00195312. At UINT64_MAX doubles lie 1/32768
    // apart, so the fraction .60129184 prints as .60128784.
    const Case cases[] = {
        {[](OutputFile& f) {
             AppendDataPointLine(f, {0, 0, 0});
         },
         "2,0,0.000,0.000,36526.00000000\r\n"},
        {[](OutputFile& f) {
             AppendDataPointLine(f, {451234567890, -1234, -5});
         },
         "2,451234567890,-1.234,-0.005,41748.62231354\r\n"},
        {[](OutputFile& f) {
             AppendDataPointLine(f, {UINT64_MAX, INT32_MIN, INT32_MAX});
         },
         "2,18446744073709551615,-2147483.648,2147483.647,213504018860.60128784\r\n"},
        {[](OutputFile& f) {
             AppendWavePointLine(f, {86399999, 25, -1190});
         },
         "1,86399999,0.025,-1.190,36526.99999999\r\n"},
        {[](OutputFile& f) {
             AppendWavePointLine(f, {168750, 1000, -1000});
         },
         "1,168750,1.000,-1.000,36526.00195312\r\n"},
        {[](OutputFile& f) {
             AppendGpsPointLine(f, {451234567890, -451234567, -1, 65535, 12, 9, 1});
         },
         "3,451234567890,-45.1234567,-0.0000001,65535,12,9,1,41748.62231354\r\n"},
        {[](OutputFile& f) {
             AppendGpsPointLine(f, {0, INT32_MAX, INT32_MIN, 0, 255, 0, 7});
         },
         "3,0,214.7483647,-214.7483648,0,255,0,7,36526.00000000\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Written(c.write), c.expected);
}

// Lines that straddle the output buffer's end come out whole and in order.
TEST(CsvWriters, ManyLinesThroughTheBuffer) {
    const std::string text = Written([](OutputFile& f) {
        for (std::uint64_t i = 0; i < 5000; ++i)
            AppendDataPointLine(f, {451234567890 + i * 1000, -10, -850});
    });
    const std::string first = "2,451234567890,-0.010,-0.850,41748.62231354\r\n";
    const std::string last = "2,451239566890,-0.010,-0.850,41748.68017234\r\n";
    EXPECT_EQ(text.substr(0, first.size()), first);
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
    // Each line has 45 bytes, because the times keep 12 digits up to the last, 451234567890 + 4999
    // * 1000; a lost or doubled piece changes the total of 225000.
    EXPECT_EQ(text.size(), 5000 * first.size());
}
