/*
 * Checks how a mode and a voltage become the calibration file on the logger's drive. The type and
 * ac pair is first turned into a one-byte code, which is then written with the voltage to a path
 * built from the drive's prefix. The write tests use a fresh temporary folder as the drive and
 * compare the outcome, the bytes on disk or what is left after a failure.
 */
#include "logger/CalibrationFile.h"
#include "ChildProcess.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace kelsit;
namespace fs = std::filesystem;

// In these cases ac changes the code only for type 8; types 0 and 7 keep theirs with either value,
// and type -1 gives 0x00.
TEST(CalibrationFile, ModeCodes) {
    const struct {
        int type;
        int ac;
        std::uint8_t code;
    } cases[] = {
        {0, 0, 0x10}, {1, 0, 0x20}, {2, 0, 0x11}, {3, 0, 0x21}, {4, 0, 0x12}, {5, 0, 0x22},  {6, 0, 0x13},
        {7, 0, 0x23}, {0, 1, 0x10}, {7, 1, 0x23}, {8, 0, 0x01}, {8, 1, 0x02}, {-1, 0, 0x00}, {-1, 1, 0x00},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalibrationModeCode(c.type, c.ac), c.code) << c.type << " ac " << c.ac;
}

TEST(CalibrationFile, PathUnderStateFolder) {
    EXPECT_EQ(CalibrationFilePath("/media/crew/RKM1/"), "/media/crew/RKM1/state/recal.bin");
}

TEST(CalibrationFile, WritesFiveBytesForEachMode) {
    TempDir temp;
    // The write does not create this folder; without it the outcome is CannotOpen.
    fs::create_directory(temp.Path() / "state");
    const std::string path = CalibrationFilePath(temp.Prefix());
    const struct {
        int type;
        int ac;
        std::int32_t voltage;
        // The code comes first, then the voltage as four bytes, lowest first: 250000 is
        // 0x0003D090, so 90 D0 03 00 follows the code.
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {0, 0, 4000, {0x10, 0xA0, 0x0F, 0x00, 0x00}}, {1, 0, 4000, {0x20, 0xA0, 0x0F, 0x00, 0x00}},
        {2, 0, 0, {0x11, 0x00, 0x00, 0x00, 0x00}},    {3, 1, 250000, {0x21, 0x90, 0xD0, 0x03, 0x00}},
        {4, 0, 1, {0x12, 0x01, 0x00, 0x00, 0x00}},    {5, 0, 65536, {0x22, 0x00, 0x00, 0x01, 0x00}},
        {6, 0, 4000, {0x13, 0xA0, 0x0F, 0x00, 0x00}}, {7, 0, 4000, {0x23, 0xA0, 0x0F, 0x00, 0x00}},
        {8, 0, 4000, {0x01, 0xA0, 0x0F, 0x00, 0x00}}, {8, 1, 4000, {0x02, 0xA0, 0x0F, 0x00, 0x00}},
        {-1, 0, -1, {0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ASSERT_EQ(WriteCalibrationFile(path, CalibrationModeCode(c.type, c.ac), c.voltage).outcome,
                  SmallFileWrite::Written);
        EXPECT_EQ(ReadBytes(path), c.bytes);
    }
}

TEST(CalibrationFile, ReplacesExistingFileOfAnyLength) {
    TempDir temp;
    fs::create_directory(temp.Path() / "state");
    const std::string path = CalibrationFilePath(temp.Prefix());
    // Shorter, equal and longer old contents; after 4096 bytes, any 0xEE left past the fifth byte
    // would fail the comparison.
    for (std::size_t length : {0u, 3u, 5u, 4096u}) {
        WriteBytes(path, std::vector<std::uint8_t>(length, 0xEE));
        ASSERT_EQ(WriteCalibrationFile(path, 0x10, 4000).outcome, SmallFileWrite::Written);
        EXPECT_EQ(ReadBytes(path), (std::vector<std::uint8_t>{0x10, 0xA0, 0x0F, 0x00, 0x00})) << length;
    }
}

TEST(CalibrationFile, MissingStateFolderCannotOpenAndCreatesNothing) {
    TempDir temp;
    EXPECT_EQ(WriteCalibrationFile(CalibrationFilePath(temp.Prefix()), 0x10, 4000).outcome,
              SmallFileWrite::CannotOpen);
    EXPECT_TRUE(fs::is_empty(temp.Path()));
}

// A file size limit stops the write part-way, as a disk that fills up does; the
// new file is not left behind partial.
TEST(CalibrationFile, FullDiskIsWriteFailed) {
    TempDir temp;
    fs::create_directory(temp.Path() / "state");
    const std::string path = CalibrationFilePath(temp.Prefix());
    // Two bytes is less than the five needed. The child reports its outcome through its exit
    // status, 0 meaning WriteFailed.
    const ChildEnd end = RunInChild(
        [&] { return WriteCalibrationFile(path, 0x10, 4000).outcome == SmallFileWrite::WriteFailed ? 0 : 1; },
        FileSizeLimit(2));
    EXPECT_EQ(end.exitStatus, 0);
    // symlink_status does not follow links, so even a dangling link left at the path would count
    // as existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
}
