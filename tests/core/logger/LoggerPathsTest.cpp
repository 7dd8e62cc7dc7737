/*
 * Checks which paths count as lying on the logger drive, and that a folder given by the user is
 * found as the logger. The path cases build a small real tree with a symlink, because links and
 * ".." have to be resolved before comparing.
 */
#include "logger/LoggerPaths.h"
#include "TempDir.h"
#include "logger/LoggerDrive.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace kelsit;
namespace fs = std::filesystem;

TEST(LiesOnLoggerDrive, IsDecidedOnCanonicalPaths) {
    TempDir base; // holds drive/, drive2/, other/ and link -> drive
    fs::create_directories(base.Path() / "drive/S0000001");
    fs::create_directories(base.Path() / "drive2");
    fs::create_directories(base.Path() / "other");
    fs::create_directory_symlink(base.Path() / "drive", base.Path() / "link");
    // The root ends in a slash, yet "drive" without one must count as inside, while "drive2" must
    // not, though it begins with the same letters.
    const std::string root = base.Prefix() + "drive/";
    const struct {
        const char* path;
        bool inside;
    } cases[] = {
        {"drive", true},
        {"drive/", true},
        {"drive/S0000001", true},
        {"drive/new/deeper", true}, // a folder not made yet
        {"link/S0000001", true},
        {"other/../drive/S0000001", true},
        {"drive2", false}, // a sibling whose name starts the same
        {"", false},       // the parent
        {"drive/../other", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LiesOnLoggerDrive(base.Prefix() + c.path, root), c.inside) << c.path;
    EXPECT_TRUE(LiesOnLoggerDrive("/tmp", "/")); // a logger mounted at the root holds everything
}

TEST(MakeLoggerDriveTable, PutsTheGivenFolderFirstAsTheLogger) {
    TempDir folder;
    // Whatever drives the machine has, the given folder is listed first and so wins.
    LoggerDrive drive(MakeLoggerDriveTable(folder.Path().string()));
    drive.Locate();
    EXPECT_EQ(drive.m_found, 1);
    EXPECT_EQ(drive.m_rootPath, folder.Prefix());
    EXPECT_TRUE(IsExistingFolder(folder.Path().string()));
    EXPECT_FALSE(IsExistingFolder((folder.Path() / "missing").string()));
}
