/*
 * Builds small pretend system trees and checks what the drive table lists from them: mount points,
 * removable flags and volume serials. In such a tree a mount line carries device numbers that lead
 * through a sysfs link to the disk's flag, while a by-uuid link ties a device to the name its
 * serial comes from. Further tests let LoggerDrive choose from such a table, list the real
 * system's mounts, and check the conversion of UUID text to a serial. The order of AddMount calls
 * matters, since it becomes the order of the mount table.
 */
#include "TempDir.h"
#include "logger/DriveTable.h"
#include "logger/LoggerDrive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace kelsit;
namespace fs = std::filesystem;

namespace {

// A pretend /proc, /sys and /dev laid out as the kernel and udev lay them out,
// with relative links, so the table resolves them inside the temporary tree.
class FakeSystem {
  public:
    // Makes the folders the Add methods place their links in. The mount table itself does not
    // exist until the first AddMount.
    explicit FakeSystem(const fs::path& root) : m_root(root) {
        fs::create_directories(m_root / "proc/self");
        fs::create_directories(m_root / "sys/dev/block");
        fs::create_directories(m_root / "dev/disk/by-uuid");
    }

    void AddDisk(const std::string& disk, const std::string& majorMinor, bool removable) {
        const fs::path folder = m_root / "sys/devices/pci0000:00/usb1" / disk / "block" / disk;
        fs::create_directories(folder);
        WriteText(folder / "removable", removable ? "1\n" : "0\n");
        // The target is relative to the link's own folder: two levels up from sys/dev/block is
        // sys, so it resolves to the folder made above and never to the real /sys.
        fs::create_symlink(fs::path("../../devices/pci0000:00/usb1") / disk / "block" / disk,
                           m_root / "sys/dev/block" / majorMinor);
        // An empty regular file stands in for the device node, giving by-uuid links something to
        // resolve to.
        WriteText(m_root / "dev" / disk, "");
    }

    // The partition's own folder has no removable flag; only its disk's has.
    void AddPartition(const std::string& disk, const std::string& partition, const std::string& majorMinor) {
        // Nested in the disk's folder as in sysfs: for sdd1 it ends in sdd/block/sdd/sdd1, so the
        // flag written by AddDisk lies one level up.
        const fs::path folder = m_root / "sys/devices/pci0000:00/usb1" / disk / "block" / disk / partition;
        fs::create_directories(folder);
        WriteText(folder / "partition", "1\n");
        fs::create_symlink(fs::path("../../devices/pci0000:00/usb1") / disk / "block" / disk / partition,
                           m_root / "sys/dev/block" / majorMinor);
        WriteText(m_root / "dev" / partition, "");
    }

    // Links dev/disk/by-uuid/<uuid> to ../../<device>, which is dev/<device>. A UUID can be added
    // once per tree, as creating a link under a taken name throws.
    void AddUuid(const std::string& uuid, const std::string& device) {
        fs::create_symlink(fs::path("../..") / device, m_root / "dev/disk/by-uuid" / uuid);
    }

    // Appends one line in the mountinfo format and rewrites the file. The mount point must come
    // already escaped, since spaces separate the fields. fsRoot is the folder of the volume that
    // the mount shows, "/" for the whole of it.
    void AddMount(const std::string& majorMinor, const std::string& escapedMountPoint,
                  const std::string& source, const std::string& fsRoot = "/") {
        // The first mount of the desk below becomes "20 1 8:1 / / rw,nosuid shared:0 - vfat
        // /dev/sda1 rw"; the next gets the number 21.
        m_mountInfo += std::to_string(20 + m_mounts) + " 1 " + majorMinor + " " + fsRoot + " " +
                       escapedMountPoint + " rw,nosuid shared:" + std::to_string(m_mounts) + " - vfat " +
                       source + " rw\n";
        ++m_mounts;
        WriteText(m_root / "proc/self/mountinfo", m_mountInfo);
    }

    std::string Root() const { return m_root.string(); }

  private:
    static void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

    fs::path m_root;
    std::string m_mountInfo;
    int m_mounts = 0;
};

// A typical desk: the system disk (which happens to carry the logger's serial),
// kernel file systems, an empty card reader, a USB stick, two loggers.
void BuildDesk(FakeSystem& system) {
    system.AddDisk("sda", "8:0", false);
    system.AddPartition("sda", "sda1", "8:1");
    system.AddUuid("7A3C00D1524B4D31", "sda1"); // NTFS; by-uuid holds one link per name
    system.AddDisk("sdb", "8:16", true);        // card reader, no card: no volume, no UUID
    system.AddDisk("sdc", "8:32", true);
    system.AddPartition("sdc", "sdc1", "8:33");
    // A UUID of this long form gives no serial, so the stick is removable but cannot pass for a
    // logger.
    system.AddUuid("0B8A7F3E-5C1D-4F2A-9E6B-1234567890AB", "sdc1");
    system.AddDisk("sdd", "8:48", true);
    system.AddPartition("sdd", "sdd1", "8:49");
    system.AddUuid("524B-4D31", "sdd1");
    system.AddDisk("sde", "8:64", true); // a whole-disk volume, no partition table
    system.AddUuid("01D9A1B2524B4D31", "sde");

    system.AddMount("8:1", "/", "/dev/sda1");
    // Has neither a sysfs link nor a device node, so it must be listed as not removable and
    // without a serial.
    system.AddMount("0:22", "/proc", "proc");
    system.AddMount("8:16", "/media/crew/CARD", "/dev/sdb");
    system.AddMount("8:33", "/media/crew/STICK", "/dev/sdc1");
    // The escape is the three octal digits 040, a space; the 1 after them is ordinary text, so the
    // folder is "RKM 1".
    system.AddMount("8:49", "/media/crew/RKM\\0401", "/dev/sdd1");
    system.AddMount("8:64", "/media/crew/RKM2", "/dev/sde");
}

} // namespace

TEST(SystemDriveTable, ListsMountsInOrderWithFlagsAndSerials) {
    TempDir temp;
    FakeSystem system(temp.Path());
    BuildDesk(system);

    std::optional<std::vector<DriveRoot>> roots = MakeSystemDriveTable(system.Root())->ListRoots();
    ASSERT_TRUE(roots);
    struct Expected {
        std::string rootPath;
        bool removable;
        std::optional<std::uint32_t> serial;
    };
    // Each path ends in one slash: it is added to /proc, while the root "/" is not doubled. The
    // system disk and both loggers share the serial 524B4D31, so only the removable flag tells
    // them apart.
    const std::vector<Expected> expected = {
        {"/", false, 0x524B4D31},
        {"/proc/", false, std::nullopt},
        {"/media/crew/CARD/", true, std::nullopt},
        {"/media/crew/STICK/", true, std::nullopt},
        {"/media/crew/RKM 1/", true, 0x524B4D31},
        {"/media/crew/RKM2/", true, 0x524B4D31},
    };
    ASSERT_EQ(roots->size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].rootPath);
        EXPECT_EQ((*roots)[i].rootPath, expected[i].rootPath);
        EXPECT_EQ((*roots)[i].removable, expected[i].removable);
        EXPECT_EQ((*roots)[i].volumeSerial, expected[i].serial);
    }
}

TEST(SystemDriveTable, LocatorTakesFirstRemovableLoggerAndSkipsTheRest) {
    TempDir temp;
    FakeSystem system(temp.Path());
    BuildDesk(system);

    // The system disk has the serial but is fixed, and the card reader and stick have none, so the
    // first match is "RKM 1". RKM2 would match too, yet the count stays 1.
    LoggerDrive drive(MakeSystemDriveTable(system.Root()));
    EXPECT_EQ(drive.Locate(), 1);
    EXPECT_EQ(drive.m_found, 1);
    EXPECT_EQ(drive.m_rootPath, "/media/crew/RKM 1/");
}

TEST(SystemDriveTable, OnlyTheFixedDiskCarriesTheSerial) {
    TempDir temp;
    FakeSystem system(temp.Path());
    system.AddDisk("sda", "8:0", false);
    system.AddPartition("sda", "sda1", "8:1");
    system.AddUuid("524B-4D31", "sda1");
    system.AddDisk("sdb", "8:16", true);
    system.AddMount("8:1", "/", "/dev/sda1");
    system.AddMount("8:16", "/media/crew/CARD", "/dev/sdb");

    // Neither mount meets both conditions: sda1 has the serial but is fixed, sdb is removable but
    // has no UUID.
    LoggerDrive drive(MakeSystemDriveTable(system.Root()));
    EXPECT_EQ(drive.Locate(), 0);
    EXPECT_EQ(drive.m_found, 0);
    EXPECT_EQ(drive.m_rootPath, "/");
}

TEST(SystemDriveTable, DecodesEscapedMountPoints) {
    TempDir temp;
    FakeSystem system(temp.Path());
    system.AddDisk("sdb", "8:16", true);
    system.AddUuid("524B-4D31", "sdb");
    // space, tab, backslash, then a backslash that starts no escape
    system.AddMount("8:16", "/media/a\\040b\\011c\\134d\\9", "/dev/sdb");

    std::optional<std::vector<DriveRoot>> roots = MakeSystemDriveTable(system.Root())->ListRoots();
    ASSERT_TRUE(roots);
    ASSERT_EQ(roots->size(), 1u);
    // A decoded backslash starts no new escape: \134d becomes \d. The final \9 is kept as written
    // because 9 is not an octal digit.
    EXPECT_EQ((*roots)[0].rootPath, "/media/a b\tc\\d\\9/");
    EXPECT_EQ((*roots)[0].volumeSerial, 0x524B4D31u);
}

TEST(SystemDriveTable, MatchesUuidByMountSourceWithoutSysfs) {
    TempDir temp;
    FakeSystem system(temp.Path());
    // Only the device node is made, with no entry for 8:81 under sys/dev/block, so the mount's
    // source path is the one way left to its UUID.
    std::ofstream(temp.Path() / "dev/sdf1") << "";
    system.AddUuid("524B-4D31", "sdf1");
    system.AddMount("8:81", "/media/crew/X", "/dev/sdf1");

    std::optional<std::vector<DriveRoot>> roots = MakeSystemDriveTable(system.Root())->ListRoots();
    ASSERT_TRUE(roots);
    ASSERT_EQ(roots->size(), 1u);
    EXPECT_FALSE((*roots)[0].removable); // unknown device: not taken for removable
    EXPECT_EQ((*roots)[0].volumeSerial, 0x524B4D31u);
}

TEST(SystemDriveTable, HiddenMountsAndSubFolderBindsCarryNoLogger) {
    TempDir temp;
    FakeSystem system(temp.Path());
    system.AddDisk("sdb", "8:16", true);
    system.AddUuid("524B-4D31", "sdb");
    system.AddDisk("sdc", "8:32", true);
    system.AddMount("8:16", "/media/crew/A", "/dev/sdb");
    system.AddMount("8:32", "/media/crew/A", "/dev/sdc"); // mounted over the logger
    // Shows a folder of the logger's volume and not its root, so the serial is withheld although
    // the device is the same; the removable flag still holds.
    system.AddMount("8:16", "/srv/share", "/dev/sdb", "/S0000001");

    std::optional<std::vector<DriveRoot>> roots = MakeSystemDriveTable(system.Root())->ListRoots();
    ASSERT_TRUE(roots);
    // Three mounts give two roots: the two on /media/crew/A count once, described by the later
    // one, whose device has no UUID.
    ASSERT_EQ(roots->size(), 2u);
    EXPECT_EQ((*roots)[0].rootPath, "/media/crew/A/");
    EXPECT_EQ((*roots)[0].volumeSerial, std::nullopt);
    EXPECT_EQ((*roots)[1].rootPath, "/srv/share/");
    EXPECT_TRUE((*roots)[1].removable);
    EXPECT_EQ((*roots)[1].volumeSerial, std::nullopt);
}

TEST(SystemDriveTable, MissingMountTableIsAnUnreadableList) {
    TempDir temp;
    // The tree is empty, without proc/self/mountinfo. The result is no list at all, which callers
    // can tell from a list with no entries.
    EXPECT_FALSE(MakeSystemDriveTable(temp.Path().string())->ListRoots());
}

TEST(SystemDriveTable, RealSystemListsSomething) {
    // Without an argument the running system is read, so the checks are limited to what holds on
    // any machine with a mounted root.
    std::optional<std::vector<DriveRoot>> roots = MakeSystemDriveTable()->ListRoots();
    ASSERT_TRUE(roots);
    EXPECT_FALSE(roots->empty());
    for (const DriveRoot& root : *roots)
        EXPECT_TRUE(root.rootPath.ends_with('/')) << root.rootPath;
}

TEST(VolumeSerialFromUuid, TakesFatAndNtfsFormsOnly) {
    // Two forms count: four hex digits, a dash and four more, or sixteen hex digits of which the
    // low eight are kept, so 0123456789ABCDEF gives 89ABCDEF. 0000-0000 yields a serial of zero,
    // which differs from having none.
    const struct {
        const char* uuid;
        std::optional<std::uint32_t> serial;
    } cases[] = {
        {"1A2B-3C4D", 0x1A2B3C4D},
        {"1a2b-3c4d", 0x1A2B3C4D},
        {"0000-0000", 0x00000000},
        {"FFFF-FFFF", 0xFFFFFFFF},
        {"0123456789ABCDEF", 0x89ABCDEF},
        {"01D9A1B2524B4D31", 0x524B4D31},
        {"1A2B3C4D", std::nullopt},
        {"1A2B-3C4G", std::nullopt},
        {"1A2B_3C4D", std::nullopt},
        {"1A2B-3C4D5", std::nullopt},
        {"0123456789ABCDEG", std::nullopt},
        {"0b8a7f3e-5c1d-4f2a-9e6b-1234567890ab", std::nullopt},
        {"2014-04-19-14-56-07-00", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VolumeSerialFromUuid(c.uuid), c.serial) << c.uuid;
}
