/*
 * Runs LoggerDrive and the folder-first table against a scripted list of drives, so the outcome
 * does not depend on what is plugged into the machine. A test fills the table, calls Locate, then
 * checks the return value, m_found and m_rootPath. Test and drive share the table through a
 * shared_ptr, so a list changed between two Locate calls is what the next scan sees. The
 * FolderFirstDriveTable tests mostly read the combined list directly.
 */
#include "logger/LoggerDrive.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace kelsit;

namespace {

// A drive table whose list the test sets, or makes unreadable, between scans.
class ScriptedDriveTable final : public DriveTable {
  public:
    // Returns a copy, so a scan holds no reference into a list the test replaces later.
    std::optional<std::vector<DriveRoot>> ListRoots() const override { return roots; }
    // Starts as a readable table without drives; nullopt would mean the table cannot be read.
    std::optional<std::vector<DriveRoot>> roots = std::vector<DriveRoot>{};
};

// Must differ from LoggerVolumeSerial, or the removable drive carrying it would be found.
const std::uint32_t kOther = 0x12345678;

} // namespace

TEST(LoggerDrive, StartsNotFoundAtSlash) {
    LoggerDrive drive(std::make_shared<ScriptedDriveTable>());
    EXPECT_EQ(drive.m_rootPath, "/");
    EXPECT_EQ(drive.m_found, 0);
}

TEST(LoggerDrive, LocateFollowsListOrderAndSkipRules) {
    // A match needs both the removable flag and the logger's serial; an entry without a serial is
    // passed over and the scan goes on. List order decides, not the name: /media/b/ beats
    // /media/a/.
    const struct {
        const char* name;
        std::vector<DriveRoot> roots;
        int found;
        const char* rootPath;
    } cases[] = {
        {"no drive at all", {}, 0, "/"},
        {"no removable drive", {{"/", false, kOther}, {"/home/", false, std::nullopt}}, 0, "/"},
        {"removable with another serial", {{"/media/a/", true, kOther}}, 0, "/"},
        {"fixed drive carrying the serial", {{"/data/", false, LoggerVolumeSerial}}, 0, "/"},
        {"empty card reader before the logger",
         {{"/media/card/", true, std::nullopt}, {"/media/rkm/", true, LoggerVolumeSerial}},
         1,
         "/media/rkm/"},
        {"two loggers: the earlier wins",
         {{"/", false, LoggerVolumeSerial},
          {"/media/b/", true, LoggerVolumeSerial},
          {"/media/a/", true, LoggerVolumeSerial}},
         1,
         "/media/b/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto table = std::make_shared<ScriptedDriveTable>();
        table->roots = c.roots;
        LoggerDrive drive(table);
        EXPECT_EQ(drive.Locate(), c.found);
        EXPECT_EQ(drive.m_found, c.found);
        EXPECT_EQ(drive.m_rootPath, c.rootPath);
    }
}

TEST(LoggerDrive, UnpluggedResetsRootUnreadableListKeepsIt) {
    auto table = std::make_shared<ScriptedDriveTable>();
    LoggerDrive drive(table);

    table->roots = std::vector<DriveRoot>{{"/media/rkm/", true, LoggerVolumeSerial}};
    ASSERT_EQ(drive.Locate(), 1);

    // An unreadable list clears m_found but keeps the last root.
    table->roots.reset();
    EXPECT_EQ(drive.Locate(), 0);
    EXPECT_EQ(drive.m_found, 0);
    EXPECT_EQ(drive.m_rootPath, "/media/rkm/");

    // This list is readable and holds no logger, so the root falls back to "/".
    table->roots = std::vector<DriveRoot>{{"/media/card/", true, std::nullopt}};
    EXPECT_EQ(drive.Locate(), 0);
    EXPECT_EQ(drive.m_found, 0);
    EXPECT_EQ(drive.m_rootPath, "/");

    table->roots = std::vector<DriveRoot>{{"/media/rkm2/", true, LoggerVolumeSerial}};
    EXPECT_EQ(drive.Locate(), 1);
    EXPECT_EQ(drive.m_rootPath, "/media/rkm2/");
}

TEST(FolderFirstDriveTable, PutsFolderFirstAsTheLogger) {
    TempDir temp;
    auto next = std::make_shared<ScriptedDriveTable>();
    next->roots =
        std::vector<DriveRoot>{{"/", false, std::nullopt}, {"/media/rkm/", true, LoggerVolumeSerial}};

    const std::string folder = temp.Path().string();
    std::optional<std::vector<DriveRoot>> roots = MakeFolderFirstDriveTable(folder, next)->ListRoots();
    ASSERT_TRUE(roots);
    ASSERT_EQ(roots->size(), 3u);
    EXPECT_EQ((*roots)[0].rootPath, folder + "/");
    EXPECT_TRUE((*roots)[0].removable);
    EXPECT_EQ((*roots)[0].volumeSerial, LoggerVolumeSerial);
    EXPECT_EQ((*roots)[1].rootPath, "/");
    EXPECT_EQ((*roots)[2].rootPath, "/media/rkm/");

    // The folder already ends in a slash here and must not gain a second one. It wins over
    // /media/rkm/ by standing first.
    LoggerDrive drive(MakeFolderFirstDriveTable(folder + "/", next));
    EXPECT_EQ(drive.Locate(), 1);
    EXPECT_EQ(drive.m_rootPath, folder + "/");
}

TEST(FolderFirstDriveTable, StandsAloneWhenNextIsMissingOrUnreadable) {
    auto unreadable = std::make_shared<ScriptedDriveTable>();
    unreadable->roots.reset();
    // Both elements are spelled as the same pointer type because a braced list in a range-for
    // needs one element type.
    for (std::shared_ptr<const DriveTable> next :
         {std::shared_ptr<const DriveTable>(), std::shared_ptr<const DriveTable>(unreadable)}) {
        std::optional<std::vector<DriveRoot>> roots =
            MakeFolderFirstDriveTable("/srv/card", next)->ListRoots();
        ASSERT_TRUE(roots);
        ASSERT_EQ(roots->size(), 1u);
        EXPECT_EQ((*roots)[0].rootPath, "/srv/card/");
    }
}

TEST(FolderFirstDriveTable, RelativeFolderBecomesAbsolute) {
    std::optional<std::vector<DriveRoot>> roots =
        MakeFolderFirstDriveTable("card/./copy", nullptr)->ListRoots();
    ASSERT_TRUE(roots);
    EXPECT_EQ((*roots)[0].rootPath, (std::filesystem::current_path() / "card/copy").string() + "/");
}
