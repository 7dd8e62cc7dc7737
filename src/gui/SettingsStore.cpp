/*
 * Keeps integers in QSettings under section/key and syncs on each read and write, so outside edits
 * are seen and new values reach the file at once.
 */
#include "SettingsStore.h"

#include <cstdint>
#include <limits>

namespace kelsit::gui {
namespace {

QString KeyPath(const QString& section, const QString& key) {
    return section + QLatin1Char('/') + key;
}

} // namespace

SettingsStore::SettingsStore(const QString& company, const QString& application)
    : m_settings(QSettings::NativeFormat, QSettings::UserScope, company, application) {}

int SettingsStore::GetProfileInt(const QString& section, const QString& key, int defaultValue) {
    m_settings.sync(); // pick up a hand edit made while the utility runs
    QVariant value = m_settings.value(KeyPath(section, key));
    if (!value.isValid())
        return defaultValue;
    bool ok = false;
    // Parsed as 64 bits so that the range check can see numbers beyond 32 bits; base 10 refuses
    // "0x10", which then gives the default.
    qlonglong number = value.toString().trimmed().toLongLong(&ok, 10);
    // A 32-bit value may be written either signed or unsigned (4294967295 is -1).
    if (!ok || number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::uint32_t>::max())
        return defaultValue;
    // The unsigned step wraps the upper half to negative numbers and leaves values such as -5 as
    // they were.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(number));
}

bool SettingsStore::WriteProfileInt(const QString& section, const QString& key, int value) {
    m_settings.setValue(KeyPath(section, key), value);
    m_settings.sync();
    return m_settings.status() == QSettings::NoError;
}

int SettingsStore::ReadAndWriteBack(const QString& section, const QString& key) {
    int value = GetProfileInt(section, key, 0);
    // The write's result is dropped, so the value read is returned even if the store cannot be
    // written. Text that is not an integer is replaced by 0.
    WriteProfileInt(section, key, value);
    return value;
}

} // namespace kelsit::gui
