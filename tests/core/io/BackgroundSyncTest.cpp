/*
 * Checks that a background flush reports what it opened: the device and inode of a regular file,
 * or NotOpened and inode 0. The constructor takes the name and Wait gives the outcome.
 */
#include "io/BackgroundSync.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace kelsit;

TEST(BackgroundSync, FlushesTheRegularFileItOpened) {
    TempDir dir;
    const std::vector<std::uint8_t> bytes(300000, 0x5A);
    WriteBytes(dir.Path() / "temp.bin", bytes);
    struct stat info {};
    ASSERT_EQ(::stat((dir.Path() / "temp.bin").c_str(), &info), 0);
    BackgroundSync sync(dir.Prefix() + "temp.bin");
    EXPECT_EQ(sync.Wait(), SyncOutcome::Flushed);
    // Asking again gives the same outcome, so a caller may wait more than once.
    EXPECT_EQ(sync.Wait(), SyncOutcome::Flushed);
    EXPECT_EQ(sync.Device(), info.st_dev);
    EXPECT_EQ(sync.Inode(), info.st_ino);
    EXPECT_EQ(ReadBytes(dir.Path() / "temp.bin"), bytes);
}

// Nothing is flushed, so the caller knows to flush the file itself.
TEST(BackgroundSync, OpensNoLinkFolderOrMissingFile) {
    TempDir dir;
    WriteBytes(dir.Path() / "target.bin", {1, 2, 3});
    std::filesystem::create_symlink(dir.Path() / "target.bin", dir.Path() / "link.bin");
    // The empty name leaves the bare folder prefix, which makes this the folder case.
    for (const char* name : {"missing.bin", "link.bin", ""}) {
        SCOPED_TRACE(name);
        BackgroundSync sync(dir.Prefix() + name);
        EXPECT_EQ(sync.Wait(), SyncOutcome::NotOpened);
        EXPECT_EQ(sync.Inode(), 0u);
    }
}
