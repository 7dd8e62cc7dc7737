#include "ViewerSettings.h"

#include "export/RecordingExport.h"

#include <cmath>

namespace kelsit::viewer {

ViewerSettings::ViewerSettings()
    : m_settings(QSettings::NativeFormat, QSettings::UserScope, kViewerOrganization, kViewerName) {}

QByteArray ViewerSettings::Geometry() const {
    return m_settings.value(QStringLiteral("Window/Geometry")).toByteArray();
}

void ViewerSettings::SetGeometry(const QByteArray& geometry) {
    m_settings.setValue(QStringLiteral("Window/Geometry"), geometry);
}

QByteArray ViewerSettings::SplitterState() const {
    return m_settings.value(QStringLiteral("Window/Splitter")).toByteArray();
}

void ViewerSettings::SetSplitterState(const QByteArray& state) {
    m_settings.setValue(QStringLiteral("Window/Splitter"), state);
}

QString ViewerSettings::LastFolder(const QString& role) const {
    return m_settings.value(QStringLiteral("Folders/") + role).toString();
}

void ViewerSettings::SetLastFolder(const QString& role, const QString& folder) {
    m_settings.setValue(QStringLiteral("Folders/") + role, folder);
}

double ViewerSettings::Criterion() const {
    bool ok = false;
    const double volts = m_settings.value(QStringLiteral("Plot/Criterion")).toString().toDouble(&ok);
    return ok && std::isfinite(volts) && std::abs(volts) <= 1000 ? volts : kDefaultCriterion;
}

void ViewerSettings::SetCriterion(double volts) {
    m_settings.setValue(QStringLiteral("Plot/Criterion"), QString::number(volts, 'f', 3));
}

bool ViewerSettings::ShowAc() const {
    return m_settings.value(QStringLiteral("Plot/ShowAc"), false).toBool();
}

void ViewerSettings::SetShowAc(bool shown) {
    m_settings.setValue(QStringLiteral("Plot/ShowAc"), shown);
}

} // namespace kelsit::viewer
