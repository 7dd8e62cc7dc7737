#pragma once
// The per-user settings: company key, application name, section, key, each
// value a 32-bit integer. On Linux a native-format (INI) file under the user's
// configuration folder, plain enough to edit by hand between runs.

#include <QSettings>
#include <QString>

namespace kelsit::gui {

class SettingsStore {
  public:
    SettingsStore(const QString& company, const QString& application);

    // The stored value, or defaultValue when it is missing or not an integer.
    int GetProfileInt(const QString& section, const QString& key, int defaultValue);
    // Creates or replaces the value; false when the store cannot be written.
    bool WriteProfileInt(const QString& section, const QString& key, int value);

    // Every reader of the utility reads with default 0 and writes the value read
    // straight back, so the key exists from its first read on.
    int ReadAndWriteBack(const QString& section, const QString& key);

    QString FileName() const { return m_settings.fileName(); }

  private:
    QSettings m_settings;
};

} // namespace kelsit::gui
