#include "logger/LoggerDataFiles.h"
#include "DataFileFixtures.h"
#include "OrdinaryPermissions.h"
#include "TempDir.h"
#include "convert/CopyName.h"

#include <gtest/gtest.h>

using namespace kelsit;
namespace fs = std::filesystem;

namespace {

void Touch(const fs::path& path, const std::string& text = "x") {
    fs::create_directories(path.parent_path());
    WriteBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(LoggerDataFilesTest, TheLoggersFilesAsTheExtractionFindsThem) {
    TempDir root;
    Touch(root.Path() / "S0000001" / "DRVX0001.rkm");
    Touch(root.Path() / "S0000001" / "drvx2.RKM");
    Touch(root.Path() / "S0000001" / "notes.txt");
    Touch(root.Path() / "S0000002" / "DRVX0003.rkm");
    fs::create_directories(root.Path() / "S0000002" / "DRVX0009.rkm"); // a folder, skipped
    Touch(root.Path() / "S0000003.txt" / "DRVX0004.rkm");              // not a data folder
    Touch(root.Path() / "SFILE");                                      // a file named like a folder
    const RecordingList list = ListLoggerDataFiles(root.Prefix());
    EXPECT_EQ(Sorted(list.files), (std::vector<std::string>{root.Prefix() + "S0000001/DRVX0001.rkm",
                                                            root.Prefix() + "S0000001/drvx2.RKM",
                                                            root.Prefix() + "S0000002/DRVX0003.rkm"}));
    EXPECT_TRUE(list.unreadable.empty());
    EXPECT_EQ(ListLoggerDataFiles(root.Prefix() + "missing/").unreadable.size(), 1u);
}

TEST(LoggerDataFilesTest, RecordingsUnderFoldersAndFilesNamedDirectly) {
    TempDir top;
    Touch(top.Path() / "b" / "0000042_001500_20140419_145607.RKM");
    Touch(top.Path() / "a" / "deep" / "DRVX0001.rkm");
    Touch(top.Path() / "a" / "0000042_001500_20140419_145607_HDR.CSV");
    Touch(top.Path() / "a" / "temp.bin");
    fs::create_symlink(top.Path() / "b", top.Path() / "a" / "link");
    const std::string named = top.Prefix() + "anything.bin";
    Touch(named);
    const RecordingList list = FindRecordings({top.Path().string(), named});
    EXPECT_EQ(list.files,
              (std::vector<std::string>{top.Prefix() + "a/deep/DRVX0001.rkm",
                                        top.Prefix() + "b/0000042_001500_20140419_145607.RKM", named}));
}

// A folder the user may not read, named or met on the way, is among the
// unreadable and the rest is still searched, rather than passed over unsaid.
TEST(LoggerDataFilesTest, AFolderThatCannotBeReadIsNamedAndTheRestSearched) {
    TempDir top;
    Touch(top.Path() / "a" / "DRVX0001.rkm");
    Touch(top.Path() / "locked" / "deep" / "DRVX0002.rkm");
    Touch(top.Path() / "z" / "DRVX0003.rkm");
    fs::permissions(top.Path() / "locked", fs::perms::none);
    const OrdinaryPermissions ordinary;
    if (!OrdinaryPermissions::Refused(top.Prefix() + "locked"))
        GTEST_SKIP() << "this user reads a folder without read permission";
    const RecordingList list = FindRecordings({top.Path().string()});
    EXPECT_EQ(list.files,
              (std::vector<std::string>{top.Prefix() + "a/DRVX0001.rkm", top.Prefix() + "z/DRVX0003.rkm"}));
    EXPECT_EQ(list.unreadable, std::vector<std::string>{top.Prefix() + "locked"});
    const RecordingList named = FindRecordings({top.Prefix() + "locked"});
    EXPECT_TRUE(named.files.empty());
    EXPECT_EQ(named.unreadable, std::vector<std::string>{top.Prefix() + "locked"});
    fs::permissions(top.Path() / "locked", fs::perms::owner_all); // for the clean-up
}

TEST(LoggerDataFilesTest, CopyNameFollowsTheConvertersChoice) {
    TempDir dest;
    TempDir source;
    const std::string recording = source.Prefix() + "DRVX0001.rkm";
    Touch(recording, "recording A");
    const std::string stem = dest.Prefix() + "0000042_001500_20140419_145607";

    CopyPlace place = ChooseCopyStem(stem, recording);
    EXPECT_EQ(place.stem, stem);
    EXPECT_FALSE(place.alreadyStored);

    Touch(stem + ".RKM", "recording B");
    place = ChooseCopyStem(stem, recording);
    EXPECT_EQ(place.stem, stem + "_2");
    EXPECT_FALSE(place.alreadyStored);

    Touch(stem + "_2.RKM", "recording A");
    place = ChooseCopyStem(stem, recording);
    EXPECT_EQ(place.stem, stem + "_2");
    EXPECT_TRUE(place.alreadyStored);
}

// The walk tells its visitor each step; a step that ends it, a stop between
// entries and a drive without data folders each end it in their own way.
TEST(LoggerDataFilesTest, WalkReportsEachStepAndEndsWhereItsVisitorSays) {
    TempDir root;
    Touch(root.Path() / "S0000001" / "DRVX0001.rkm");
    Touch(root.Path() / "S0000001" / "DRVX0002.rkm");
    Touch(root.Path() / "S0000002" / "DRVX0003.rkm");
    std::vector<std::string> steps;
    LoggerWalkVisitor visitor;
    visitor.file = [&](const std::string& path) {
        steps.push_back("file " + fs::path(path).filename().string());
        return WalkStep::Continue;
    };
    visitor.folderDone = [&](const std::string& path, const std::string& name) {
        EXPECT_EQ(path, root.Prefix() + name);
        steps.push_back("done " + name);
    };
    EXPECT_EQ(WalkLoggerData(root.Prefix(), visitor), LoggerWalkEnd::Walked);
    EXPECT_EQ(Sorted(steps), (std::vector<std::string>{"done S0000001", "done S0000002", "file DRVX0001.rkm",
                                                       "file DRVX0002.rkm", "file DRVX0003.rkm"}));

    // A file step that ends the walk: nothing after it, not even its folder's end.
    steps.clear();
    visitor.file = [&](const std::string& path) {
        steps.push_back("file " + fs::path(path).filename().string());
        return WalkStep::End;
    };
    EXPECT_EQ(WalkLoggerData(root.Prefix(), visitor), LoggerWalkEnd::Ended);
    ASSERT_EQ(steps.size(), 1u);

    // A stop is asked after each entry that has a successor; the folder in
    // hand still ends, and the root's listing stops at its next entry.
    steps.clear();
    int asked = 0;
    visitor.file = [&](const std::string& path) {
        steps.push_back("file " + fs::path(path).filename().string());
        return WalkStep::Continue;
    };
    visitor.stopRequested = [&] {
        ++asked;
        return true;
    };
    EXPECT_EQ(WalkLoggerData(root.Prefix(), visitor), LoggerWalkEnd::Walked);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].substr(0, 5), "file ");
    EXPECT_EQ(steps[1].substr(0, 5), "done ");
    EXPECT_GE(asked, 1);

    // A listing that cannot be read goes to unreadable, which may end the walk.
    std::vector<std::string> unreadable;
    LoggerWalkVisitor failing;
    failing.unreadable = [&](const std::string& path) {
        unreadable.push_back(path);
        return WalkStep::End;
    };
    EXPECT_EQ(WalkLoggerData(root.Prefix() + "missing/", failing), LoggerWalkEnd::Ended);
    EXPECT_EQ(unreadable, std::vector<std::string>{root.Prefix() + "missing/"});

    TempDir empty;
    Touch(empty.Path() / "S0000001.txt" / "DRVX0001.rkm");
    EXPECT_EQ(WalkLoggerData(empty.Prefix(), {}), LoggerWalkEnd::NoFolders);
}
