// The Linux drive table: mounted volumes from the mount table, their removable
// flag from sysfs and their 32-bit serial from the UUID links udev keeps.

#include "logger/DriveTable.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace kelsit {
namespace fs = std::filesystem;

namespace {

struct MountEntry {
    std::string majorMinor; // "8:17"
    std::string fsRoot;     // folder of the file system mounted here, "/" for the volume root
    std::string mountPoint;
    std::string source; // after " - ": the device as it was mounted, e.g. /dev/sdb1
};

bool IsHex(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// The kernel writes space, tab, newline and backslash in these fields as \ooo.
std::string DecodeMountInfoField(const std::string& field) {
    std::string decoded;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const char a = field[i + 1], b = field[i + 2], c = field[i + 3];
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
                decoded += static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0'));
                i += 3;
                continue;
            }
        }
        decoded += field[i];
    }
    return decoded;
}

// One line: id parent major:minor root mount-point options [optional...] - fstype source super-options
std::optional<MountEntry> ParseMountInfoLine(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> fields;
    for (std::string field; in >> field;)
        fields.push_back(field);
    auto separator = std::find(fields.begin(), fields.end(), "-");
    if (fields.size() < 6 || separator == fields.end() || separator - fields.begin() < 6 ||
        fields.end() - separator < 3)
        return std::nullopt;
    MountEntry entry;
    entry.majorMinor = fields[2];
    entry.fsRoot = DecodeMountInfoField(fields[3]);
    entry.mountPoint = DecodeMountInfoField(fields[4]);
    entry.source = DecodeMountInfoField(*(separator + 2));
    return entry;
}

std::string ReadFirstLine(const fs::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

struct BlockDevice {
    std::string kernelName; // "sdb1"
    bool removable = false;
};

// sysfs links /sys/dev/block/MAJ:MIN to the device's folder; a partition's
// folder sits inside its disk's, and only the disk says whether it is removable.
std::optional<BlockDevice> FindBlockDevice(const fs::path& systemRoot, const std::string& majorMinor) {
    std::error_code error;
    const fs::path folder = fs::canonical(systemRoot / "sys/dev/block" / majorMinor, error);
    if (error)
        return std::nullopt;
    BlockDevice device;
    device.kernelName = folder.filename().string();
    const fs::path disk = fs::exists(folder / "partition", error) ? folder.parent_path() : folder;
    device.removable = ReadFirstLine(disk / "removable") == "1";
    return device;
}

struct UuidLink {
    std::string uuid;
    fs::path device; // the link's target inside the system root, normalised
};

std::vector<UuidLink> ReadUuidLinks(const fs::path& systemRoot) {
    const fs::path folder = systemRoot / "dev/disk/by-uuid";
    std::vector<UuidLink> links;
    std::error_code error;
    // Stepped by hand: the range-for form throws when a step fails.
    for (fs::directory_iterator it(folder, error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        std::error_code linkError;
        fs::path target = fs::read_symlink(it->path(), linkError);
        if (linkError)
            continue;
        target = target.is_absolute() ? systemRoot / target.relative_path() : folder / target;
        links.push_back({it->path().filename().string(), target.lexically_normal()});
    }
    // Directory order is arbitrary; sort so a device with two links always gets the same one.
    std::sort(links.begin(), links.end(),
              [](const UuidLink& a, const UuidLink& b) { return a.uuid < b.uuid; });
    return links;
}

std::optional<std::uint32_t> FindVolumeSerial(const fs::path& systemRoot, const std::vector<UuidLink>& links,
                                              const MountEntry& mount,
                                              const std::optional<BlockDevice>& device) {
    const fs::path byKernelName =
        device ? (systemRoot / "dev" / device->kernelName).lexically_normal() : fs::path();
    const fs::path bySource = mount.source.starts_with("/dev/")
                                  ? (systemRoot / fs::path(mount.source).relative_path()).lexically_normal()
                                  : fs::path();
    for (const UuidLink& link : links) {
        if ((!byKernelName.empty() && link.device == byKernelName) ||
            (!bySource.empty() && link.device == bySource))
            return VolumeSerialFromUuid(link.uuid);
    }
    return std::nullopt;
}

class SystemDriveTable final : public DriveTable {
  public:
    explicit SystemDriveTable(std::string systemRoot) : m_systemRoot(std::move(systemRoot)) {}

    std::optional<std::vector<DriveRoot>> ListRoots() const override {
        std::ifstream in(m_systemRoot / "proc/self/mountinfo");
        if (!in)
            return std::nullopt;
        std::vector<MountEntry> mounts;
        for (std::string line; std::getline(in, line);) {
            if (std::optional<MountEntry> entry = ParseMountInfoLine(line))
                mounts.push_back(*entry);
        }
        if (in.bad())
            return std::nullopt;

        const std::vector<UuidLink> links = ReadUuidLinks(m_systemRoot);
        std::vector<DriveRoot> roots;
        for (std::size_t i = 0; i < mounts.size(); ++i) {
            const MountEntry& mount = mounts[i];
            // A later mount on the same point hides this one: its path leads elsewhere.
            const bool hidden =
                std::any_of(mounts.begin() + static_cast<std::ptrdiff_t>(i) + 1, mounts.end(),
                            [&](const MountEntry& later) { return later.mountPoint == mount.mountPoint; });
            if (hidden)
                continue;
            const std::optional<BlockDevice> device = FindBlockDevice(m_systemRoot, mount.majorMinor);
            DriveRoot root;
            root.rootPath = mount.mountPoint.ends_with('/') ? mount.mountPoint : mount.mountPoint + "/";
            root.removable = device && device->removable;
            // A bind mount of a sub-folder shows part of a volume, not its root.
            if (mount.fsRoot == "/")
                root.volumeSerial = FindVolumeSerial(m_systemRoot, links, mount, device);
            roots.push_back(std::move(root));
        }
        return roots;
    }

  private:
    fs::path m_systemRoot;
};

} // namespace

std::optional<std::uint32_t> VolumeSerialFromUuid(const std::string& uuid) {
    const bool fatStyle = uuid.size() == 9 && uuid[4] == '-' &&
                          std::all_of(uuid.begin(), uuid.begin() + 4, IsHex) &&
                          std::all_of(uuid.begin() + 5, uuid.end(), IsHex);
    const bool ntfsStyle = uuid.size() == 16 && std::all_of(uuid.begin(), uuid.end(), IsHex);
    if (fatStyle)
        return static_cast<std::uint32_t>(std::stoul(uuid.substr(0, 4) + uuid.substr(5), nullptr, 16));
    if (ntfsStyle)
        return static_cast<std::uint32_t>(std::stoul(uuid.substr(8), nullptr, 16));
    return std::nullopt;
}

std::shared_ptr<const DriveTable> MakeSystemDriveTable(const std::string& systemRoot) {
    return std::make_shared<SystemDriveTable>(systemRoot);
}

} // namespace kelsit
