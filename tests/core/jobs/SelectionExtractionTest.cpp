#include "jobs/SelectionExtraction.h"

#include "TempDir.h"
#include "recording/DataFileBuilder.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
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
        ASSERT_EQ(job.Start({sources, destination.Prefix(), true, deleteSources}), SelectionStart::Started);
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
    ASSERT_EQ(job.Start({sources, destination.Prefix(), true, true}), SelectionStart::Started);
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
    ASSERT_EQ(job.Start({sources, destination.Prefix(), true, false}), SelectionStart::Started);
    EXPECT_TRUE(RunToEnd(job).finished);
    EXPECT_EQ(job.Results()[0].outcome, FileOutcome::Stored);
    EXPECT_EQ(job.Results()[1].outcome, FileOutcome::NotTried);
    EXPECT_TRUE(fs::exists(sources[1]));
    ASSERT_EQ(job.Start({{sources[1]}, destination.Prefix(), true, false}), SelectionStart::Started);
    RunToEnd(job);
    EXPECT_EQ(job.Results().size(), 1u);
}

// A stop during the pause between attempts ends the pause at once (an hour
// here); the file in hand still gets its next attempt, later files none.
TEST(SelectionExtraction, StopEndsThePauseBetweenAttemptsAtOnce) {
    TempDir logger, destination;
    const std::vector<std::string> sources = {WriteRecordingFile(logger, "a.rkm", 1),
                                              WriteRecordingFile(logger, "b.rkm", 2)};
    SelectionExtraction* self = nullptr;
    std::vector<std::string> calls;
    auto converter = [&](const std::string& source, const std::string&, int, NameStampZone,
                         std::string& stored) {
        calls.push_back(source);
        if (calls.size() == 1) {
            self->RequestStop();
            return kCopyToLocalFailed;
        }
        stored = source + ".stored";
        return kConversionOk;
    };
    SelectionExtraction job(converter, std::chrono::hours(1));
    self = &job;
    ASSERT_EQ(job.Start({sources, destination.Prefix(), true, false}), SelectionStart::Started);
    EXPECT_TRUE(RunToEnd(job).finished);
    EXPECT_EQ(calls, (std::vector<std::string>{sources[0], sources[0]}));
    EXPECT_EQ(job.Results()[0].outcome, FileOutcome::Stored);
    EXPECT_EQ(job.Results()[1].outcome, FileOutcome::NotTried);
}

// A signal ends the program while the first file is converted: the conversion
// stops between two records and is not tried again, no CSV file of it is left
// and no copy stored, no source is deleted and no later file is begun.
TEST(SelectionExtraction, StopNowCutsTheFileInHandShort) {
    TempDir logger, destination;
    const std::vector<std::string> sources = {WriteRecordingFile(logger, "a.rkm", 1),
                                              WriteRecordingFile(logger, "b.rkm", 2)};
    const std::vector<std::uint8_t> firstBytes = ReadBytes(sources[0]);
    SelectionExtraction* self = nullptr;
    int calls = 0;
    auto converter = [&](const std::string& source, const std::string& folder, int convert,
                         NameStampZone zone, std::string& stored, std::atomic<std::uint64_t>* bytesCopied,
                         std::stop_token stop) {
        ++calls;
        self->RequestStopNow(); // as the signal comes while this file is in work
        return SelectionExtraction::ConvertCountingBytes(source, folder, convert, zone, stored, bytesCopied,
                                                         stop);
    };
    SelectionExtraction job(converter, std::chrono::milliseconds(1));
    self = &job;
    ASSERT_EQ(job.Start({sources, destination.Prefix(), true, true}), SelectionStart::Started);
    EXPECT_TRUE(RunToEnd(job).finished);
    EXPECT_EQ(calls, 1);
    const std::vector<SelectionFileResult> results = job.Results();
    EXPECT_EQ(results[0].outcome, FileOutcome::CutShort);
    EXPECT_EQ(results[0].lastResult, kConversionStopped);
    EXPECT_EQ(results[0].storedCopy, "");
    EXPECT_EQ(results[1].outcome, FileOutcome::NotTried);
    EXPECT_EQ(ReadBytes(sources[0]), firstBytes);
    EXPECT_TRUE(fs::exists(sources[1]));
    // The working copy stays whole, as after a failure; the lock is given back.
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(destination.Path()))
        left.insert(entry.path().filename());
    EXPECT_EQ(left, std::set<std::string>{"temp.bin"});
    EXPECT_EQ(ReadBytes(destination.Path() / "temp.bin"), firstBytes);
}

// A destination on the logger's drive, however it is spelled, is refused before
// anything is touched: no file converted, no source deleted.
TEST(SelectionExtraction, RefusesADestinationOnTheLogger) {
    TempDir logger, outside;
    fs::create_directory(logger.Path() / "S0000165");
    const std::string source = WriteRecordingFile(logger, "S0000165/DRVX0001.rkm", 1);
    fs::create_directory_symlink(logger.Path(), outside.Path() / "link");
    int calls = 0;
    auto converter = [&](const std::string&, const std::string&, int, NameStampZone, std::string& stored) {
        ++calls;
        stored = "x";
        return kConversionOk;
    };
    for (const std::string& destination :
         {logger.Prefix(), logger.Prefix() + "S0000165/", logger.Prefix() + "new/../S0000165/",
          outside.Prefix() + "link/x/"}) {
        SCOPED_TRACE(destination);
        SelectionExtraction job(converter, std::chrono::milliseconds(1));
        const SelectionRequest request{{source}, destination,        true,
                                       true,     NameStampZone::Utc, logger.Prefix()};
        EXPECT_TRUE(DestinationOnLogger(request));
        EXPECT_EQ(job.Start(request), SelectionStart::DestinationOnLogger);
        EXPECT_FALSE(job.Poll().finished);
        EXPECT_TRUE(job.Results().empty());
    }
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(fs::exists(source));
    EXPECT_EQ(std::distance(fs::directory_iterator(logger.Path() / "S0000165"), fs::directory_iterator()), 1);

    // Beside the logger, or with no logger attached, the same request runs.
    SelectionExtraction job(converter, std::chrono::milliseconds(1));
    ASSERT_EQ(job.Start({{source}, outside.Prefix(), true, false, NameStampZone::Utc, logger.Prefix()}),
              SelectionStart::Started);
    RunToEnd(job);
    ASSERT_EQ(job.Start({{source}, logger.Prefix(), true, false, NameStampZone::Utc, ""}),
              SelectionStart::Started);
    RunToEnd(job);
    EXPECT_EQ(calls, 2);
}

// The file in work counts as far as its copy has come, so one large file moves
// the viewer's bar; a finished file counts whole, and only once.
TEST(SelectionExtraction, PollShowsTheBytesCopiedOfTheFileInWork) {
    TempDir logger, destination;
    const std::vector<std::string> sources = {WriteRecordingFile(logger, "a.rkm", 1),
                                              WriteRecordingFile(logger, "b.rkm", 2)};
    const std::uint64_t firstSize = fs::file_size(sources[0]);
    std::mutex mutex;
    std::condition_variable changed;
    int stepsTaken = 0;
    int stepsAllowed = 0;
    auto converter = [&](const std::string&, const std::string&, int, NameStampZone, std::string& stored,
                         std::atomic<std::uint64_t>* bytesCopied, std::stop_token) {
        for (const std::uint64_t bytes : {std::uint64_t{100}, std::uint64_t{2500}}) {
            bytesCopied->store(bytes);
            std::unique_lock lock(mutex);
            ++stepsTaken;
            changed.notify_all();
            changed.wait(lock, [&] { return stepsAllowed >= stepsTaken; });
        }
        stored = "x";
        return kConversionOk;
    };
    SelectionExtraction job(converter, std::chrono::milliseconds(1));
    ASSERT_EQ(job.Start({sources, destination.Prefix(), true, false}), SelectionStart::Started);
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> expected = {
        {0, 100}, {0, 2500}, {firstSize, 100}, {firstSize, 2500}};
    for (std::size_t step = 0; step < expected.size(); ++step) {
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return stepsTaken > static_cast<int>(step); });
        }
        const SelectionProgress progress = job.Poll();
        EXPECT_EQ(progress.bytesDone, expected[step].first) << step;
        EXPECT_EQ(progress.currentFileBytes, expected[step].second) << step;
        EXPECT_EQ(progress.currentFile, sources[step / 2]) << step;
        std::lock_guard lock(mutex);
        ++stepsAllowed;
        changed.notify_all();
    }
    const SelectionProgress end = RunToEnd(job);
    EXPECT_EQ(end.currentFileBytes, 0u);
    EXPECT_EQ(end.bytesDone, end.bytesTotal);
}

// Deleting is offered when the selection holds a logger file, and done only
// when the user says yes and every chosen file is the logger's own.
TEST(SelectionExtraction, SourcesAreDeletedOnlyFromAnAllLoggerSelection) {
    struct Case {
        std::size_t fromLogger, elsewhere;
        bool confirmed, offered, deletes;
    };
    for (const Case& c :
         {Case{0, 2, true, false, false}, Case{2, 0, true, true, true}, Case{2, 0, false, true, false},
          Case{1, 1, true, true, false}, Case{1, 1, false, true, false}, Case{0, 0, true, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.fromLogger << " " << c.elsewhere << " " << c.confirmed);
        const SelectionSources sources{c.fromLogger, c.elsewhere};
        EXPECT_EQ(OffersSourceDeletion(sources), c.offered);
        EXPECT_EQ(DeletesSources(sources, c.confirmed), c.deletes);
    }
}
