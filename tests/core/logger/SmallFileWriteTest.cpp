/*
 * Crosses the two logger-file writers with a set of obstacles and checks that each write is
 * refused with the path and kind of what blocks it. Each pairing gets a fresh temporary tree
 * holding a drive folder and, beside it, an outside folder with one known file. The write runs in
 * a child process under a time limit, and the parent then inspects both folders. The remaining
 * tests cover a device given directly and the messages built from the results.
 */
#include "io/SmallFileWrite.h"
#include "ChildProcess.h"
#include "TempDir.h"
#include "logger/CalibrationFile.h"
#include "logger/ScheduleFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>

using namespace kelsit;
namespace fs = std::filesystem;

namespace {

// Contents of the file outside the drive; a write or truncation that followed a link would show as
// a difference from these bytes.
const std::vector<std::uint8_t> kOutsideBytes = {'k', 'e', 'e', 'p'};

// The two files we write onto the logger, each as its tool writes it.
struct Writer {
    const char* name;
    // Must be the folder that path puts its file in: the test creates it beforehand and expects
    // its name back when the folder itself is the obstacle.
    std::string folder; // under the drive's root
    std::function<std::string(const std::string& root)> path;
    std::function<SmallFileWriteResult(const std::string& path)> write;
};

const Writer kWriters[] = {
    {"schedule", "schedule",
     [](const std::string& root) { return ScheduleFilePath(root, ScheduleFileName(2)); },
     [](const std::string& path) { return WriteScheduleFile(path, ScheduleSettings{}); }},
    {"calibration", "state", [](const std::string& root) { return CalibrationFilePath(root); },
     [](const std::string& path) { return WriteCalibrationFile(path, 0x10, 4000); }},
};

// What the test puts in the way; outside is a folder beside the drive.
struct Oddity {
    const char* name;
    // Called when folder, outside and outside/victim.bin exist but file does not, so it can create
    // its entry without clearing the name first.
    std::function<void(const fs::path& folder, const fs::path& file, const fs::path& outside)> make;
    // Selects which path the result must name, and whether the entry at the file's path is
    // compared again after the write.
    bool folderInTheWay; // else the file is
    EntryKind kind;
};

const Oddity kOddities[] = {
    {"link to a file outside",
     [](const fs::path&, const fs::path& file, const fs::path& outside) {
         fs::create_symlink(outside / "victim.bin", file);
     },
     false, EntryKind::SymbolicLink},
    {"dangling link",
     [](const fs::path&, const fs::path& file, const fs::path& outside) {
         // The target does not exist, so an open that creates files would follow the link and make
         // new.bin outside; the count of entries there would reveal it.
         fs::create_symlink(outside / "new.bin", file);
     },
     false, EntryKind::SymbolicLink},
    {"link to a device",
     [](const fs::path&, const fs::path& file, const fs::path&) { fs::create_symlink("/dev/null", file); },
     false, EntryKind::SymbolicLink},
    {"hard link to a file outside",
     [](const fs::path&, const fs::path& file, const fs::path& outside) {
         // A hard link has the type of a regular file, so a check of the type alone would let it
         // pass; the link count is what sets it apart.
         fs::create_hard_link(outside / "victim.bin", file);
     },
     false, EntryKind::HardLink},
    {"FIFO",
     [](const fs::path&, const fs::path& file, const fs::path&) {
         // Opening a FIFO for writing blocks while nobody reads it, which is why the write under
         // test runs in a child with a time limit.
         ASSERT_EQ(::mkfifo(file.c_str(), 0666), 0);
     },
     false, EntryKind::Fifo},
    {"folder under the name",
     [](const fs::path&, const fs::path& file, const fs::path&) { fs::create_directory(file); }, false,
     EntryKind::Folder},
    {"folder is a link to one outside",
     [](const fs::path& folder, const fs::path&, const fs::path& outside) {
         // The folder is still empty, so a plain remove suffices, and its name must be free before
         // the link can take it.
         fs::remove(folder);
         fs::create_directory_symlink(outside, folder);
     },
     true, EntryKind::SymbolicLink},
};

} // namespace

// Whatever is in the way is refused at once, named, and left as it was; nothing
// outside the drive is written or created.
TEST(SmallFileWrite, RefusesWhatIsInTheWayAndTouchesNothingOutside) {
    for (const Writer& writer : kWriters) {
        for (const Oddity& oddity : kOddities) {
            SCOPED_TRACE(std::string(writer.name) + ": " + oddity.name);
            TempDir temp;
            const fs::path drive = temp.Path() / "drive", outside = temp.Path() / "outside";
            fs::create_directories(drive / writer.folder);
            fs::create_directory(outside);
            WriteBytes(outside / "victim.bin", kOutsideBytes);
            const std::string path = writer.path(drive.string() + "/");
            oddity.make(drive / writer.folder, path, outside);
            // symlink_status looks at the entry itself and not at a link's target, so a link
            // replaced by a regular file would be noticed below.
            const fs::file_type before = fs::symlink_status(path).type();

            // A write that waits on the FIFO ends at the alarm.
            const ChildEnd end = RunInChild(
                [&] {
                    // The checks are folded into the exit status, 0 for a full match and 1
                    // otherwise, because that is what the parent gets back from the child.
                    const SmallFileWriteResult result = writer.write(path);
                    const std::string expected =
                        oddity.folderInTheWay ? (drive / writer.folder).string() : path;
                    return result.outcome == SmallFileWrite::InTheWay && result.inTheWay == expected &&
                                   result.inTheWayKind == oddity.kind
                               ? 0
                               : 1;
                },
                {std::nullopt, 10});
            // Empty when a signal ended the child, as the alarm does to a write that hangs.
            ASSERT_TRUE(end.exitStatus) << "killed by signal " << end.signal;
            EXPECT_EQ(*end.exitStatus, 0);
            EXPECT_EQ(ReadBytes(outside / "victim.bin"), kOutsideBytes);
            // Together with the count of one below, this proves victim.bin is still the sole
            // entry: neither a dangling link's target nor a file written through a linked folder
            // has appeared.
            EXPECT_EQ(fs::directory_iterator(outside)->path().filename(), "victim.bin");
            EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
            // With a linked folder, path leads into outside, which the checks above already cover.
            if (!oddity.folderInTheWay) {
                EXPECT_EQ(fs::symlink_status(path).type(), before);
            }
        }
    }
}

// A device is never opened, let alone written.
TEST(SmallFileWrite, RefusesADevice) {
    const SmallFileWriteResult result = WriteSmallFileDurably("/dev/null", {});
    EXPECT_EQ(result.outcome, SmallFileWrite::InTheWay);
    EXPECT_EQ(result.inTheWayKind, EntryKind::Device);
    EXPECT_EQ(DescribeSmallFileWrite(result, "/dev/null"),
              "'/dev/null' is a device, not a regular file: nothing written");
}

TEST(SmallFileWrite, DescribesEachOutcomeNamingThePath) {
    TempDir temp;
    fs::create_directory(temp.Path() / "schedule");
    const std::string path = temp.Prefix() + "schedule/sch1.bin";
    fs::create_symlink("elsewhere", path);
    EXPECT_EQ(DescribeSmallFileWrite(WriteScheduleFile(path, ScheduleSettings{}), path),
              "'" + path + "' is a symbolic link, not a regular file: nothing written");
    // The state folder is never created in this tree, so the open fails with ENOENT. That is a
    // different outcome from an obstacle, and its message ends with the system's own error text.
    const std::string missing = temp.Prefix() + "state/recal.bin";
    const SmallFileWriteResult cannot = WriteCalibrationFile(missing, 1, 1);
    EXPECT_EQ(cannot.outcome, SmallFileWrite::CannotOpen);
    EXPECT_EQ(DescribeSmallFileWrite(cannot, missing),
              "cannot open '" + missing + "': No such file or directory");
}
