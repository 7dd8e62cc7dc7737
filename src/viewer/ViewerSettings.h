#pragma once
// What the viewer remembers between runs: window geometry, the last folders,
// the criterion, the thresholds the findings are judged by, which series are
// shown and the tidy CSV tables' style. Under the utility's company key, in a file of its own
// (~/.config/Drovane Data Ltd./kelsit-viewer.conf), apart from the utility's.

#include "base/UserTexts.h"
#include "export/RecordingExport.h"
#include "survey/Finding.h"

#include <QByteArray>
#include <QSettings>
#include <QString>

namespace kelsit::viewer {

// The tidy CSV tables' field separator (',', ';' or tab), decimal sign and times.
struct CsvStyle {
    char delimiter = ',';
    bool decimalComma = false;
    CsvTimeStyle times = CsvTimeStyle::Iso;
    bool operator==(const CsvStyle&) const = default;
};

// A style the tables can be written in: a decimal comma takes ';' instead of ','.
CsvStyle UsableCsvStyle(CsvStyle style);

// The settings file's folder and name, and the program's organisation and name.
inline const QString kViewerOrganization = QString::fromUtf8(kCompanyKey);
inline const QString kViewerName = QStringLiteral("kelsit-viewer");

class ViewerSettings {
  public:
    ViewerSettings();

    QByteArray Geometry() const;
    void SetGeometry(const QByteArray& geometry);
    QByteArray SplitterState() const;
    void SetSplitterState(const QByteArray& state);

    // role: "Open", "StoredCopies", "Extract", "Export", "Picture".
    QString LastFolder(const QString& role) const;
    void SetLastFolder(const QString& role, const QString& folder);

    double Criterion() const; // volts; the default when missing or not a number
    void SetCriterion(double volts);
    bool ShowAc() const;
    void SetShowAc(bool shown);
    bool ShowIrDrop() const;
    void SetShowIrDrop(bool shown);
    // The findings' thresholds but the criterion (Criterion() has it): the
    // default for each one missing or out of its range.
    survey::CheckThresholds Thresholds() const;
    void SetThresholds(const survey::CheckThresholds& thresholds);
    CsvStyle ExportCsvStyle() const; // always usable; comma, point and ISO times when missing
    void SetExportCsvStyle(const CsvStyle& style);

    QString FileName() const { return m_settings.fileName(); }

  private:
    QSettings m_settings;
};

} // namespace kelsit::viewer
