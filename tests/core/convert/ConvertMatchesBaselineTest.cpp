// The converter against the plain-printf converter on generated recordings big
// enough that, with a core to spare, two passes over the copy write their
// files at once for a while: every byte of every file left must be the same,
// whole or damaged, and a failing output must stop both passes with one code.

#include "ChildProcess.h"
#include "ConversionTest.h"
#include "DataFileFixtures.h"
#include "PrintfBaselineConverter.h"
#include "SizeLimitedConversion.h"
#include "TempDir.h"
#include "convert/ConvertDataFile.h"
#include "recording/DataFileReader.h"

#include <gtest/gtest.h>

#include <optional>
#include <sys/resource.h>
#include <unistd.h>

using namespace kelsit;
namespace fs = std::filesystem;

namespace {

// About 60000 data points: many full buffers in each file of each pass.
std::vector<std::uint8_t> LargeRecording(bool onFirst) {
    RecordingOptions options;
    options.cycleOnFirst = onFirst;
    options.targetSize = 1200 * 1000;
    options.wavePrintInterval = 1;
    options.gpsInterval = 10;
    return MakeRecording(options);
}

// Start offsets of every record of the given type.
std::vector<std::size_t> RecordStarts(const std::vector<std::uint8_t>& bytes, std::uint8_t wanted) {
    std::vector<std::size_t> starts;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::optional<std::size_t> body = RecordBodySize(bytes[at]);
        if (!body)
            break;
        if (bytes[at] == wanted)
            starts.push_back(at);
        at += 1 + *body;
    }
    return starts;
}

// The file names and bytes of a folder.
std::map<std::string, std::vector<std::uint8_t>> FolderContents(const fs::path& folder) {
    std::map<std::string, std::vector<std::uint8_t>> contents;
    for (const std::string& name : ListFolder(folder))
        contents[name] = ReadBytes(folder / name);
    return contents;
}

class ConvertMatchesBaselineTest : public ConversionTest {
  protected:
    // Converts with both converters into fresh folders; both must give `code`
    // and leave the same files with the same bytes.
    void ExpectSameAsBaseline(const std::vector<std::uint8_t>& recording, ConversionResult code) {
        WriteBytes(m_source, recording);
        TempDir ours;
        TempDir baseline;
        ConsoleCapture console;
        EXPECT_EQ(ConvertDataFile(m_source, ours.Prefix(), 1, NameStampZone::Local), code);
        EXPECT_EQ(PrintfBaselineConvert(m_source, baseline.Prefix()), code);
        const auto ourFiles = FolderContents(ours.Path());
        const auto baselineFiles = FolderContents(baseline.Path());
        ASSERT_EQ(ListFolder(ours.Path()), ListFolder(baseline.Path()));
        for (const auto& [name, bytes] : baselineFiles) {
            SCOPED_TRACE(name);
            ASSERT_EQ(ourFiles.at(name).size(), bytes.size());
            EXPECT_TRUE(ourFiles.at(name) == bytes);
        }
    }
};

} // namespace

TEST_F(ConvertMatchesBaselineTest, WholeRecordingsByteForByte) {
    for (bool onFirst : {true, false}) {
        SCOPED_TRACE(onFirst ? "on-first" : "off-first");
        ExpectSameAsBaseline(LargeRecording(onFirst), 0);
    }
}

// Damage far into the file, after many COMPOSITE batches: the code of
// the damage, and every line before it in every file.
TEST_F(ConvertMatchesBaselineTest, DamagedRecordingsLeaveTheSameFiles) {
    const std::vector<std::uint8_t> whole = LargeRecording(false);
    auto cutInside = [&](std::uint8_t type, std::size_t into) {
        const std::vector<std::size_t> starts = RecordStarts(whole, type);
        const std::size_t cut = starts[starts.size() * 3 / 4] + into;
        return std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
    };
    auto withByteAt = [&](std::uint8_t byte) {
        const std::vector<std::size_t> starts = RecordStarts(whole, 2);
        std::vector<std::uint8_t> bytes(
            whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(starts[starts.size() / 2]));
        bytes.push_back(byte);
        bytes.insert(bytes.end(), whole.begin() + static_cast<std::ptrdiff_t>(starts[starts.size() / 2]),
                     whole.end());
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> recording;
        ConversionResult code;
    };
    const Case cases[] = {
        {"wave point cut", cutInside(1, 7), kShortWavePoint},
        {"data point cut after its type byte", cutInside(2, 1), kShortDataPoint},
        {"data point cut", cutInside(2, 12), kShortDataPoint},
        {"GPS point cut", cutInside(3, 20), kShortGpsPoint},
        {"unknown type in the middle", withByteAt(7), kUnknownRecordType},
        {"unknown type at the end",
         [&] {
             std::vector<std::uint8_t> bytes = whole;
             bytes.push_back(0xFF);
             return bytes;
         }(),
         kUnknownRecordType},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSameAsBaseline(c.recording, c.code);
    }
}

namespace {

bool StartsWith(const std::vector<std::uint8_t>& whole, const std::vector<std::uint8_t>& part) {
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

} // namespace

// A full disk on one side alone, and on both sides, partway through: one code,
// the copy kept under its temporary name, the failed outputs named on the
// console, and every output a beginning of its whole text, cut at a line end
// unless its own writes failed.
TEST_F(ConvertMatchesBaselineTest, FailingWritesStopBothSides) {
    WriteBytes(m_source, LargeRecording(true));
    TempDir whole;
    std::string stored;
    ASSERT_EQ(ConvertDataFileReportingCopy(m_source, whole.Prefix(), 1, NameStampZone::Local, stored), 0);
    const std::string stem = fs::path(stored).stem().string();
    const auto wholeFiles = FolderContents(whole.Path());
    const std::uintmax_t rkmSize = wholeFiles.at(stem + "_RKM.CSV").size();
    const std::uintmax_t compositeSize = wholeFiles.at(stem + "_COMPOSITE.CSV").size();
    const std::uintmax_t copySize = wholeFiles.at(stem + ".RKM").size();
    const std::uintmax_t smaller = std::min(rkmSize, compositeSize);
    const std::uintmax_t larger = std::max(rkmSize, compositeSize);
    // Both limits lie beyond the first 1 MiB written, so the failure comes
    // while both passes are at work.
    ASSERT_GT(larger - smaller, 4096u);
    ASSERT_GT((copySize + smaller) / 2, 1024u * 1024u);
    ASSERT_GT(smaller, copySize);

    for (const std::uintmax_t limit : {(smaller + larger) / 2, (copySize + smaller) / 2}) {
        SCOPED_TRACE(limit);
        TempDir dest;
        const LimitedRun run = ConvertWithSizeLimit(m_source, dest.Prefix(), limit);
        EXPECT_EQ(run.code, kOutputWriteFailed);
        EXPECT_NE(run.console, "");
        std::string failedLines; // in the order the files are closed
        for (const char* suffix : {"_RKM.CSV", "_WAV.CSV", "_GPS.CSV", "_COMPOSITE.CSV"}) {
            const std::string line = "Error writing " + dest.Prefix() + stem + suffix + "\r\n";
            if (run.console.find(line) != std::string::npos) {
                EXPECT_GT(wholeFiles.at(stem + suffix).size(), limit) << suffix;
                failedLines += line;
            }
        }
        EXPECT_EQ(run.console, failedLines);
        EXPECT_TRUE(fs::exists(dest.Path() / "temp.bin"));
        EXPECT_FALSE(fs::exists(dest.Path() / (stem + ".RKM")));
        for (const auto& [name, bytes] : FolderContents(dest.Path())) {
            if (name == "temp.bin")
                continue;
            SCOPED_TRACE(name);
            EXPECT_TRUE(StartsWith(wholeFiles.at(name), bytes));
            const bool failed = run.console.find(dest.Prefix() + name + "\r\n") != std::string::npos;
            if (!failed) {
                EXPECT_TRUE(bytes.empty() || bytes.back() == '\n');
            }
        }
    }
}
