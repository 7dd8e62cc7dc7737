#include "logger/LoggerDataFiles.h"
#include "DataFileFixtures.h"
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
