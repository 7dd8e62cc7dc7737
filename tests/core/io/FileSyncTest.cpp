/*
 * Checks that starting the write-out and then syncing both succeed without changing the file's
 * bytes, and that a missing file gives false.
 */
#include "io/FileSync.h"
#include "TempDir.h"

#include <gtest/gtest.h>

using namespace kelsit;

TEST(FileSync, StartWriteOutLeavesTheFileAsItIs) {
    TempDir dir;
    const std::vector<std::uint8_t> bytes(300000, 0x5A);
    WriteBytes(dir.Path() / "copy.bin", bytes);
    EXPECT_TRUE(StartWriteOut(dir.Prefix() + "copy.bin"));
    EXPECT_TRUE(SyncFile(dir.Prefix() + "copy.bin"));
    EXPECT_EQ(ReadBytes(dir.Path() / "copy.bin"), bytes);
    EXPECT_FALSE(StartWriteOut(dir.Prefix() + "missing.bin"));
}
