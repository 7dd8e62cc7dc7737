#pragma once
// Drive tables for the window tests: none attached, or a test folder offered
// as the logger, so no test depends on the drives of the machine it runs on.

#include "logger/DriveTable.h"

#include <QDir>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// A drive table with the given roots.
class FixedDriveTable : public kelsit::DriveTable {
  public:
    explicit FixedDriveTable(std::vector<kelsit::DriveRoot> roots) : m_roots(std::move(roots)) {}
    std::optional<std::vector<kelsit::DriveRoot>> ListRoots() const override { return m_roots; }

  private:
    std::vector<kelsit::DriveRoot> m_roots;
};

// No logger attached.
inline std::shared_ptr<const kelsit::DriveTable> NoDrives() {
    return std::make_shared<FixedDriveTable>(std::vector<kelsit::DriveRoot>{});
}

// folder offered as the logger's drive, ahead of nothing else.
inline std::shared_ptr<const kelsit::DriveTable> LoggerAt(const QString& folder) {
    return kelsit::MakeFolderFirstDriveTable(QDir(folder).absolutePath().toStdString() + "/", NoDrives());
}
