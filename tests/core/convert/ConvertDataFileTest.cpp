#include "convert/ConvertDataFile.h"
#include "ChildProcess.h"
#include "ConversionTest.h"
#include "CorePinning.h"
#include "DataFileFixtures.h"
#include "ExpectedCsvText.h"
#include "SizeLimitedConversion.h"
#include "TempDir.h"
#include "convert/StemClaim.h"
#include "io/DestinationLock.h"
#include "io/OutputFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace kelsit;
namespace fs = std::filesystem;

namespace {

// SampleHeader's start, 14:56:07 UTC, is 20:26:07 at +05:30, the fixture's
// zone; names are in its local time unless a test asks for UTC.
constexpr NameStampZone kLocal = NameStampZone::Local;
const std::string kStem = "0000042_001500_20140419_202607";
const std::string kCopy = kStem + ".RKM";
const std::string kHdr = kStem + "_HDR.CSV";
const std::string kRkm = kStem + "_RKM.CSV";
const std::string kWav = kStem + "_WAV.CSV";
const std::string kGps = kStem + "_GPS.CSV";
const std::string kComposite = kStem + "_COMPOSITE.CSV";

const std::string kD1Line = "2,451234566000,-0.010,-0.850,41748.62229167\r\n";
const std::string kD2Line = "2,451234567890,0.012,-1.200,41748.62231354\r\n";
const std::string kD3Line = "2,451234570890,-0.010,-0.850,41748.62234826\r\n";
const std::string kD4Line = "2,451234571890,0.007,-1.210,41748.62235984\r\n";
const std::string kW1Line = "1,451234566500,0.025,-1.190,41748.62229745\r\n";
const std::string kG1Line = "3,451234568000,52.3456789,-1.4567890,118,11,9,1,41748.62231481\r\n";
// D1 is the on-first file's skipped point; (D2 on, D3 off) pair; D4 is held and dropped.
const std::string kD2D3Row =
    "-1200,-850,190414,145606,145609,12,-10,451234567890,451234570890,41748.62231354,41748.62234826\r\n";

const std::string kHdrText = std::string(kHdrLabels6V) + kSampleHdrValues;
const std::string kCompositeHead = std::string(kSamplePreamble) + kOnFirstColumns;

class ConvertDataFileTest : public ConversionTest {
  protected:
    void WriteSource(const DataFileBuilder& builder) { ASSERT_TRUE(builder.WriteFile(m_source)); }

    std::string Dest(const std::string& name) const { return m_dest.Prefix() + name; }
};

} // namespace

// The copy's byte count, for progress within a large file, ends at the
// source's size, whatever count a previous file left.
TEST_F(ConvertDataFileTest, CountsTheBytesOfTheSourceCopied) {
    RecordingOptions options;
    options.targetSize = 700 * 1024; // several pieces of the copy
    ASSERT_TRUE(WriteRecording(m_source, options));
    ConsoleCapture console;
    std::atomic<std::uint64_t> copied{123456789};
    ASSERT_EQ(ConvertDataFileCountingBytes(m_source, m_dest.Prefix(), 0, kLocal, &copied), 0);
    EXPECT_EQ(copied.load(), fs::file_size(m_source));
}

// On one core, one pass over the records writes every file; with a core to
// spare, two passes write two files each. The bytes are the same.
TEST_F(ConvertDataFileTest, ConvertsAWholeFileExactly) {
    WriteSource(SmallRecording());
    OnOneCoreAndOnTwo([&] {
        TempDir dest;
        ConsoleCapture console;
        std::string stored;
        ASSERT_EQ(ConvertDataFileReportingCopy(m_source, dest.Prefix(), 1, kLocal, stored), 0);
        EXPECT_EQ(stored, dest.Prefix() + kCopy);
        EXPECT_TRUE(console.Lines().empty());
        EXPECT_EQ(ListFolder(dest.Path()),
                  (std::vector<std::string>{kCopy, kComposite, kGps, kHdr, kRkm, kWav}));
        EXPECT_EQ(ReadBytes(dest.Path() / kCopy), SmallRecording().Bytes());
        EXPECT_EQ(ReadBytes(m_source), SmallRecording().Bytes()); // the source is only read
        EXPECT_EQ(ReadText(dest.Path() / kHdr), kHdrText);
        EXPECT_EQ(ReadText(dest.Path() / kRkm), kPointLabels + kD1Line + kD2Line + kD3Line + kD4Line);
        EXPECT_EQ(ReadText(dest.Path() / kWav), kPointLabels + kW1Line);
        EXPECT_EQ(ReadText(dest.Path() / kGps), kGpsLabels + kG1Line);
        EXPECT_EQ(ReadText(dest.Path() / kComposite), kCompositeHead + kD2D3Row);
    });
}

// The zone is the caller's: on a computer at +05:30 the same recording is named
// 20:26:07 in local time and 14:56:07 in UTC, every output alike.
TEST_F(ConvertDataFileTest, NamesFollowTheZoneAskedFor) {
    WriteSource(SmallRecording());
    TempDir utc;
    std::string stored;
    ASSERT_EQ(ConvertDataFileReportingCopy(m_source, utc.Prefix(), 1, NameStampZone::Utc, stored), 0);
    EXPECT_EQ(stored, utc.Prefix() + "0000042_001500_20140419_145607.RKM");
    const std::string utcStem = "0000042_001500_20140419_145607";
    EXPECT_EQ(ListFolder(utc.Path()),
              (std::vector<std::string>{utcStem + ".RKM", utcStem + "_COMPOSITE.CSV", utcStem + "_GPS.CSV",
                                        utcStem + "_HDR.CSV", utcStem + "_RKM.CSV", utcStem + "_WAV.CSV"}));
    ASSERT_EQ(ConvertDataFile(m_source, m_dest.Prefix(), 0, kLocal), 0);
    EXPECT_EQ(ListFolder(m_dest.Path()), std::vector<std::string>{"0000042_001500_20140419_202607.RKM"});
}

// Times anywhere in the 64 bits, in any order, print as printf prints them:
// small ones after the largest, around 10^19, back across powers of ten. An
// off-first recording, so that its COMPOSITE rows start with 2^64 - 1 and 0
// too. Its start, 2^64 - 1 ms, has no 32-bit Unix time: the name stamp is zeros.
TEST_F(ConvertDataFileTest, TimesOfEveryWidthInAnyOrder) {
    HeaderRecord h = SampleHeader();
    h.fileStartDate = UINT64_MAX;
    h.HeaderFlags = kFlagDigitalFilter;
    const std::vector<DataPointRecord> points = {
        {UINT64_MAX, -10, -850},
        {0, 12, -1200},
        {42591, -11, -851},
        {86400000, 13, -1201},
        {10000000000000000000ull, -12, -852},
        {9999999999999999999ull, 14, -1202},
        {UINT64_MAX - 1, -13, -853},
        {90448383, 15, -1203},
        {1000000000, -14, -854},
        {999999999, 16, -1204},
        {100000000, -15, -855},
        {99999999, 17, -1205},
    };
    const std::vector<WavePointRecord> waves = {{UINT64_MAX, 25, -1190},
                                                {42591, 26, -1191},
                                                {10000000000000000000ull, 27, -1192},
                                                {86400000, 28, -1193}};
    const std::vector<GpsPointRecord> fixes = {{UINT64_MAX, 523456789, -14567890, 118, 11, 9, 1},
                                               {86400000, 523456790, -14567891, 119, 12, 8, 1},
                                               {42591, 523456791, -14567892, 120, 10, 7, 0}};
    DataFileBuilder b;
    b.Add(h);
    for (std::size_t i = 0; i < points.size(); ++i) {
        b.Add(points[i]);
        if (i < waves.size())
            b.Add(waves[i]);
        if (i < fixes.size())
            b.Add(fixes[i]);
    }
    WriteSource(b);

    const std::string stem = "0000042_001500_00000000_000000";
    const std::string rkm = std::string(kPointLabels) +
                            "2,18446744073709551615,-0.010,-0.850,213504018860.60128784\r\n"
                            "2,0,0.012,-1.200,36526.00000000\r\n"
                            "2,42591,-0.011,-0.851,36526.00049295\r\n"
                            "2,86400000,0.013,-1.201,36527.00000000\r\n"
                            "2,10000000000000000000,-0.012,-0.852,115740777266.74073792\r\n"
                            "2,9999999999999999999,0.014,-1.202,115740777266.74073792\r\n"
                            "2,18446744073709551614,-0.013,-0.853,213504018860.60128784\r\n"
                            "2,90448383,0.015,-1.203,36527.04685628\r\n"
                            "2,1000000000,-0.014,-0.854,36537.57407407\r\n"
                            "2,999999999,0.016,-1.204,36537.57407406\r\n"
                            "2,100000000,-0.015,-0.855,36527.15740741\r\n"
                            "2,99999999,0.017,-1.205,36527.15740740\r\n";
    const std::string wav = std::string(kPointLabels) +
                            "1,18446744073709551615,0.025,-1.190,213504018860.60128784\r\n"
                            "1,42591,0.026,-1.191,36526.00049295\r\n"
                            "1,10000000000000000000,0.027,-1.192,115740777266.74073792\r\n"
                            "1,86400000,0.028,-1.193,36527.00000000\r\n";
    const std::string gps =
        std::string(kGpsLabels) +
        "3,18446744073709551615,52.3456789,-1.4567890,118,11,9,1,213504018860.60128784\r\n"
        "3,86400000,52.3456790,-1.4567891,119,12,8,1,36527.00000000\r\n"
        "3,42591,52.3456791,-1.4567892,120,10,7,0,36526.00049295\r\n";
    // Off, then on: the off point's start is 1500 ms before it, the on point's 1200 ms.
    const std::string rows =
        std::string(kOffFirstColumns) +
        "-850,-1200,000000,000000,000000,-10,12,18446744073709551615,0,"
        "213504018860.60128784,36526.00000000\r\n"
        "-851,-1201,010100,000041,235958,-11,13,42591,86400000,36526.00049295,36527.00000000\r\n"
        "-852,-1202,000000,000000,000000,-12,14,10000000000000000000,9999999999999999999,"
        "115740777266.74073792,115740777266.74073792\r\n"
        "-853,-1203,000000,000000,010727,-13,15,18446744073709551614,90448383,"
        "213504018860.60128784,36527.04685628\r\n"
        "-854,-1204,120100,134638,134638,-14,16,1000000000,999999999,36537.57407407,"
        "36537.57407406\r\n"
        "-855,-1205,020100,034638,034638,-15,17,100000000,99999999,36527.15740741,"
        "36527.15740740\r\n";
    OnOneCoreAndOnTwo([&] {
        TempDir dest;
        ASSERT_EQ(ConvertDataFile(m_source, dest.Prefix(), 1, kLocal), 0);
        EXPECT_EQ(ReadText(dest.Path() / (stem + "_RKM.CSV")), rkm);
        EXPECT_EQ(ReadText(dest.Path() / (stem + "_WAV.CSV")), wav);
        EXPECT_EQ(ReadText(dest.Path() / (stem + "_GPS.CSV")), gps);
        const std::string composite = ReadText(dest.Path() / (stem + "_COMPOSITE.CSV"));
        EXPECT_NE(composite.find("File Start Date(ms),18446744073709551615\r\n"), std::string::npos);
        EXPECT_EQ(composite.substr(std::min(composite.find(kOffFirstColumns), composite.size())), rows);
        EXPECT_NE(ReadText(dest.Path() / (stem + "_HDR.CSV")).find(",18446744073709551615,200,1000,"),
                  std::string::npos);
    });
}

TEST_F(ConvertDataFileTest, CompositeOnlyFromFirmware111AndCompanionRuleInHdr) {
    struct Case {
        std::uint16_t firmware;
        bool composite;
    };
    for (const Case c : {Case{0, false}, Case{110, false}, Case{111, true}, Case{300, true}}) {
        SCOPED_TRACE(c.firmware);
        TempDir dest;
        HeaderRecord h = SampleHeader();
        h.firmwareVersion = c.firmware;
        h.tvx1FirmwareVersion = 10000; // out of range: companion fields print as 0
        WriteSource(DataFileBuilder().Add(h).Add(kD1).Add(kD2).Add(kD3));
        ASSERT_EQ(ConvertDataFile(m_source, dest.Prefix(), 1, kLocal), 0);
        EXPECT_EQ(fs::exists(dest.Path() / kComposite), c.composite);
        EXPECT_EQ(ListFolder(dest.Path()).size(), c.composite ? 6u : 5u);
        const std::string hdr = ReadText(dest.Path() / kHdr);
        EXPECT_NE(hdr.find(",4000000000,1,0,0,1,0,0,0,"), std::string::npos) << hdr;
    }
}

TEST_F(ConvertDataFileTest, ExtractOnlyStoresTheCopyAlone) {
    for (bool garbage : {false, true}) {
        SCOPED_TRACE(garbage ? "garbage after the header" : "well-formed");
        TempDir dest;
        DataFileBuilder b = SmallRecording();
        if (garbage)
            b.AddBytes({0xFF, 0x07, 0x02, 0x01});
        WriteSource(b);
        ConsoleCapture console;
        ASSERT_EQ(ConvertDataFile(m_source, dest.Prefix(), 0, kLocal), 0);
        EXPECT_EQ(ListFolder(dest.Path()), std::vector<std::string>{kCopy});
        EXPECT_EQ(ReadBytes(dest.Path() / kCopy), b.Bytes());
        EXPECT_TRUE(console.Lines().empty());
    }
}

// Every result code: the console lines and exactly what stays in the destination.
TEST_F(ConvertDataFileTest, ResultCodesAndWhatTheyLeave) {
    const std::string unknown7 = "Unknown record type encountered: 7\r\n";
    const std::string datapoint = "Error reading datapoint.\r\n";
    auto blockWith = [](const std::string& name) {
        return [name](const TempDir& dest) { fs::create_directory(dest.Path() / name); };
    };
    struct Case {
        const char* name;
        std::function<void(DataFileBuilder&)> build;
        std::function<void(const TempDir&)> prepare;
        ConversionResult code;
        std::vector<std::string> console;
        std::map<std::string, std::string> files; // every entry left, with its text ("" for a folder)
    };
    const auto whole = [](DataFileBuilder& b) { b = SmallRecording(); };
    const auto none = [](const TempDir&) {};
    const std::string tempBin = "temp.bin";
    const Case cases[] = {
        {"HDR cannot be created", whole, blockWith(kHdr), -3, {}, {{kHdr, ""}, {tempBin, "*"}}},
        {"RKM cannot be created",
         whole,
         blockWith(kRkm),
         -4,
         {},
         {{kHdr, kHdrText}, {kRkm, ""}, {tempBin, "*"}}},
        {"WAV cannot be created",
         whole,
         blockWith(kWav),
         -5,
         {},
         {{kHdr, kHdrText}, {kRkm, kPointLabels}, {kWav, ""}, {tempBin, "*"}}},
        {"GPS cannot be created",
         whole,
         blockWith(kGps),
         -6,
         {},
         {{kHdr, kHdrText}, {kRkm, kPointLabels}, {kWav, kPointLabels}, {kGps, ""}, {tempBin, "*"}}},
        {"COMPOSITE cannot be created",
         whole,
         blockWith(kComposite),
         -7,
         {},
         {{kHdr, kHdrText},
          {kRkm, kPointLabels},
          {kWav, kPointLabels},
          {kGps, kGpsLabels},
          {kComposite, ""},
          {tempBin, "*"}}},
        {"short header",
         [](DataFileBuilder& b) { b.Add(SampleHeader()).DropLast(200); },
         none,
         -7,
         {"Error reading header.\r\n"},
         {{tempBin, "*"}}},
        {"wave point cut a few bytes in",
         [&](DataFileBuilder& b) { b.Add(SampleHeader()).Add(kD1).Add(kW1).DropLast(11); },
         none,
         -8,
         {datapoint},
         {{kHdr, kHdrText},
          {kRkm, kPointLabels + kD1Line},
          {kWav, kPointLabels},
          {kGps, kGpsLabels},
          {kComposite, kCompositeHead},
          {tempBin, "*"}}},
        {"data point cut after its type byte",
         [&](DataFileBuilder& b) { b.Add(SampleHeader()).Add(kD1).Add(kW1).AddBytes({2}); },
         none,
         -9,
         {datapoint},
         {{kHdr, kHdrText},
          {kRkm, kPointLabels + kD1Line},
          {kWav, kPointLabels + kW1Line},
          {kGps, kGpsLabels},
          {kComposite, kCompositeHead},
          {tempBin, "*"}}},
        {"GPS point cut in the middle",
         [&](DataFileBuilder& b) {
             b.Add(SampleHeader()).Add(kD1).Add(kW1).Add(kD2).Add(kD3).Add(kG1).DropLast(10);
         },
         none,
         -10,
         {datapoint},
         {{kHdr, kHdrText},
          {kRkm, kPointLabels + kD1Line + kD2Line + kD3Line},
          {kWav, kPointLabels + kW1Line},
          {kGps, kGpsLabels},
          {kComposite, kCompositeHead + kD2D3Row},
          {tempBin, "*"}}},
        {"byte 7 after the last record",
         [&](DataFileBuilder& b) {
             b = SmallRecording();
             b.AddBytes({7});
         },
         none,
         -11,
         {unknown7},
         {{kHdr, kHdrText},
          {kRkm, kPointLabels + kD1Line + kD2Line + kD3Line + kD4Line},
          {kWav, kPointLabels + kW1Line},
          {kGps, kGpsLabels + kG1Line},
          {kComposite, kCompositeHead + kD2D3Row},
          {tempBin, "*"}}},
        {"byte 255 after the header",
         [&](DataFileBuilder& b) { b.Add(SampleHeader()).AddBytes({0xFF}); },
         none,
         -11,
         {"Unknown record type encountered: 255\r\n"},
         {{kHdr, kHdrText},
          {kRkm, kPointLabels},
          {kWav, kPointLabels},
          {kGps, kGpsLabels},
          {kComposite, kCompositeHead},
          {tempBin, "*"}}},
        {"final name taken by a folder",
         whole,
         blockWith(kCopy),
         -12,
         {"Error moving file.\r\n"},
         {{kHdr, kHdrText},
          {kRkm, kPointLabels + kD1Line + kD2Line + kD3Line + kD4Line},
          {kWav, kPointLabels + kW1Line},
          {kGps, kGpsLabels + kG1Line},
          {kComposite, kCompositeHead + kD2D3Row},
          {kCopy, ""},
          {tempBin, "*"}}},
        {"empty file",
         [](DataFileBuilder&) {},
         none,
         -13,
         {"Data file does not begin with a header record.\r\n"},
         {{tempBin, "*"}}},
        {"data point first",
         [&](DataFileBuilder& b) { b.Add(kD1).Add(SampleHeader()); },
         none,
         -13,
         {"Data file does not begin with a header record.\r\n"},
         {{tempBin, "*"}}},
        {"second header",
         [&](DataFileBuilder& b) { b.Add(SampleHeader()).Add(kD1).Add(SampleHeader()).Add(kD2); },
         none,
         -14,
         {"Second header record encountered.\r\n"},
         {{kHdr, kHdrText},
          {kRkm, kPointLabels + kD1Line},
          {kWav, kPointLabels},
          {kGps, kGpsLabels},
          {kComposite, kCompositeHead},
          {tempBin, "*"}}},
    };
    // Damage ends both passes at the same record, as it ends one.
    OnOneCoreAndOnTwo([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            TempDir dest;
            DataFileBuilder b;
            c.build(b);
            WriteSource(b);
            c.prepare(dest);
            ConsoleCapture console;
            EXPECT_EQ(ConvertDataFile(m_source, dest.Prefix(), 1, kLocal), c.code);
            EXPECT_EQ(console.Lines(), c.console);
            std::vector<std::string> expectedNames;
            for (const auto& [name, text] : c.files) {
                expectedNames.push_back(name);
                const fs::path path = dest.Path() / name;
                if (name == tempBin)
                    EXPECT_EQ(ReadBytes(path), b.Bytes()) << name;
                else if (fs::is_directory(path))
                    EXPECT_EQ(text, "") << name;
                else
                    EXPECT_EQ(ReadText(path), text) << name;
            }
            EXPECT_EQ(ListFolder(dest.Path()), expectedNames);
            EXPECT_EQ(ReadBytes(m_source), b.Bytes());
        }
    });
}

// A stop (the program is being ended) cuts the conversion short: cut short,
// the CSV files would end on a whole line and look complete, so none is left
// and the copy is not stored. Between two records the working copy is whole
// and stays, as after a failure; during the copy it goes, as after a failed copy.
TEST_F(ConvertDataFileTest, AStopLeavesNoCsvFileAndNoStoredCopy) {
    struct Case {
        const char* name;
        std::size_t size;
        std::vector<std::string> left;
    } const cases[] = {
        {"between two records", 0, {"temp.bin"}},
        {"between two pieces of the copy", 700 * 1024, {}},
    };
    OnOneCoreAndOnTwo([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            if (c.size == 0) {
                WriteSource(SmallRecording());
            } else {
                RecordingOptions options;
                options.targetSize = c.size;
                ASSERT_TRUE(WriteRecording(m_source, options));
            }
            const std::vector<std::uint8_t> source = ReadBytes(m_source);
            TempDir dest;
            ConsoleCapture console;
            std::stop_source stop;
            stop.request_stop();
            std::string stored = "x";
            EXPECT_EQ(ConvertDataFileReportingCopy(m_source, dest.Prefix(), 1, kLocal, stored,
                                                   kTemporaryCopyName, nullptr, stop.get_token()),
                      kConversionStopped);
            EXPECT_EQ(stored, "");
            EXPECT_EQ(ListFolder(dest.Path()), c.left);
            if (!c.left.empty())
                EXPECT_EQ(ReadBytes(dest.Path() / "temp.bin"), source);
            EXPECT_EQ(ReadBytes(m_source), source);
            EXPECT_TRUE(console.Lines().empty());
        }
    });
}

TEST_F(ConvertDataFileTest, CopyFailuresLeaveNothing) {
    WriteSource(SmallRecording());
    ConsoleCapture console;
    EXPECT_EQ(ConvertDataFile(m_source, m_dest.Prefix() + "missing/", 1, kLocal), -1);
    EXPECT_EQ(ConvertDataFile(m_sourceDir.Prefix() + "gone.rkm", m_dest.Prefix(), 1, kLocal), -1);
    // A source that is the temporary copy's own name must not be emptied by the copy.
    ASSERT_TRUE(SmallRecording().WriteFile(m_sourceDir.Prefix() + "temp.bin"));
    EXPECT_EQ(ConvertDataFile(m_sourceDir.Prefix() + "temp.bin", m_sourceDir.Prefix(), 1, kLocal), -1);
    EXPECT_EQ(ReadBytes(m_sourceDir.Path() / "temp.bin"), SmallRecording().Bytes());
    // Each failure names the file at fault and the system's reason.
    const std::string copyFailed = "Couldn't copy source file to local.\r\n";
    EXPECT_EQ(console.Lines(), (std::vector<std::string>{
                                   copyFailed,
                                   m_dest.Prefix() + "missing/: No such file or directory\r\n",
                                   copyFailed,
                                   m_sourceDir.Prefix() + "gone.rkm: No such file or directory\r\n",
                                   copyFailed,
                                   m_sourceDir.Prefix() + "temp.bin: is the source file itself\r\n",
                               }));
    EXPECT_TRUE(ListFolder(m_dest.Path()).empty());
}

// The copy is written but cannot be opened again for reading. Root reads any
// file, so the conversion runs as an ordinary user in a child process.
TEST_F(ConvertDataFileTest, CopyThatCannotBeOpenedGivesMinus2) {
    WriteSource(SmallRecording());
    const std::string temp = Dest("temp.bin");
    const uid_t nobody = 65534;
    const bool root = ::geteuid() == 0;
    fs::permissions(m_dest.Path(), fs::perms::all);
    fs::permissions(m_sourceDir.Path(), fs::perms::all);
    const ChildEnd end = RunInChild([&] {
        if (root && (::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            return 100;
        ::umask(0444); // the copy is made writable, not readable
        return -ConvertDataFile(m_source, m_dest.Prefix(), 1, kLocal);
    });
    ASSERT_TRUE(end.exitStatus);
    EXPECT_EQ(-*end.exitStatus, -2);
    EXPECT_EQ(ListFolder(m_dest.Path()), std::vector<std::string>{"temp.bin"});
    fs::permissions(temp, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadBytes(temp), SmallRecording().Bytes());
}

TEST_F(ConvertDataFileTest, RetriesStartAfreshAndGiveTheSameResult) {
    DataFileBuilder b = SmallRecording();
    b.AddBytes({2, 1, 2, 3});
    WriteSource(b);
    for (int call = 0; call < 3; ++call) {
        ConsoleCapture console;
        EXPECT_EQ(ConvertDataFile(m_source, m_dest.Prefix(), 1, kLocal), -9);
        EXPECT_EQ(ListFolder(m_dest.Path()),
                  (std::vector<std::string>{kComposite, kGps, kHdr, kRkm, kWav, "temp.bin"}));
        EXPECT_EQ(ReadText(Dest(kRkm)), kPointLabels + kD1Line + kD2Line + kD3Line + kD4Line);
    }
    // Once the file is whole again the leftovers are replaced and the copy stored.
    WriteSource(SmallRecording());
    EXPECT_EQ(ConvertDataFile(m_source, m_dest.Prefix(), 1, kLocal), 0);
    EXPECT_EQ(ListFolder(m_dest.Path()),
              (std::vector<std::string>{kCopy, kComposite, kGps, kHdr, kRkm, kWav}));
}

// A full disk must never give 0: writes that fail part-way, in the copy or in
// any output, at any size.
TEST_F(ConvertDataFileTest, FullDiskNeverGivesSuccess) {
    RecordingOptions options;
    options.targetSize = 20000;
    options.wavePrintInterval = 1;
    options.gpsInterval = 5;
    const std::vector<std::uint8_t> recording = MakeRecording(options);
    WriteBytes(m_source, recording);
    ASSERT_EQ(ConvertDataFile(m_source, m_dest.Prefix(), 1, kLocal), 0);
    std::uintmax_t largest = 0;
    for (const auto& entry : fs::directory_iterator(m_dest.Path()))
        largest = std::max(largest, entry.file_size());
    const std::uintmax_t dataSize = recording.size();
    ASSERT_GT(largest, dataSize + 1000);

    std::vector<std::uintmax_t> limits = {0,        1,           600,     dataSize - 1,
                                          dataSize, largest - 1, largest, largest + 1};
    for (int step = 1; step < 8; ++step)
        limits.push_back(dataSize + (largest - dataSize) * step / 8);
    // A failed write in either of two passes fails the whole.
    for (std::uintmax_t limit : limits) {
        SCOPED_TRACE(std::to_string(limit) + " bytes");
        OnOneCoreAndOnTwo([&] {
            TempDir dest;
            const int code = ConvertWithSizeLimit(m_source, dest.Prefix(), limit).code;
            const int expected = limit < dataSize ? -1 : limit < largest ? -15 : 0;
            EXPECT_EQ(code, expected);
            const std::vector<std::string> names = ListFolder(dest.Path());
            if (expected == -1) {
                EXPECT_TRUE(names.empty()); // the partial copy is removed
            }
            if (expected == -15) {
                EXPECT_TRUE(fs::exists(dest.Path() / "temp.bin"));
                EXPECT_FALSE(fs::exists(dest.Path() / "0000042_001500_20140419_202607.RKM"));
            }
        });
    }
}

// A write that fails partway comes before the damage at the end of the
// records, so it is what the conversion reports, with one pass or two. Without
// a COMPOSITE file only the RKM file outgrows the disk: the pass that writes
// it fails while the other reaches the damage.
TEST_F(ConvertDataFileTest, AWriteThatFailsBeforeTheDamageIsTheFailure) {
    RecordingOptions options;
    options.firmwareVersion = 110;
    options.targetSize = 1000 * 1000;
    std::vector<std::uint8_t> recording = MakeRecording(options);
    recording.push_back(7);
    WriteBytes(m_source, recording);
    const std::uintmax_t limit = recording.size() + 64 * 1024;
    {
        ConsoleCapture console;
        ASSERT_EQ(ConvertDataFile(m_source, m_dest.Prefix(), 1, kLocal), -11);
        const std::string stem = m_dest.Prefix() + "0000042_001500_20140419_202607";
        ASSERT_GT(fs::file_size(stem + "_RKM.CSV"), limit + OutputFile::kBufferSize); // fails partway
        ASSERT_LT(fs::file_size(stem + "_WAV.CSV"), limit);
        ASSERT_LT(fs::file_size(stem + "_GPS.CSV"), limit);
    }
    OnOneCoreAndOnTwo([&] {
        TempDir dest;
        const LimitedRun run = ConvertWithSizeLimit(m_source, dest.Prefix(), limit);
        EXPECT_EQ(run.code, kOutputWriteFailed);
        EXPECT_EQ(run.console,
                  "Error writing " + dest.Prefix() + "0000042_001500_20140419_202607_RKM.CSV\r\n");
    });
}

// Links under the working copy's and the outputs' names, pointing at a later
// recording on the logger or at any other file, are replaced by regular files:
// nothing is written through them.
TEST_F(ConvertDataFileTest, LinksUnderItsNamesAreReplacedNotWrittenThrough) {
    WriteSource(SmallRecording());
    const std::string later = m_sourceDir.Prefix() + "DRVX0002.rkm";
    ASSERT_TRUE(SmallRecording().WriteFile(later));
    const std::string other = m_sourceDir.Prefix() + "other.txt";
    WriteBytes(other, {'k', 'e', 'e', 'p'});
    for (const std::string& name : {std::string("temp.bin"), kCopy, kHdr, kRkm, kWav, kGps, kComposite}) {
        for (const std::string& target : {later, other}) {
            SCOPED_TRACE(name + " -> " + target);
            TempDir dest;
            fs::create_symlink(target, dest.Path() / name);
            EXPECT_EQ(ConvertDataFile(m_source, dest.Prefix(), 1, kLocal), 0);
            EXPECT_EQ(ListFolder(dest.Path()),
                      (std::vector<std::string>{kCopy, kComposite, kGps, kHdr, kRkm, kWav}));
            for (const std::string& output : ListFolder(dest.Path()))
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dest.Path() / output))) << output;
            EXPECT_EQ(ReadBytes(dest.Path() / kCopy), SmallRecording().Bytes());
            EXPECT_EQ(ReadBytes(later), SmallRecording().Bytes());
            EXPECT_EQ(ReadText(other), "keep");
        }
    }
}

// A FIFO or a link to a device named like a data file is refused at once: it
// would hang the copy, or fill the destination's disk.
TEST_F(ConvertDataFileTest, SourceThatIsNotARegularFileFailsAtOnce) {
    const std::string fifo = m_sourceDir.Prefix() + "DRVX0003.rkm";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    const std::string zero = m_sourceDir.Prefix() + "DRVX0004.rkm";
    fs::create_symlink("/dev/zero", zero);
    for (const std::string& source : {fifo, zero, m_sourceDir.Prefix()}) {
        SCOPED_TRACE(source);
        // A copy that blocks ends at the alarm, one that runs on at 1 MB.
        const ChildEnd end = RunInChild(
            [&] {
                ConsoleCapture console;
                const ConversionResult result = ConvertDataFile(source, m_dest.Prefix(), 1, kLocal);
                const std::vector<std::string> expected = {"Couldn't copy source file to local.\r\n",
                                                           "Not a regular file: " + source + "\r\n"};
                return result == -1 && console.Lines() == expected ? 0 : 1;
            },
            {1 << 20, 10});
        ASSERT_TRUE(end.exitStatus) << "killed by signal " << end.signal;
        EXPECT_EQ(*end.exitStatus, 0);
        EXPECT_TRUE(ListFolder(m_dest.Path()).empty());
    }
}

TEST_F(ConvertDataFileTest, SameRecordingAgainReplacesItsCopy) {
    WriteSource(SmallRecording());
    ASSERT_EQ(ConvertDataFile(m_source, m_dest.Prefix(), 1, kLocal), 0);
    ConsoleCapture console;
    ASSERT_EQ(ConvertDataFile(m_source, m_dest.Prefix(), 1, kLocal), 0);
    EXPECT_TRUE(console.Lines().empty());
    EXPECT_EQ(ListFolder(m_dest.Path()),
              (std::vector<std::string>{kCopy, kComposite, kGps, kHdr, kRkm, kWav}));
}

// Another recording with the same name keeps the first one's copy.
TEST_F(ConvertDataFileTest, DifferentRecordingWithTheSameNameGetsItsOwnStem) {
    WriteSource(SmallRecording());
    ASSERT_EQ(ConvertDataFile(m_source, m_dest.Prefix(), 1, kLocal), 0);

    DataFileBuilder second;
    second.Add(SampleHeader()).Add(kD1).Add(kD2).Add(kD3);
    WriteSource(second);
    ConsoleCapture console;
    std::string stored;
    for (int again = 0; again < 2; ++again) { // the second time, the same bytes replace its own _2 copy
        ASSERT_EQ(ConvertDataFileReportingCopy(m_source, m_dest.Prefix(), 1, kLocal, stored), 0);
        EXPECT_EQ(stored, Dest(kStem + "_2.RKM"));
    }
    const std::string line =
        Dest(kCopy) + " holds a different recording; storing this one as " + Dest(kStem + "_2.RKM") + "\r\n";
    EXPECT_EQ(console.Lines(), (std::vector<std::string>{line, line}));
    EXPECT_EQ(ReadBytes(Dest(kCopy)), SmallRecording().Bytes());
    EXPECT_EQ(ReadBytes(Dest(kStem + "_2.RKM")), second.Bytes());
    EXPECT_EQ(ReadText(Dest(kStem + "_2_RKM.CSV")), kPointLabels + kD1Line + kD2Line + kD3Line);
    EXPECT_EQ(ReadText(Dest(kRkm)), kPointLabels + kD1Line + kD2Line + kD3Line + kD4Line);

    DataFileBuilder third;
    third.Add(SampleHeader()).Add(kD4);
    WriteSource(third);
    ASSERT_EQ(ConvertDataFileReportingCopy(m_source, m_dest.Prefix(), 0, kLocal, stored), 0);
    EXPECT_EQ(stored, Dest(kStem + "_3.RKM"));
    EXPECT_EQ(
        ListFolder(m_dest.Path()),
        (std::vector<std::string>{kCopy, kStem + "_2.RKM", kStem + "_2_COMPOSITE.CSV", kStem + "_2_GPS.CSV",
                                  kStem + "_2_HDR.CSV", kStem + "_2_RKM.CSV", kStem + "_2_WAV.CSV",
                                  kStem + "_3.RKM", kComposite, kGps, kHdr, kRkm, kWav}));
}

// Deep destination folders: paths far beyond 511 characters work whole.
TEST_F(ConvertDataFileTest, LongDestinationPaths) {
    fs::path deep = m_dest.Path();
    for (int level = 0; level < 4; ++level)
        deep /= std::string(200, static_cast<char>('a' + level));
    fs::create_directories(deep);
    WriteSource(SmallRecording());
    const std::string prefix = deep.string() + "/";
    ASSERT_GT(prefix.size(), 800u);
    ASSERT_EQ(ConvertDataFile(m_source, prefix, 1, kLocal), 0);
    EXPECT_EQ(ReadText(prefix + kComposite), kCompositeHead + kD2D3Row);
    EXPECT_EQ(ReadBytes(prefix + kCopy), SmallRecording().Bytes());
}

// A recording from the generator, converted without complaint, with every
// record accounted for in the outputs.
TEST_F(ConvertDataFileTest, GeneratedRecordingConverts) {
    for (bool onFirst : {true, false}) {
        SCOPED_TRACE(onFirst ? "on-first" : "off-first");
        RecordingOptions options;
        options.cycleOnFirst = onFirst;
        options.targetSize = 100000;
        options.wavePrintInterval = 1;
        options.gpsInterval = 10;
        WriteBytes(m_source, MakeRecording(options));
        TempDir dest;
        ConsoleCapture console;
        std::string stored;
        ASSERT_EQ(ConvertDataFileReportingCopy(m_source, dest.Prefix(), 1, kLocal, stored), 0);
        EXPECT_TRUE(console.Lines().empty());
        auto lines = [](const fs::path& path) {
            const std::string text = ReadText(path);
            return std::count(text.begin(), text.end(), '\n');
        };
        const std::string stem = stored.substr(0, stored.size() - 4);
        const auto dataLines = lines(stem + "_RKM.CSV") - 1;
        const auto rows = lines(stem + "_COMPOSITE.CSV") - 30; // preamble (two-line note) and column line
        EXPECT_EQ(rows, (dataLines - (onFirst ? 1 : 0)) / 2);  // every cycle paired
        EXPECT_GT(lines(stem + "_WAV.CSV"), 100);
        EXPECT_GT(lines(stem + "_GPS.CSV"), 10);
    }
}

// Conversions at once into one folder, each with its own temporary copy: two
// different recordings with one name keep both copies, and the same recording
// twice gives one copy whose outputs are whole. The names follow the order the
// files were given, not which thread reads its header first: the second, a
// small file whose conversion starts first, still takes the variant.
TEST_F(ConvertDataFileTest, ConversionsAtOnceNeverShareOutputs) {
    RecordingOptions options;
    options.targetSize = 600000;
    const std::vector<std::uint8_t> first = MakeRecording(options);
    options.seed = 2; // other readings, the same header and so the same names
    options.targetSize = 20000;
    const std::vector<std::uint8_t> second = MakeRecording(options);
    WriteBytes(m_sourceDir.Path() / "first.rkm", first);
    WriteBytes(m_sourceDir.Path() / "second.rkm", second);
    TempDir alone;
    std::string aloneCopy;
    ASSERT_EQ(ConvertDataFileReportingCopy(m_sourceDir.Prefix() + "first.rkm", alone.Prefix(), 1, kLocal,
                                           aloneCopy),
              0);
    const std::string stem = fs::path(aloneCopy).stem().string();

    for (const char* secondName : {"second.rkm", "first.rkm"}) {
        SCOPED_TRACE(secondName);
        TempDir dest;
        // As kelsit-cli convert -j: the destination's lock is held once for both.
        auto lock = std::make_unique<DestinationLock>();
        ASSERT_EQ(lock->Acquire(dest.Prefix()), DestinationLockOutcome::Locked);
        StemOrder order(2);
        std::string copies[2];
        ConversionResult results[2] = {1, 1};
        std::thread other([&] {
            results[1] = ConvertDataFileInLockedDestination(m_sourceDir.Prefix() + secondName, dest.Prefix(),
                                                            1, kLocal, copies[1], "temp-2.bin", order, 1);
        });
        results[0] = ConvertDataFileInLockedDestination(m_sourceDir.Prefix() + "first.rkm", dest.Prefix(), 1,
                                                        kLocal, copies[0], kTemporaryCopyName, order, 0);
        other.join();
        lock.reset(); // its file goes with it
        ASSERT_EQ(results[0], 0);
        ASSERT_EQ(results[1], 0);
        EXPECT_EQ(copies[0], dest.Prefix() + stem + ".RKM");
        EXPECT_EQ(copies[1],
                  dest.Prefix() + stem + (std::string(secondName) == "first.rkm" ? "" : "_2") + ".RKM");
        EXPECT_EQ(ReadBytes(copies[0]), first);
        EXPECT_EQ(ReadBytes(copies[1]), std::string(secondName) == "first.rkm" ? first : second);
        for (const std::string& copy : copies) {
            const std::string copyStem = copy.substr(0, copy.size() - 4);
            if (ReadBytes(copy) == first) {
                EXPECT_EQ(ReadText(copyStem + "_COMPOSITE.CSV"),
                          ReadText(alone.Path() / (stem + "_COMPOSITE.CSV")));
            }
        }
        EXPECT_EQ(ListFolder(dest.Path()).size(), std::string(secondName) == "first.rkm" ? 6u : 12u);
    }
}
