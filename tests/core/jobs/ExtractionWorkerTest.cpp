/*
 * Drives the extraction worker through whole runs between temporary folders that play the logger
 * drive and the destination. Most tests use a fake converter that records its calls and fails on
 * demand; its hook runs on the worker's thread, so a test can ask for a stop or remove files at an
 * exact point. Later tests use the real converter on generated recordings. The file system decides
 * the listing order, so expected orders are read with readdir instead of being sorted. Results are
 * mostly checked after the run has ended, when the worker's thread no longer touches them.
 */
#include "jobs/ExtractionWorker.h"
#include "ChildProcess.h"
#include "TempDir.h"
#include "io/Console.h"
#include "recording/DataFileBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <dirent.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

using namespace kelsit;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// One recorded conversion. The defaulted comparison covers all four fields, so a test can compare
// a whole list of calls in one check.
struct Call {
    std::string source;
    std::string destination;
    int convert;
    NameStampZone nameStamps = NameStampZone::Local;
    bool operator==(const Call&) const = default;
};

// Stands in for the converter: records every call, copies the file into the
// destination under its own name, fails as told, and runs a hook per call.
struct FakeConverter {
    // Guards calls and failuresLeft, which the worker's thread changes while a test may ask for
    // Sources.
    std::mutex mutex;
    std::vector<Call> calls;
    // The number of attempts that still fail: 1 lets the second attempt through, and 3 uses up all
    // the attempts the worker makes.
    std::map<std::string, int> failuresLeft; // by source path
    ConversionResult failureCode = -4;
    std::function<void(const std::string& source)> hook; // after each attempt

    // Records the call before its outcome is known, so failed attempts show up in calls too. The
    // hook runs last and without the mutex, so it may block for as long as a test needs while
    // Sources can still be read.
    ConversionResult Convert(const std::string& source, const std::string& destination, int convert,
                             NameStampZone nameStamps) {
        {
            std::lock_guard lock(mutex);
            calls.push_back({source, destination, convert, nameStamps});
        }
        // Outcome locks the same mutex, which is not recursive, so the block above has to release
        // it first.
        ConversionResult rc = Outcome(source, destination);
        if (hook)
            hook(source);
        return rc;
    }
    // A planned failure uses up one count and copies nothing. Otherwise the file is really copied,
    // and a source that has gone gives -1, because the error_code form of copy_file reports the
    // error instead of throwing.
    ConversionResult Outcome(const std::string& source, const std::string& destination) {
        std::lock_guard lock(mutex);
        // A source without an entry gets one with 0 here, which means that it does not fail.
        if (failuresLeft[source] > 0) {
            --failuresLeft[source];
            return failureCode;
        }
        std::error_code error;
        fs::copy_file(source, destination + fs::path(source).filename().string(),
                      fs::copy_options::overwrite_existing, error);
        return error ? -1 : 0;
    }
    // Returns a copy made under the lock. A source appears once per attempt, so retries can be
    // counted from it.
    std::vector<std::string> Sources() {
        std::lock_guard lock(mutex);
        std::vector<std::string> sources;
        for (const Call& call : calls)
            sources.push_back(call.source);
        return sources;
    }
};

// Takes the place of the file manager: it notes each folder it is asked to open and answers with
// succeeds, so a test can see whether a run opened the destination and can play a launch that
// fails.
struct FakeOpener {
    std::mutex mutex;
    std::vector<std::string> opened;
    bool succeeds = true;
    bool Open(const std::string& folder) {
        std::lock_guard lock(mutex);
        opened.push_back(folder);
        return succeeds;
    }
};

// Collects console lines for as long as it lives. There is one sink for the whole program, so two
// captures at once would take it from each other.
class ConsoleCapture {
  public:
    ConsoleCapture() {
        SetConsoleSink([this](std::string_view line) { m_lines.emplace_back(line); });
    }
    // The sink holds a pointer to this object, so it has to go before m_lines does.
    ~ConsoleCapture() { SetConsoleSink({}); }
    // Call once the run has ended.
    std::vector<std::string> Lines() {
        // Taking the sink away first keeps later prints out of the vector while it is copied. It
        // also means that nothing more is captured after this call.
        SetConsoleSink({});
        return m_lines;
    }

  private:
    std::vector<std::string> m_lines;
};

// The names of a folder in the order its listing returns them, keeping only those in wanted.
std::vector<std::string> ListedOrder(const fs::path& folder, const std::set<std::string>& wanted) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    // A folder that cannot be opened gives an empty list, because the null handle ends the loop
    // before readdir is called.
    while (const dirent* entry = dir ? ::readdir(dir) : nullptr) {
        if (wanted.count(entry->d_name))
            names.emplace_back(entry->d_name);
    }
    if (dir)
        ::closedir(dir);
    return names;
}

// Gives each test its own drive, destination, fakes and request. The worker's callbacks hold a
// pointer to the fixture, so a test must see its run end before it returns.
class ExtractionWorkerTest : public ::testing::Test {
  protected:
    // The last argument is the pause between two attempts at a file. One millisecond keeps the
    // tests with retries fast.
    std::shared_ptr<ExtractionWorker> MakeWorker() {
        auto worker = ExtractionWorker::Create(
            [this](const std::string& source, const std::string& destination, int convert,
                   NameStampZone nameStamps) {
                return converter.Convert(source, destination, convert, nameStamps);
            },
            [this](const std::string& folder) { return opener.Open(folder); }, 1ms);
        return worker;
    }
    // One run through the worker's own thread, waited for to its end.
    void Run(ExtractionWorker& worker) {
        // The worker takes the drive as a prefix that ends in a slash, and root has none. It is
        // built here, at the start of the run, so a test may point root elsewhere first.
        request.loggerRoot = root.string() + "/";
        request.destination = destination.Prefix();
        // A failed ASSERT leaves just this helper, not the test that called it.
        ASSERT_EQ(worker.Start(request), ExtractionStart::Started);
        worker.WaitUntilFinished(std::chrono::milliseconds::max());
    }
    // Starts a run whose converter holds each file until release is set.
    void StartHeldInConverter(ExtractionWorker& worker, ManualResetEvent& release) {
        // The hook comes after the attempt, so the file has already been copied while the run is
        // held here. The event is taken by reference and must outlive the run.
        converter.hook = [this, &release](const std::string&) {
            inConverter.Set();
            release.Wait(std::chrono::milliseconds::max());
        };
        request.loggerRoot = root.string() + "/";
        request.destination = destination.Prefix();
        ASSERT_EQ(worker.Start(request), ExtractionStart::Started);
        // After this wait the worker is known to be inside the converter, so the caller can check
        // the running state without a race.
        ASSERT_TRUE(inConverter.Wait(std::chrono::milliseconds::max()));
    }
    // A run whose stop is asked for while source is in work.
    void RunStoppedAt(ExtractionWorker& worker, const std::string& source) {
        // The source name is copied, because the hook stays in the converter after this helper has
        // returned.
        converter.hook = [&worker, source](const std::string& inWork) {
            if (inWork == source)
                worker.RequestStop();
        };
        Run(worker);
    }
    void Folder(const std::string& name) { fs::create_directories(root / name); }
    void File(const std::string& name) { WriteBytes(root / name, {0, 1, 2, 3}); }
    std::string Source(const std::string& name) { return root.string() + "/" + name; }
    bool OnLogger(const std::string& name) { return fs::exists(root / name); }
    bool InDestination(const std::string& name) { return fs::exists(destination.Path() / name); }

    // A data folder with the given data files, which are listed back in listing order.
    std::vector<std::string> DataFolder(const std::string& folder, const std::set<std::string>& files) {
        // Paths come back in listing order, which is the order of the walk, so a test can name the
        // first or second file without knowing how the file system sorts.
        Folder(folder);
        for (const auto& file : files)
            File(folder + "/" + file);
        std::vector<std::string> paths;
        for (const auto& name : ListedOrder(root / folder, files))
            paths.push_back(Source(folder + "/" + name));
        return paths;
    }

    TempDir logger;
    // Built from logger, so it must be declared after it. Tests may point it at a subfolder to get
    // a fresh drive or one that does not exist.
    fs::path root = logger.Path(); // the logger drive's mount point
    TempDir destination;
    FakeConverter converter;
    FakeOpener opener;
    ConsoleCapture console;
    ExtractionRequest request{.loggerRoot = {}, .destination = {}, .convert = true};
    // Stays set once it is set, so a wait that begins late still returns at once.
    ManualResetEvent inConverter{false};
};

} // namespace

// The worker prints one such line for a file when it begins it, whatever number of attempts
// follow.
std::vector<std::string> FileLines(const std::vector<std::string>& paths) {
    std::vector<std::string> lines;
    for (const auto& path : paths)
        lines.push_back("File: " + path + "\r\n");
    return lines;
}

TEST_F(ExtractionWorkerTest, NewWorkerIsIdleWithoutStopRequest) {
    auto worker = MakeWorker();
    EXPECT_FALSE(worker->IsRunning());
    EXPECT_FALSE(worker->HasFinished());
    EXPECT_FALSE(worker->StopRequested());
    EXPECT_EQ(worker->CurrentFile(), "");
}

TEST_F(ExtractionWorkerTest, WalksMatchingFoldersAndFilesInListingOrderAndSkipsTheRest) {
    // Lower-case names and a bare S count as data folders too, as the search pattern ignores case
    // and lets its question marks match nothing at the end.
    const std::set<std::string> dataFolders = {"S0000001", "s0000002", "S"};
    std::map<std::string, std::vector<std::string>> filesOf;
    filesOf["S0000001"] = DataFolder("S0000001", {"DRVX0001.rkm", "drvx0002.RKM", "DRVX3.rkm", "DRVX.rkm"});
    filesOf["s0000002"] = DataFolder("s0000002", {"DRVX0001.rkm"});
    filesOf["S"] = DataFolder("S", {"DRVX9.rkm"});
    // Entries that must be passed over.
    for (const char* name : {"S0000001/DRVX00001.rkm", "S0000001/DRVX0004.txt", "S0000001/DRVX0006",
                             "S0000001/DRVX0007.rkm.bak", "S0000001/notes.txt", "S0000005", "S0000006.rkm"})
        File(name);
    Folder("S0000001/DRVX0005.rkm"); // a folder named like a data file
    // This name would match as a data file, so it shows that the walk does not go down a second
    // level.
    File("S0000001/DRVX0005.rkm/DRVX0001.rkm");
    DataFolder("S00000003", {"DRVX0001.rkm"});  // name too long
    DataFolder("S0000004.d", {"DRVX0001.rkm"}); // has an extension
    DataFolder("T0000001", {"DRVX0001.rkm"});
    Folder("schedule");
    File("schedule/sch0.bin");

    // The walk finishes one folder before it begins the next, so the expected list joins the files
    // of the folders in the order in which the drive lists them.
    std::vector<std::string> expected;
    for (const auto& folder : ListedOrder(root, dataFolders))
        expected.insert(expected.end(), filesOf[folder].begin(), filesOf[folder].end());

    auto worker = MakeWorker();
    request.convert = false;
    Run(*worker);

    EXPECT_EQ(converter.Sources(), expected);
    // The run has ended, so calls can be read here without its mutex.
    for (const Call& call : converter.calls) {
        EXPECT_EQ(call.destination, destination.Prefix());
        EXPECT_EQ(call.convert, 0);
    }
    EXPECT_EQ(console.Lines(), FileLines(expected));
    // The name of the last file stays readable after the run and is not cleared at its end.
    EXPECT_EQ(worker->CurrentFile(), expected.back());
    EXPECT_NE(worker->Outcome().end, ExtractionEnd::Failed);
    EXPECT_EQ(worker->Outcome().text, "");
    EXPECT_TRUE(worker->HasFinished());
    EXPECT_FALSE(worker->IsRunning());
    // Delete option off: everything stays on the logger.
    for (const auto& path : expected)
        EXPECT_TRUE(fs::exists(path)) << path;
    EXPECT_TRUE(OnLogger("S0000001"));
    EXPECT_TRUE(OnLogger("S0000005"));
    EXPECT_TRUE(opener.opened.empty());
}

// The session's zone is read for each file: a switch made during a run (the
// schedule editor opened meanwhile) reaches every file converted after it.
TEST_F(ExtractionWorkerTest, NameStampZoneIsReadForEachFile) {
    const std::vector<std::string> files =
        DataFolder("S0000001", {"DRVX0001.rkm", "DRVX0002.rkm", "DRVX0003.rkm"});
    auto session = std::make_shared<NameStampChoice>();
    request.nameStamps = session;
    // The switch comes after the first attempt at files[0], which had already been given Local.
    // The two files after it must get Utc, although the request itself was not changed.
    converter.hook = [&](const std::string& source) {
        if (source == files[0])
            session->SwitchToUtc();
    };
    auto worker = MakeWorker();
    Run(*worker);
    const std::string dest = destination.Prefix();
    EXPECT_EQ(converter.calls, (std::vector<Call>{{files[0], dest, 1, NameStampZone::Local},
                                                  {files[1], dest, 1, NameStampZone::Utc},
                                                  {files[2], dest, 1, NameStampZone::Utc}}));
    EXPECT_EQ(worker->Outcome().end, ExtractionEnd::Ok);
}

TEST_F(ExtractionWorkerTest, DeleteOptionRemovesEachSourceAndEveryEmptiedFolder) {
    for (int deleteSource : {0, 1}) {
        SCOPED_TRACE(deleteSource);
        // Each setting gets a drive of its own, so files deleted or kept by one pass cannot affect
        // the other.
        root = logger.Path() / ("drive" + std::to_string(deleteSource));
        converter.calls.clear();
        auto onlyData = DataFolder("S0000001", {"DRVX0001.rkm", "DRVX0002.rkm"});
        auto withNotes = DataFolder("S0000002", {"DRVX0001.rkm"});
        File("S0000002/notes.txt");
        Folder("S0000003"); // an empty data folder goes even with the option off
        Folder("state");    // the logger's own folders stay even when empty
        Folder("schedule");

        auto worker = MakeWorker();
        request.deleteSource = deleteSource;
        Run(*worker);

        // Two files from S0000001 and one from S0000002. The empty folder and the logger's own
        // folders add none.
        EXPECT_EQ(converter.calls.size(), 3u);
        for (const auto& path : onlyData)
            EXPECT_EQ(fs::exists(path), deleteSource == 0) << path;
        EXPECT_EQ(fs::exists(withNotes[0]), deleteSource == 0);
        EXPECT_EQ(OnLogger("S0000001"), deleteSource == 0);
        // notes.txt keeps S0000002 from being empty, so the folder stays even when its data file
        // has been deleted.
        EXPECT_TRUE(OnLogger("S0000002/notes.txt"));
        EXPECT_FALSE(OnLogger("S0000003"));
        EXPECT_TRUE(OnLogger("state"));
        EXPECT_TRUE(OnLogger("schedule"));
        EXPECT_TRUE(InDestination("DRVX0001.rkm"));
        EXPECT_TRUE(InDestination("DRVX0002.rkm"));
        EXPECT_NE(worker->Outcome().end, ExtractionEnd::Failed);
    }
}

TEST_F(ExtractionWorkerTest, FileThatFailsOnceGoesThroughOnTheSecondAttempt) {
    auto files = DataFolder("S0000001", {"DRVX0001.rkm", "DRVX0002.rkm"});
    // The first attempt returns -4 and lowers the count to 0, and the second one copies the file.
    // That is why files[0] appears twice in the sources below.
    converter.failuresLeft[files[0]] = 1;
    auto worker = MakeWorker();
    request.deleteSource = 1;
    request.openDestination = true;
    Run(*worker);

    EXPECT_EQ(converter.Sources(), (std::vector<std::string>{files[0], files[0], files[1]}));
    EXPECT_EQ(console.Lines(), FileLines(files)); // one line per file, not per attempt
    EXPECT_NE(worker->Outcome().end, ExtractionEnd::Failed);
    EXPECT_EQ(worker->Outcome().text, "");
    EXPECT_FALSE(OnLogger("S0000001"));
    EXPECT_EQ(opener.opened, std::vector<std::string>{destination.Prefix()});
}

TEST_F(ExtractionWorkerTest, FileThatFailsThreeTimesEndsTheRunAndLeavesTheRestUntouched) {
    const std::set<std::string> names = {"DRVX0001.rkm", "DRVX0002.rkm", "DRVX0003.rkm"};
    auto one = DataFolder("S0000001", names);
    auto two = DataFolder("S0000002", names);
    // Either folder may be listed first. The failure has to be set in the one walked first, so
    // that the other shows what a failed run leaves alone.
    const bool oneFirst = ListedOrder(root, {"S0000001", "S0000002"})[0] == "S0000001";
    const auto& walked = oneFirst ? one : two;
    const auto& later = oneFirst ? two : one;
    // Three failures use up the attempts for the second file. The code -12 differs from the fake's
    // default, so finding it in the outcome shows that it came from the converter.
    converter.failuresLeft[walked[1]] = 3;
    converter.failureCode = -12;

    auto worker = MakeWorker();
    request.deleteSource = 1;
    request.openDestination = true;
    Run(*worker);

    // One call for the first file, three for the second and none for the third: the run ends there
    // and does not go on to the next file.
    EXPECT_EQ(converter.Sources(), (std::vector<std::string>{walked[0], walked[1], walked[1], walked[1]}));
    EXPECT_EQ(worker->Outcome().end, ExtractionEnd::Failed);
    EXPECT_EQ(worker->Outcome().text, "Failed to copy file " + walked[1] + "(-12)!");
    EXPECT_EQ(worker->Outcome().code, -12);
    EXPECT_EQ(console.Lines(), FileLines({walked[0], walked[1]}));
    EXPECT_FALSE(fs::exists(walked[0])); // went through before the failure
    EXPECT_TRUE(fs::exists(walked[1]));
    EXPECT_TRUE(fs::exists(walked[2]));
    for (const auto& path : later)
        EXPECT_TRUE(fs::exists(path)) << path;
    // A failed run does not open the destination, even though the request asked for it.
    EXPECT_TRUE(opener.opened.empty());
    EXPECT_TRUE(worker->HasFinished());
    EXPECT_FALSE(worker->IsRunning());
}

TEST_F(ExtractionWorkerTest, StopBeforeTheFirstEntryStillHandlesThatEntry) {
    auto first = DataFolder("S0000001", {"DRVX0001.rkm", "DRVX0002.rkm"});
    auto second = DataFolder("S0000002", {"DRVX0001.rkm"});
    const std::string firstFolder = ListedOrder(root, {"S0000001", "S0000002"})[0];
    // Which folder comes first decides the end state. S0000001 keeps one of its two files and so
    // stays, while S0000002 loses its only file and is removed with it.
    const auto& handled = firstFolder == "S0000001" ? first : second;

    auto worker = MakeWorker();
    request.deleteSource = 1;
    request.openDestination = true;
    // The walk polls only after an entry, so a stop asked for before the first
    // one is seen where one asked for during the first file is.
    RunStoppedAt(*worker, handled[0]);

    EXPECT_EQ(worker->Outcome().end, ExtractionEnd::Stopped);
    EXPECT_EQ(converter.Sources(), std::vector<std::string>{handled[0]});
    // Its folder's removal was tried: it goes when that file was its only one.
    EXPECT_EQ(OnLogger(firstFolder), handled.size() > 1);
    // A stopped run still opens the destination, unlike a failed one.
    EXPECT_EQ(opener.opened, std::vector<std::string>{destination.Prefix()});
    EXPECT_TRUE(worker->HasFinished());
    EXPECT_FALSE(worker->IsRunning());
}

TEST_F(ExtractionWorkerTest, SkippedEntryCountsAsAnEntryBeforeTheStopRequest) {
    Folder("S0000001");
    Folder("S0000001/DRVX0001.rkm"); // skipped: a folder named like a data file
    File("S0000001/DRVX0002.rkm");
    File("S0000001/DRVX0003.rkm");
    const std::vector<std::string> order =
        ListedOrder(root / "S0000001", {"DRVX0001.rkm", "DRVX0002.rkm", "DRVX0003.rkm"});
    // Stop during the first file listed: only the files listed up to it go.
    std::vector<std::string> expected;
    // The folder posing as a data file may be listed before or after the real files. It never
    // reaches the converter, so the first real file is where the stop is asked for and the one
    // source expected.
    for (const auto& name : order) {
        if (name == "DRVX0001.rkm")
            continue;
        expected.push_back(Source("S0000001/" + name));
        break;
    }

    auto worker = MakeWorker();
    RunStoppedAt(*worker, expected[0]);
    EXPECT_NE(worker->Outcome().end, ExtractionEnd::Failed);
    EXPECT_EQ(converter.Sources(), expected);
}

TEST_F(ExtractionWorkerTest, StopDuringAFileLetsItFinishWithItsRetries) {
    auto first = DataFolder("S0000001", {"DRVX0001.rkm"});
    auto second = DataFolder("S0000002", {"DRVX0001.rkm"});
    const std::string firstFolder = ListedOrder(root, {"S0000001", "S0000002"})[0];
    const std::string inWork = firstFolder == "S0000001" ? first[0] : second[0];
    const std::string untouched = firstFolder == "S0000001" ? second[0] : first[0];
    auto worker = MakeWorker();
    converter.failuresLeft[inWork] = 1;
    // The stop is asked for after the first attempt, which fails. The file still gets its second
    // attempt, which succeeds, so its source is deleted as usual; the other folder is not begun.
    converter.hook = [&](const std::string&) { worker->RequestStop(); };
    request.deleteSource = 1;
    request.openDestination = true;
    Run(*worker);

    EXPECT_EQ(converter.Sources(), (std::vector<std::string>{inWork, inWork}));
    EXPECT_FALSE(fs::exists(inWork));
    EXPECT_FALSE(OnLogger(firstFolder)); // removal still tried after the stop
    EXPECT_TRUE(fs::exists(untouched));
    EXPECT_NE(worker->Outcome().end, ExtractionEnd::Failed);
    EXPECT_EQ(opener.opened, std::vector<std::string>{destination.Prefix()});
    EXPECT_TRUE(worker->HasFinished());
    EXPECT_FALSE(worker->IsRunning());
}

// A stop cuts the pause before the next attempt short: with an hour's pause
// the run still ends at once, the file in hand getting its next attempt.
TEST_F(ExtractionWorkerTest, StopEndsThePauseBetweenAttemptsAtOnce) {
    auto files = DataFolder("S0000001", {"DRVX0001.rkm"});
    converter.failuresLeft[files[0]] = 1;
    // MakeWorker sets a pause of 1 ms, which would hide a stop that fails to end it, so this
    // worker is made by hand.
    auto worker = ExtractionWorker::Create(
        [this](const std::string& source, const std::string& destination, int convert,
               NameStampZone nameStamps) {
            return converter.Convert(source, destination, convert, nameStamps);
        },
        [this](const std::string& folder) { return opener.Open(folder); }, std::chrono::hours(1));
    converter.hook = [&](const std::string&) { worker->RequestStop(); };
    request.loggerRoot = root.string() + "/";
    request.destination = destination.Prefix();
    ASSERT_EQ(worker->Start(request), ExtractionStart::Started);

    // Far below the hour, far above any scheduling delay.
    ASSERT_TRUE(worker->WaitUntilFinished(std::chrono::seconds(60)));
    // Two entries show that the stop ended the pause and not the file: the second attempt was
    // still made.
    EXPECT_EQ(converter.Sources(), (std::vector<std::string>{files[0], files[0]}));
    EXPECT_NE(worker->Outcome().end, ExtractionEnd::Failed);
    EXPECT_TRUE(InDestination("DRVX0001.rkm"));
}

TEST_F(ExtractionWorkerTest, DriveWithoutDataFoldersIsASuccessfulRun) {
    // None of these makes a data folder: a data file directly on the drive, a file named like a
    // folder but with an extension, and a folder with another name.
    File("DRVX0001.rkm");
    File("S0000001.txt");
    Folder("data");
    auto worker = MakeWorker();
    request.openDestination = true;
    Run(*worker);

    EXPECT_EQ(console.Lines(), std::vector<std::string>{"No directories found!\r\n"});
    EXPECT_TRUE(converter.calls.empty());
    EXPECT_NE(worker->Outcome().end, ExtractionEnd::Failed);
    // Finding nothing counts as success, so the destination is opened as after any run that went
    // through.
    EXPECT_EQ(opener.opened, std::vector<std::string>{destination.Prefix()});
    EXPECT_TRUE(worker->HasFinished());
    EXPECT_FALSE(worker->IsRunning());
}

TEST_F(ExtractionWorkerTest, FileManagerThatCannotStartOnlyPrintsALine) {
    auto files = DataFolder("S0000001", {"DRVX0001.rkm"});
    // The files have been converted by the time the file manager is started, so its failure must
    // not turn the run into a failed one.
    opener.succeeds = false;
    auto worker = MakeWorker();
    request.openDestination = true;
    Run(*worker);

    EXPECT_EQ(console.Lines(),
              (std::vector<std::string>{"File: " + files[0] + "\r\n", "CreateProcess failed.\r\n"}));
    EXPECT_NE(worker->Outcome().end, ExtractionEnd::Failed);
    EXPECT_TRUE(worker->HasFinished());
    EXPECT_FALSE(worker->IsRunning());
}

TEST_F(ExtractionWorkerTest, LoggerGoneBeforeTheRunIsAFailureNotAnEmptyDrive) {
    // This folder is never created, so the drive cannot be listed at all. That has to differ from
    // an empty drive, which ends well with a line of its own.
    root = logger.Path() / "unplugged";
    auto worker = MakeWorker();
    request.openDestination = true;
    Run(*worker);

    EXPECT_EQ(worker->Outcome().end, ExtractionEnd::Failed);
    // The slash before the exclamation mark belongs to the prefix that Run built from root.
    EXPECT_EQ(worker->Outcome().text, "Failed to read folder " + root.string() + "/!");
    EXPECT_TRUE(console.Lines().empty());
    EXPECT_TRUE(opener.opened.empty());
    EXPECT_TRUE(worker->HasFinished());
    EXPECT_FALSE(worker->IsRunning());
}

TEST_F(ExtractionWorkerTest, FolderThatVanishesMidRunFailsOnItsNextFile) {
    auto files = DataFolder("S0000001", {"DRVX0001.rkm", "DRVX0002.rkm"});
    // Unplugging: the whole folder goes once its first file is through; the
    // listing already read still names the second.
    converter.hook = [&](const std::string& source) {
        // The hook runs after files[0] was copied but before the worker deletes it. The worker
        // then finds that source already gone, and the outcome shows that this alone does not end
        // the run.
        if (source == files[0])
            fs::remove_all(root / "S0000001");
    };
    auto worker = MakeWorker();
    request.deleteSource = 1;
    request.openDestination = true;
    Run(*worker);

    EXPECT_EQ(worker->Outcome().end, ExtractionEnd::Failed);
    // The -1 comes from the fake's copy_file, which finds no source. It is tried three times like
    // any other failure.
    EXPECT_EQ(worker->Outcome().text, "Failed to copy file " + files[1] + "(-1)!");
    EXPECT_EQ(converter.Sources(), (std::vector<std::string>{files[0], files[1], files[1], files[1]}));
    EXPECT_TRUE(opener.opened.empty());
    EXPECT_TRUE(worker->HasFinished());
    EXPECT_FALSE(worker->IsRunning());
}

TEST_F(ExtractionWorkerTest, RunOnItsOwnThreadIsWatchedByPolling) {
    auto files = DataFolder("S0000001", {"DRVX0001.rkm", "DRVX0002.rkm"});
    ManualResetEvent release(false);
    auto worker = MakeWorker();
    request.deleteSource = 1;
    request.openDestination = true;
    StartHeldInConverter(*worker, release);

    // The worker is held in the hook of the first file, so these checks cannot race with the end
    // of the run.
    EXPECT_TRUE(worker->IsRunning());
    EXPECT_FALSE(worker->HasFinished());
    EXPECT_EQ(worker->CurrentFile(), files[0]);
    // Refused while a run is on. Were it accepted, a second thread would convert the same files
    // again, which the check of the sources below would show.
    EXPECT_EQ(worker->Start(request), ExtractionStart::Busy);
    release.Set();

    while (!worker->HasFinished()) {
        // The worker may move on at any moment, so either file is a right answer here. An empty or
        // half-written name is not.
        std::string inWork = worker->CurrentFile();
        EXPECT_TRUE(inWork == files[0] || inWork == files[1]) << inWork;
        worker->WaitUntilFinished(1ms);
    }
    EXPECT_EQ(converter.Sources(), files); // one worker only: each file once
    EXPECT_EQ(worker->CurrentFile(), files[1]);
    EXPECT_EQ(worker->Outcome().end, ExtractionEnd::Ok);
    EXPECT_NE(worker->Outcome().end, ExtractionEnd::Failed);
    EXPECT_FALSE(OnLogger("S0000001"));
    EXPECT_EQ(opener.opened, std::vector<std::string>{destination.Prefix()});

    // A new run on the same worker, as the dialog makes them one after another.
    converter.hook = nullptr;
    // The first run removed S0000001 with its files, so this folder is the only data folder left
    // for the second run.
    auto more = DataFolder("S0000003", {"DRVX0001.rkm"});
    Run(*worker);
    EXPECT_EQ(converter.Sources().back(), more[0]);
}

// A large file moves the progress while it is copied: the converter's byte
// count reaches Poll as it grows, and the next file starts again from zero.
TEST_F(ExtractionWorkerTest, PollShowsTheBytesCopiedOfTheFileInWork) {
    auto files = DataFolder("S0000001", {"DRVX0001.rkm", "DRVX0002.rkm"});
    // The two events make the converter and the test take turns. The converter stores a count,
    // sets stepTaken and waits for nextStep, so Poll cannot see a later count than the one
    // expected.
    ManualResetEvent stepTaken(false);
    ManualResetEvent nextStep(false);
    std::vector<std::uint64_t> steps = {0, 256 * 1024, 512 * 1024, 600 * 1024};
    // Create also accepts a converter that takes the byte counter and a stop token, besides the
    // shorter form used by MakeWorker.
    auto worker = ExtractionWorker::Create(
        [&](const std::string&, const std::string&, int, NameStampZone,
            std::atomic<std::uint64_t>* bytesCopied, std::stop_token) {
            for (const std::uint64_t bytes : steps) {
                bytesCopied->store(bytes);
                stepTaken.Set();
                nextStep.Wait(std::chrono::milliseconds::max());
                // Reset before the next stepTaken is set, so the test's next signal cannot be
                // wiped out.
                nextStep.Reset();
            }
            return kConversionOk;
        },
        [](const std::string&) { return true; }, 1ms);
    request.loggerRoot = root.string() + "/";
    request.destination = destination.Prefix();
    ASSERT_EQ(worker->Start(request), ExtractionStart::Started);
    for (const std::string& file : files) {
        for (const std::uint64_t bytes : steps) {
            ASSERT_TRUE(stepTaken.Wait(std::chrono::milliseconds::max()));
            // Must come before nextStep is set. The other way round, it could wipe the converter's
            // next signal and leave both sides waiting for good.
            stepTaken.Reset();
            const ExtractionProgress progress = worker->Poll();
            EXPECT_EQ(progress.currentFile, file);
            EXPECT_EQ(progress.fileBytesCopied, bytes);
            nextStep.Set();
        }
    }
    ASSERT_TRUE(worker->WaitUntilFinished(std::chrono::milliseconds::max()));
    EXPECT_EQ(worker->Outcome().end, ExtractionEnd::Ok);
}

// A second start during a run is refused without wiping the stop asked for.
TEST_F(ExtractionWorkerTest, RefusedStartKeepsAPendingStopRequest) {
    auto files = DataFolder("S0000001", {"DRVX0001.rkm", "DRVX0002.rkm"});
    ManualResetEvent release(false);
    auto worker = MakeWorker();
    // The first file has been copied but its run is held, so the stop and the second start both
    // arrive during the run.
    StartHeldInConverter(*worker, release);
    worker->RequestStop();
    EXPECT_EQ(worker->Start(request), ExtractionStart::Busy);
    EXPECT_TRUE(worker->StopRequested());
    release.Set();
    ASSERT_TRUE(worker->WaitUntilFinished(std::chrono::milliseconds::max()));

    // Had the refused start cleared the stop, the run would have gone on to files[1] and ended
    // with Ok.
    EXPECT_EQ(worker->Outcome().end, ExtractionEnd::Stopped);
    EXPECT_EQ(converter.Sources(), std::vector<std::string>{files[0]});
    EXPECT_TRUE(fs::exists(files[1]));
}

// A start is allowed as soon as the worker is no longer running; by then the old
// run must have marked its end, or its late mark would end the new run early.
TEST_F(ExtractionWorkerTest, IdleShowsOnlyOnceTheRunHasMarkedItsEnd) {
    DataFolder("S0000001", {"DRVX0001.rkm"});
    auto worker = MakeWorker();
    request.loggerRoot = root.string() + "/";
    request.destination = destination.Prefix();
    // Many short runs give the race a chance to show. Nothing is deleted, so each run finds the
    // same file again, and the loop polls without a pause to look at HasFinished right after
    // IsRunning turns false.
    for (int run = 0; run < 200; ++run) {
        ASSERT_EQ(worker->Start(request), ExtractionStart::Started) << "run " << run;
        while (worker->IsRunning()) {
        }
        EXPECT_TRUE(worker->HasFinished()) << "run " << run;
    }
}

TEST_F(ExtractionWorkerTest, StateOutlivesAnOwnerThatStoppedWaiting) {
    DataFolder("S0000001", {"DRVX0001.rkm"});
    // The events are shared and the callbacks copy the pointers, so the worker's thread can use
    // them whatever the owner does. This local one hides the fixture's event of the same name.
    auto inConverter = std::make_shared<ManualResetEvent>(false);
    auto release = std::make_shared<ManualResetEvent>(false);
    auto finished = std::make_shared<ManualResetEvent>(false);
    auto worker = ExtractionWorker::Create(
        [=](const std::string&, const std::string&, int, NameStampZone) {
            inConverter->Set();
            release->Wait(std::chrono::milliseconds::max());
            return ConversionResult(0);
        },
        [=](const std::string&) {
            finished->Set();
            return true;
        },
        1ms);
    request.loggerRoot = root.string() + "/";
    request.destination = destination.Prefix();
    // The opener is called at the end of the run, so it serves as the sign that the run went on to
    // its end after the owner had let go.
    request.openDestination = true;
    ASSERT_EQ(worker->Start(request), ExtractionStart::Started);
    ASSERT_TRUE(inConverter->Wait(std::chrono::milliseconds::max()));

    // The owner's wait runs out: it asks for a stop and lets go of the worker.
    worker->RequestStop();
    // False means that the time ran out: the converter is still held, so the run cannot have
    // ended.
    EXPECT_FALSE(worker->WaitUntilFinished(1ms));
    std::weak_ptr<ExtractionWorker> watch = worker;
    worker.reset();
    // The run itself keeps the worker alive. Without that, the thread would go on with a destroyed
    // object once release is set.
    EXPECT_FALSE(watch.expired());
    release->Set();
    EXPECT_TRUE(finished->Wait(std::chrono::milliseconds::max()));
}

// Runs with PATH pointing at a folder of our own, restored afterwards.
class PathOverride {
  public:
    explicit PathOverride(const std::string& path) {
        const char* old = ::getenv("PATH");
        // An unset PATH is not the same as an empty one, so the destructor has to know which of
        // the two to put back.
        m_had = old != nullptr;
        // Copied before setenv is called, as that may change or free the string that getenv
        // returned.
        m_old = old ? old : "";
        ::setenv("PATH", path.c_str(), 1);
    }
    ~PathOverride() {
        if (m_had)
            ::setenv("PATH", m_old.c_str(), 1);
        else
            ::unsetenv("PATH");
    }

  private:
    bool m_had;
    std::string m_old;
};

TEST(OpenFolderInFileManager, PassesTheFolderAsOneArgumentWithoutAShell) {
    TempDir bin;
    const fs::path pwned = bin.Path() / "pwned";
    // A shell would split this name at its blanks and run the touch command, which would create
    // pwned. Passed as a plain argument, it arrives unchanged.
    const std::string folder = bin.Prefix() + "my data; $(touch " + pwned.string() + ") 'x'/";
    const fs::path report = bin.Path() / "report";
    // A fake xdg-open that writes its argument count and its first argument. It writes to a
    // temporary name and then renames it, so a report that exists is also complete.
    std::ofstream(bin.Path() / "xdg-open")
        << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" << report.string() << ".tmp\" && mv \""
        << report.string() << ".tmp\" \"" << report.string() << "\"\n";
    fs::permissions(bin.Path() / "xdg-open", fs::perms::owner_all);
    {
        // Our folder comes first, so its xdg-open is the one found. The system folders stay
        // because the script needs mv.
        PathOverride path(bin.Path().string() + ":/usr/bin:/bin");
        ASSERT_TRUE(OpenFolderInFileManager(folder));
    }
    // Nothing sets this event, so waiting on it is a short sleep between two looks for the report,
    // which may come after the call has returned.
    ManualResetEvent never(false);
    while (!fs::exists(report))
        never.Wait(2ms);
    // The 1 is the argument count, so the folder was not split.
    EXPECT_EQ(ReadText(report), "1|" + folder);
    EXPECT_FALSE(fs::exists(pwned));

    // The only folder on PATH does not exist, so there is no program to start and the call has to
    // say so.
    PathOverride empty(bin.Prefix() + "nothing-here");
    EXPECT_FALSE(OpenFolderInFileManager(folder));
}

// With the real converter: a logger drive of generated recordings.
class ExtractionWithConverterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directory(logger.Path() / "S0000042");
        RecordingOptions options;
        options.targetSize = 20000;
        // Seed and chainage differ, 1501 for the first file and 1502 for the second, so the
        // recordings are not made from the same options.
        for (int n = 1; n <= 2; ++n) {
            options.seed = static_cast<std::uint64_t>(n);
            options.chainage = static_cast<std::uint32_t>(1500 + n);
            const std::string path = logger.Prefix() + "S0000042/DRVX000" + std::to_string(n) + ".rkm";
            ASSERT_TRUE(WriteRecording(path, options));
        }
        // Kept in listing order, so sources[0] is the file that a run handles first.
        for (const auto& name : ListedOrder(logger.Path() / "S0000042", {"DRVX0001.rkm", "DRVX0002.rkm"}))
            sources.push_back(logger.Prefix() + "S0000042/" + name);
    }
    // Takes the converter from the test, so that it can wrap the real one and act before or after
    // a conversion.
    std::shared_ptr<ExtractionWorker> MakeWorker(ExtractionWorker::Converter converter) {
        auto worker = ExtractionWorker::Create(
            std::move(converter),
            [this](const std::string& folder) {
                opened.push_back(folder);
                return true;
            },
            1ms);
        return worker;
    }
    // Convert, delete and open are all on, so a failing run has something to hold back: sources it
    // must not delete and a destination it must not open.
    void Run(ExtractionWorker& worker, const std::string& loggerRoot) {
        const ExtractionRequest request{.loggerRoot = loggerRoot,
                                        .destination = destination.Prefix(),
                                        .convert = true,
                                        .deleteSource = true,
                                        .openDestination = true};
        ASSERT_EQ(worker.Start(request), ExtractionStart::Started);
        worker.WaitUntilFinished(std::chrono::milliseconds::max());
    }
    void Run(ExtractionWorker& worker) { Run(worker, logger.Prefix()); }
    std::vector<std::string> StoredCopies() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(destination.Path())) {
            // Stored copies have the extension in capitals, which sets them apart from the working
            // copy temp.bin and the CSV files. The comparison respects case.
            if (entry.path().extension() == ".RKM")
                names.push_back(entry.path().filename());
        }
        return names;
    }

    TempDir logger;
    TempDir destination;
    std::vector<std::string> sources; // in listing order
    std::vector<std::string> opened;
    ConsoleCapture console;
};

// The default converter counts the bytes it copies: after a run the count is
// the last file's whole size.
TEST_F(ExtractionWithConverterTest, DefaultConverterCountsTheBytesCopied) {
    auto worker = ExtractionWorker::Create();
    // No delete is asked for, because the size of the last source is read again after the run.
    const ExtractionRequest request{.loggerRoot = logger.Prefix(), .destination = destination.Prefix()};
    ASSERT_EQ(worker->Start(request), ExtractionStart::Started);
    ASSERT_TRUE(worker->WaitUntilFinished(std::chrono::milliseconds::max()));
    ASSERT_EQ(worker->Outcome().end, ExtractionEnd::Ok);
    const ExtractionProgress progress = worker->Poll();
    EXPECT_EQ(progress.currentFile, sources[1]);
    EXPECT_EQ(progress.fileBytesCopied, fs::file_size(sources[1]));
}

// The destination fills up: every attempt fails, so no source may be deleted.
TEST_F(ExtractionWithConverterTest, FullDestinationKeepsTheSourcesAndFailsTheRun) {
    // Its size sets the limit for the child: the copy fits with 100 bytes to spare, and a file
    // that grows beyond that cannot be written.
    const std::vector<std::uint8_t> before = ReadBytes(sources[0]);
    const fs::path report = logger.Path() / "report";
    // A disk that is full once the copy is in: its CSV files cannot be written.
    const ChildEnd end = RunInChild(
        [&] {
            auto worker = MakeWorker(ConvertDataFile);
            Run(*worker);
            // The child's memory is not shared with the test, so the outcome's text goes back
            // through a file. It is far shorter than the size limit.
            std::ofstream(report) << worker->Outcome().text;
            return worker->Outcome().end == ExtractionEnd::Failed && opened.empty() && worker->HasFinished()
                       ? 0
                       : 1;
        },
        FileSizeLimit(before.size() + 100));
    EXPECT_EQ(end.exitStatus, 0);
    EXPECT_EQ(ReadText(report), "Failed to copy file " + sources[0] + "(-15)!");
    EXPECT_EQ(ReadBytes(sources[0]), before);
    EXPECT_TRUE(fs::exists(sources[1]));
    // The copy itself fitted, but without its CSV files it must not be left under its final name.
    EXPECT_TRUE(StoredCopies().empty());
}

// The logger is unplugged once the first file is through: the run fails on the
// next one, keeps what went through, and does not report success.
TEST_F(ExtractionWithConverterTest, LoggerUnpluggedMidRunFailsCleanly) {
    auto worker = MakeWorker([&](const std::string& source, const std::string& destinationPrefix, int convert,
                                 NameStampZone nameStamps) {
        const ConversionResult rc = ConvertDataFile(source, destinationPrefix, convert, nameStamps);
        // This also runs after the failed attempts at the second file, where the folder has
        // already gone; remove_all does nothing for a missing path.
        fs::remove_all(logger.Path() / "S0000042");
        return rc;
    });
    Run(*worker);

    EXPECT_EQ(worker->Outcome().end, ExtractionEnd::Failed);
    EXPECT_EQ(worker->Outcome().text, "Failed to copy file " + sources[1] + "(-1)!");
    // The first file's copy stays, although the run as a whole failed.
    EXPECT_EQ(StoredCopies().size(), 1u);
    EXPECT_FALSE(fs::exists(destination.Path() / "temp.bin"));
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(worker->HasFinished());
    EXPECT_FALSE(worker->IsRunning());
}

// What a logger leaves when it loses power while recording: skipped with a line
// naming it, kept on the logger, and the files after it still go through.
TEST_F(ExtractionWithConverterTest, EmptyDataFileIsSkippedAndLeftOnTheLogger) {
    // Written after SetUp has filled sources, so it is not in that list. The walk still finds it,
    // as its name fits the pattern.
    const std::string empty = logger.Prefix() + "S0000042/DRVX0000.rkm";
    WriteBytes(empty, {});
    auto worker = MakeWorker(ConvertDataFile);
    Run(*worker);

    EXPECT_EQ(worker->Outcome().end, ExtractionEnd::Ok) << worker->Outcome().text;
    // A skipped empty file is not counted here, although it stays on the logger.
    EXPECT_EQ(worker->Outcome().keptSources, 0);
    EXPECT_TRUE(fs::exists(empty));
    EXPECT_FALSE(fs::exists(sources[0]));
    EXPECT_FALSE(fs::exists(sources[1]));
    EXPECT_EQ(StoredCopies().size(), 2u);
    const std::vector<std::string> lines = console.Lines();
    // Counted instead of compared by position, because the empty file may be listed before,
    // between or after the others.
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "Empty data file skipped, left on the logger: " + empty + "\r\n"),
              1);
    EXPECT_EQ(opened, std::vector<std::string>{destination.Prefix()});
}

// A source that grows after it was copied would lose its tail with the delete.
TEST_F(ExtractionWithConverterTest, SourceChangedAfterItWasCopiedIsKept) {
    const std::vector<std::uint8_t> before = ReadBytes(sources[0]);
    auto worker = MakeWorker([&](const std::string& source, const std::string& destinationPrefix, int convert,
                                 NameStampZone nameStamps) {
        const ConversionResult rc = ConvertDataFile(source, destinationPrefix, convert, nameStamps);
        // The four bytes are added once the conversion is done and before the worker deletes the
        // source, which is the gap that the worker has to check.
        if (source == sources[0])
            std::ofstream(source, std::ios::binary | std::ios::app) << "tail";
        return rc;
    });
    Run(*worker);

    EXPECT_NE(worker->Outcome().end, ExtractionEnd::Failed);
    // The kept file is counted and named in a line, while the run still goes on to the second
    // source and deletes that one.
    EXPECT_EQ(worker->Outcome().keptSources, 1);
    EXPECT_EQ(ReadBytes(sources[0]).size(), before.size() + 4);
    EXPECT_FALSE(fs::exists(sources[1]));
    const std::vector<std::string> lines = console.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "Source changed after it was copied, kept on the logger: " + sources[0] + "\r\n"),
              1);
}

// A signal ends the program while the first file is converted: the conversion
// stops between two records and is not tried again, no CSV file of it is left
// and no copy stored, no source is deleted, no later file is begun, the
// destination is not opened and its lock is given back.
TEST_F(ExtractionWithConverterTest, StopNowCutsTheFileInWorkShort) {
    const std::vector<std::uint8_t> firstBytes = ReadBytes(sources[0]);
    ManualResetEvent inConverter(false);
    // Raised on the worker's thread and read by the test, hence atomic.
    std::atomic<int> calls{0};
    auto worker = ExtractionWorker::Create(
        [&](const std::string& source, const std::string& destinationPrefix, int convert,
            NameStampZone nameStamps, std::atomic<std::uint64_t>* bytesCopied, std::stop_token stop) {
            ++calls;
            inConverter.Set();
            // Held until the stop, so that it comes while this file is in work.
            std::mutex mutex;
            std::condition_variable_any never;
            std::unique_lock lock(mutex);
            // The condition is never true, so only the stop ends this wait. The form with a stop
            // token wakes by itself and needs no notify.
            never.wait(lock, stop, [] { return false; });
            return ConvertDataFileCountingBytes(source, destinationPrefix, convert, nameStamps, bytesCopied,
                                                stop);
        },
        [this](const std::string& folder) {
            opened.push_back(folder);
            return true;
        },
        1ms);
    const ExtractionRequest request{.loggerRoot = logger.Prefix(),
                                    .destination = destination.Prefix(),
                                    .convert = true,
                                    .deleteSource = true,
                                    .openDestination = true};
    ASSERT_EQ(worker->Start(request), ExtractionStart::Started);
    ASSERT_TRUE(inConverter.Wait(std::chrono::milliseconds::max()));
    // Unlike RequestStop, this one reaches the converter through its stop token and does not let
    // the file in hand finish.
    worker->RequestStopNow();
    ASSERT_TRUE(worker->WaitUntilFinished(std::chrono::milliseconds::max()));

    const ExtractionOutcome outcome = worker->Outcome();
    EXPECT_EQ(outcome.end, ExtractionEnd::Stopped);
    EXPECT_EQ(outcome.cutShort, sources[0]);
    EXPECT_EQ(outcome.text, "");
    // A conversion cut short is not a failed attempt, so there is no second call.
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(ReadBytes(sources[0]), firstBytes);
    EXPECT_TRUE(fs::exists(sources[1]));
    EXPECT_TRUE(opened.empty());
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(destination.Path()))
        left.insert(entry.path().filename());
    // Just the working copy may remain: no CSV file, no stored copy and no lock file. It holds the
    // whole source, although the stop had been asked for before the conversion began.
    EXPECT_EQ(left, std::set<std::string>{"temp.bin"});
    EXPECT_EQ(ReadBytes(destination.Path() / "temp.bin"), firstBytes);
}

// Two runs into one folder would share its working copy: the second is refused
// at once, with the logger's files untouched, while the first goes on.
TEST_F(ExtractionWithConverterTest, SecondRunIntoABusyDestinationFailsAtOnce) {
    ManualResetEvent inConverter(false), release(false);
    auto first = MakeWorker([&](const std::string& source, const std::string& destinationPrefix, int convert,
                                NameStampZone nameStamps) {
        // Held before ConvertDataFile is called, so the destination is busy through the run's own
        // lock and not through one taken by a conversion.
        inConverter.Set();
        release.Wait(std::chrono::milliseconds::max());
        return ConvertDataFile(source, destinationPrefix, convert, nameStamps);
    });
    const ExtractionRequest firstRequest{.loggerRoot = logger.Prefix(),
                                         .destination = destination.Prefix(),
                                         .convert = true,
                                         .deleteSource = true,
                                         .openDestination = true};
    ASSERT_EQ(first->Start(firstRequest), ExtractionStart::Started);
    ASSERT_TRUE(inConverter.Wait(std::chrono::milliseconds::max()));

    // A second logger of its own, so the destination is the one thing that the two runs share.
    TempDir otherLogger;
    fs::create_directory(otherLogger.Path() / "S0000001");
    const std::string otherSource = otherLogger.Prefix() + "S0000001/DRVX0001.rkm";
    RecordingOptions options;
    options.targetSize = 5000;
    options.chainage = 900;
    ASSERT_TRUE(WriteRecording(otherSource, options));
    const std::vector<std::uint8_t> otherBytes = ReadBytes(otherSource);
    int converted = 0;
    auto second = MakeWorker([&](const std::string& source, const std::string& destinationPrefix, int convert,
                                 NameStampZone nameStamps) {
        ++converted;
        return ConvertDataFile(source, destinationPrefix, convert, nameStamps);
    });
    Run(*second, otherLogger.Prefix());

    EXPECT_EQ(second->Outcome().end, ExtractionEnd::Failed);
    // No file was tried, so there is no converter code to report, and the text alone gives the
    // cause.
    EXPECT_EQ(second->Outcome().code, 0);
    EXPECT_EQ(second->Outcome().text, "destination is in use by another extraction");
    EXPECT_EQ(converted, 0);
    EXPECT_EQ(ReadBytes(otherSource), otherBytes);
    // Neither run may have opened the destination: the second was refused and the first is still
    // held.
    EXPECT_TRUE(opened.empty());
    // Nor may a lone conversion slip in.
    EXPECT_EQ(ConvertDataFile(otherSource, destination.Prefix(), 1, NameStampZone::Local), kDestinationInUse);

    release.Set();
    ASSERT_TRUE(first->WaitUntilFinished(std::chrono::milliseconds::max()));
    EXPECT_EQ(first->Outcome().end, ExtractionEnd::Ok);
    EXPECT_EQ(StoredCopies().size(), 2u);
    Run(*second, otherLogger.Prefix()); // the folder is free again
    EXPECT_EQ(second->Outcome().end, ExtractionEnd::Ok) << second->Outcome().text;
    // Two copies from the first run and one from the second, which gets through now that the first
    // has ended.
    EXPECT_EQ(StoredCopies().size(), 3u);
    EXPECT_FALSE(fs::exists(destination.Path() / ".kelsit.lock"));
}
