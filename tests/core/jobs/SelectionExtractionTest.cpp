#include "jobs/SelectionExtraction.h"

#include "TempDir.h"
#include "recording/DataFileBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

using namespace kelsit;
namespace fs = std::filesystem;

namespace {

std::string WriteRecordingFile(const TempDir& dir, const std::string& name, std::uint32_t chainage,
                               bool damaged = false) {
    RecordingOptions options;
    options.chainage = chainage;
    options.targetSize = 4000;
    DataFileBuilder builder;
    builder.AddBytes(std::span<const std::uint8_t>(MakeRecording(options)));
    if (damaged)
        builder.AddBytes({9}); // an unknown record type
    const std::string path = dir.Prefix() + name;
    EXPECT_TRUE(builder.WriteFile(path));
    return path;
}

SelectionProgress RunToEnd(SelectionExtraction& job) {
    job.Wait();
    return job.Poll();
}

} // namespace

// With the real converter: good files stored and, when asked, their sources
// deleted; a damaged file fails three times and stays on the logger.
TEST(SelectionExtraction, StoresEachFileAndDeletesOnlyStoredSources) {
    for (bool deleteSources : {false, true}) {
        SCOPED_TRACE(deleteSources ? "deleting" : "keeping");
        TempDir logger, destination;
        const std::vector<std::string> sources = {WriteRecordingFile(logger, "DRVX0001.rkm", 100),
                                                  WriteRecordingFile(logger, "DRVX0002.rkm", 200, true),
                                                  WriteRecordingFile(logger, "DRVX0003.rkm", 300)};
        SelectionExtraction job(SelectionExtraction::ConvertStoringCopy, std::chrono::milliseconds(1));
        ASSERT_TRUE(job.Start({sources, destination.Prefix(), true, deleteSources}));
        const SelectionProgress end = RunToEnd(job);
        EXPECT_TRUE(end.finished);
        EXPECT_EQ(end.fileNumber, 3u);
        EXPECT_EQ(end.fileCount, 3u);
        EXPECT_EQ(end.bytesDone, end.bytesTotal);
        EXPECT_GT(end.bytesTotal, 12000u);

        const std::vector<SelectionFileResult> results = job.Results();
        ASSERT_EQ(results.size(), 3u);
        const FileOutcome stored = deleteSources ? FileOutcome::StoredDeleted : FileOutcome::Stored;
        EXPECT_EQ(results[0].outcome, stored);
        EXPECT_EQ(results[1].outcome, FileOutcome::Failed);
        EXPECT_EQ(results[1].lastResult, kUnknownRecordType);
        EXPECT_EQ(results[2].outcome, stored);
        EXPECT_EQ(fs::exists(sources[0]), !deleteSources);
        EXPECT_TRUE(fs::exists(sources[1]));
        EXPECT_EQ(fs::exists(sources[2]), !deleteSources);
        for (int i : {0, 2}) {
            ASSERT_TRUE(fs::exists(results[i].storedCopy)) << results[i].storedCopy;
            EXPECT_EQ(fs::path(results[i].storedCopy).parent_path(), destination.Path());
            EXPECT_TRUE(
                fs::exists(results[i].storedCopy.substr(0, results[i].storedCopy.size() - 4) + "_RKM.CSV"));
        }
    }
}

// Each source is still there while its converter runs, a failure is retried,
// and a source whose copy never succeeded is never deleted.
TEST(SelectionExtraction, RetriesAndDeletesAfterSuccessOnly) {
    TempDir logger, destination;
    const std::vector<std::string> sources = {WriteRecordingFile(logger, "a.rkm", 1),
                                              WriteRecordingFile(logger, "b.rkm", 2)};
    std::vector<std::string> calls;
    auto converter = [&](const std::string& source, const std::string&, int, NameStampZone,
                         std::string& stored) {
        EXPECT_TRUE(fs::exists(source));
        calls.push_back(source);
        if (source == sources[0] && calls.size() == 1)
            return kCopyToLocalFailed; // fails once, then goes through
        if (source == sources[1])
            return kOutputWriteFailed; // never goes through
        stored = source + ".stored";
        return kConversionOk;
    };
    SelectionExtraction job(converter, std::chrono::milliseconds(1));
    ASSERT_TRUE(job.Start({sources, destination.Prefix(), true, true}));
    RunToEnd(job);
    EXPECT_EQ(calls, (std::vector<std::string>{sources[0], sources[0], sources[1], sources[1], sources[1]}));
    const std::vector<SelectionFileResult> results = job.Results();
    EXPECT_EQ(results[0].outcome, FileOutcome::StoredDeleted);
    EXPECT_EQ(results[1].outcome, FileOutcome::Failed);
    EXPECT_EQ(results[1].lastResult, kOutputWriteFailed);
    EXPECT_FALSE(fs::exists(sources[0]));
    EXPECT_TRUE(fs::exists(sources[1]));
}

// A stop ends the run after the file in hand; a new run can start afterwards.
TEST(SelectionExtraction, StopLeavesLaterFilesUntried) {
    TempDir logger, destination;
    const std::vector<std::string> sources = {WriteRecordingFile(logger, "a.rkm", 1),
                                              WriteRecordingFile(logger, "b.rkm", 2)};
    SelectionExtraction* self = nullptr;
    auto converter = [&](const std::string&, const std::string&, int, NameStampZone, std::string& stored) {
        self->RequestStop();
        stored = "x";
        return kConversionOk;
    };
    SelectionExtraction job(converter, std::chrono::milliseconds(1));
    self = &job;
    ASSERT_TRUE(job.Start({sources, destination.Prefix(), true, false}));
    EXPECT_TRUE(RunToEnd(job).finished);
    EXPECT_EQ(job.Results()[0].outcome, FileOutcome::Stored);
    EXPECT_EQ(job.Results()[1].outcome, FileOutcome::NotTried);
    EXPECT_TRUE(fs::exists(sources[1]));
    ASSERT_TRUE(job.Start({{sources[1]}, destination.Prefix(), true, false}));
    RunToEnd(job);
    EXPECT_EQ(job.Results().size(), 1u);
}
