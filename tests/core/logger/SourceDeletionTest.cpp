#include "logger/SourceDeletion.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

using namespace kelsit;
namespace fs = std::filesystem;

TEST(DeleteCopiedSource, DeletesOnlyAnUnchangedSourceThatIsNotTheStoredCopy) {
    TempDir folder;
    const std::string source = folder.Prefix() + "DRVX0001.rkm";
    const std::string copy = folder.Prefix() + "copy.RKM";
    WriteBytes(source, {1, 2, 3});
    WriteBytes(copy, {1, 2, 3});

    // Converted into its own folder: the source is the stored copy and stays.
    std::optional<SourceSnapshot> copied = TakeSourceSnapshot(source);
    ASSERT_TRUE(copied);
    EXPECT_EQ(DeleteCopiedSource(source, copied, source).result, SourceDeletionResult::IsStoredCopy);
    EXPECT_TRUE(fs::exists(source));

    // Grown after it was copied: the copy lacks the tail, so it stays.
    std::ofstream(source, std::ios::binary | std::ios::app) << "tail";
    EXPECT_EQ(DeleteCopiedSource(source, copied, copy).result, SourceDeletionResult::ChangedSinceCopy);
    EXPECT_TRUE(fs::exists(source));
    EXPECT_EQ(DeleteCopiedSource(source, std::nullopt, copy).result, SourceDeletionResult::ChangedSinceCopy);

    copied = TakeSourceSnapshot(source);
    const SourceDeletion deleted = DeleteCopiedSource(source, copied, copy);
    EXPECT_EQ(deleted.result, SourceDeletionResult::Deleted);
    EXPECT_FALSE(fs::exists(source));
    EXPECT_TRUE(fs::exists(copy));
}

TEST(DeleteCopiedSource, ReportsAFailedDeleteWithItsReason) {
    TempDir folder;
    // unlink refuses a folder whoever runs the test, root included.
    const std::string source = folder.Prefix() + "DRVX0001.rkm";
    fs::create_directory(source);
    const SourceDeletion deletion = DeleteCopiedSource(source, TakeSourceSnapshot(source), std::string());
    EXPECT_EQ(deletion.result, SourceDeletionResult::Failed);
    EXPECT_EQ(deletion.error, EISDIR);
    EXPECT_TRUE(fs::exists(source));
}
