/*
 * Keeps the viewer's choices in a QSettings file under grouped keys such as "Plot/Criterion" and
 * "Check/" plus a field's key. Nothing is cached in the class: a getter reads the stored value
 * when called and a setter writes it. Numbers and CSV names are checked when they are read,
 * because the file can be edited by hand, and a value that does not pass gives way to the default.
 * The threshold keys and ranges come from ThresholdFields(), so reading and writing walk the same
 * table.
 */
#include "ViewerSettings.h"

#include "ThresholdFields.h"
#include "base/NumberReading.h"
#include "export/RecordingExport.h"
#include "survey/ThresholdRanges.h"

namespace kelsit::viewer {
namespace {

// The delimiters the viewer offers, by the names the settings file holds.
constexpr std::pair<char, const char*> kDelimiterNames[] = {
    {',', "comma"}, {';', "semicolon"}, {'\t', "tab"}};

// The time styles by the names kelsit-cli export --time-style takes.
constexpr std::pair<CsvTimeStyle, const char*> kTimeStyleNames[] = {
    {CsvTimeStyle::Iso, "iso"}, {CsvTimeStyle::Spreadsheet, "spreadsheet"}};

} // namespace

CsvStyle UsableCsvStyle(CsvStyle style) {
    // CheckCsvDelimiter answers with an empty text when the pair is acceptable, and such a style
    // passes through unchanged. A refused delimiter becomes ';' beside a decimal comma and ','
    // beside a decimal point.
    if (!CheckCsvDelimiter(style.delimiter, style.decimalComma).empty())
        style.delimiter = style.decimalComma ? ';' : ',';
    return style;
}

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

// The role is part of the key, so "Export" is kept under "Folders/Export". A role never stored
// gives an empty string, which callers can test for.
QString ViewerSettings::LastFolder(const QString& role) const {
    return m_settings.value(QStringLiteral("Folders/") + role).toString();
}

void ViewerSettings::SetLastFolder(const QString& role, const QString& folder) {
    m_settings.setValue(QStringLiteral("Folders/") + role, folder);
}

double ViewerSettings::Criterion() const {
    const std::optional<double> volts =
        ReadDecimal(m_settings.value(QStringLiteral("Plot/Criterion")).toString().toStdString());
    // volts is tested before it is dereferenced; text that is no number and a number outside the
    // range both end at the default.
    return volts && survey::kCriterionRange.Holds(*volts) ? *volts : kDefaultCriterion;
}

void ViewerSettings::SetCriterion(double volts) {
    // Written as text with three decimals, so -0.85 is stored as "-0.850" and anything finer than
    // a millivolt is rounded away.
    m_settings.setValue(QStringLiteral("Plot/Criterion"), QString::number(volts, 'f', 3));
}

bool ViewerSettings::ShowAc() const {
    return m_settings.value(QStringLiteral("Plot/ShowAc"), false).toBool();
}

void ViewerSettings::SetShowAc(bool shown) {
    m_settings.setValue(QStringLiteral("Plot/ShowAc"), shown);
}

bool ViewerSettings::ShowIrDrop() const {
    return m_settings.value(QStringLiteral("Plot/ShowIrDrop"), false).toBool();
}

void ViewerSettings::SetShowIrDrop(bool shown) {
    m_settings.setValue(QStringLiteral("Plot/ShowIrDrop"), shown);
}

survey::CheckThresholds ViewerSettings::Thresholds() const {
    survey::CheckThresholds thresholds;
    for (const ThresholdField& field : ThresholdFields()) {
        // The fields are judged one by one, so a bad entry costs its own default and leaves the
        // others as stored.
        const std::optional<double> value = ReadDecimal(
            m_settings.value(QStringLiteral("Check/") + QLatin1String(field.key)).toString().toStdString());
        if (value && field.range.Holds(*value))
            field.Set(thresholds, *value);
    }
    return thresholds;
}

void ViewerSettings::SetThresholds(const survey::CheckThresholds& thresholds) {
    // Up to 12 significant digits, without trailing zeros: 0.1 is stored as "0.1" and not with the
    // digits of its binary value.
    for (const ThresholdField& field : ThresholdFields())
        m_settings.setValue(QStringLiteral("Check/") + QLatin1String(field.key),
                            QString::number(field.Get(thresholds), 'g', 12));
}

CsvStyle ViewerSettings::ExportCsvStyle() const {
    CsvStyle style;
    const QString name = m_settings.value(QStringLiteral("Export/CsvDelimiter")).toString();
    // A missing or unknown name matches no entry and leaves the default that CsvStyle starts with.
    for (const auto& [delimiter, known] : kDelimiterNames) {
        if (name == QLatin1String(known))
            style.delimiter = delimiter;
    }
    style.decimalComma = m_settings.value(QStringLiteral("Export/CsvDecimalComma"), false).toBool();
    const QString times = m_settings.value(QStringLiteral("Export/CsvTimes")).toString();
    for (const auto& [timeStyle, known] : kTimeStyleNames) {
        if (times == QLatin1String(known))
            style.times = timeStyle;
    }
    // The delimiter and the decimal sign are stored under separate keys, so the two read together
    // may clash; this settles it.
    return UsableCsvStyle(style);
}

void ViewerSettings::SetExportCsvStyle(const CsvStyle& style) {
    // Stored by name and not by character; a delimiter outside the table writes nothing, and the
    // earlier entry stays.
    for (const auto& [delimiter, name] : kDelimiterNames) {
        if (delimiter == style.delimiter)
            m_settings.setValue(QStringLiteral("Export/CsvDelimiter"), QLatin1String(name));
    }
    m_settings.setValue(QStringLiteral("Export/CsvDecimalComma"), style.decimalComma);
    for (const auto& [timeStyle, name] : kTimeStyleNames) {
        if (timeStyle == style.times)
            m_settings.setValue(QStringLiteral("Export/CsvTimes"), QLatin1String(name));
    }
}

} // namespace kelsit::viewer
