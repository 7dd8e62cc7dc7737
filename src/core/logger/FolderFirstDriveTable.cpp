// A drive table that offers one folder as the logger's drive ahead of the real ones.

#include "logger/DriveTable.h"
#include "logger/LoggerDrive.h"

#include <filesystem>

namespace kelsit {
namespace {

class FolderFirstDriveTable final : public DriveTable {
  public:
    FolderFirstDriveTable(std::string rootPath, std::shared_ptr<const DriveTable> next)
        : m_rootPath(std::move(rootPath)), m_next(std::move(next)) {}

    std::optional<std::vector<DriveRoot>> ListRoots() const override {
        std::vector<DriveRoot> roots{{m_rootPath, true, LoggerVolumeSerial}};
        if (m_next) {
            if (std::optional<std::vector<DriveRoot>> more = m_next->ListRoots())
                roots.insert(roots.end(), more->begin(), more->end());
        }
        return roots;
    }

  private:
    std::string m_rootPath;
    std::shared_ptr<const DriveTable> m_next;
};

// Absolute, so that a destination can be compared with the logger's root whatever
// the working folder; ends in "/" so names can be appended directly.
std::string FolderRootPath(const std::string& folder) {
    std::string path = std::filesystem::absolute(folder.empty() ? "." : folder).lexically_normal().string();
    if (!path.ends_with('/'))
        path += '/';
    return path;
}

} // namespace

std::shared_ptr<const DriveTable> MakeFolderFirstDriveTable(const std::string& folder,
                                                            std::shared_ptr<const DriveTable> next) {
    return std::make_shared<FolderFirstDriveTable>(FolderRootPath(folder), std::move(next));
}

} // namespace kelsit
