#pragma once
// Shared fixtures of the dialog tests: a settings store in a fresh folder, a
// drive table that offers one test folder as the logger, and the context that
// windows are built with.

#include "AppContext.h"
#include "ApplicationName.h"
#include "DriveTable.h"
#include "ScriptedPrompts.h"
#include "SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Points the user's settings at a fresh folder for the lifetime of the object.
class TempSettings {
  public:
    TempSettings() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.path());
        store = std::make_unique<kelsit::gui::SettingsStore>(QString::fromLatin1(kelsit::gui::kCompanyKey),
                                                             kelsit::gui::ApplicationName());
    }
    QString FileName() const { return store->FileName(); }
    // Reads the file as a user would, bypassing the store under test.
    QVariant Stored(const QString& sectionAndKey) const {
        QSettings file(FileName(), QSettings::IniFormat);
        return file.value(sectionAndKey);
    }

    std::unique_ptr<kelsit::gui::SettingsStore> store;

  private:
    QTemporaryDir m_folder;
};

// A drive table with the given roots, for tests that want no real drive in it.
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

inline kelsit::gui::AppContext MakeContext(TempSettings& settings, ScriptedPrompts& prompts,
                                           std::shared_ptr<const kelsit::DriveTable> drives) {
    return {settings.store.get(), &prompts, std::move(drives)};
}

inline QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A control placed at rect: same position and height, and at least its width
// (text controls may widen into free space to fit their text).
inline bool Placed(const QWidget* control, const QRect& rect) {
    QRect actual = control->geometry();
    return actual.topLeft() == rect.topLeft() && actual.height() == rect.height() &&
           actual.width() >= rect.width();
}
