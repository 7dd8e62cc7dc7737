#pragma once
// The survey profile tab: several recordings of one station series as one
// profile against chainage, built off the window's thread through the core
// survey profile, optionally compared with a baseline survey (the
// polarisation shift). The window hands it the selection and reads back what
// it shows; the map takes the survey's tracks from it.

#include "SurveyProfilePlot.h"
#include "survey/SurveyProfile.h"

#include <QFutureWatcher>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <memory>
#include <optional>

namespace kelsit::viewer {

class PlotWidget;

// What one build gives: the profiles, and the baseline's own problems.
struct SurveyProfileBuild {
    survey::ProfileResult result;
    QStringList baselineProblems; // baseline files that could not be read
    bool baselineEmpty = false;   // a baseline was asked for and holds no recording
};

class SurveyProfilePane : public QWidget {
    Q_OBJECT

  public:
    explicit SurveyProfilePane(QWidget* parent = nullptr);
    ~SurveyProfilePane() override;

    // The selected recordings with their station series: a profile when two
    // or more are of one series, else a word on what to select.
    void ShowSelection(const std::vector<std::pair<QString, std::uint32_t>>& recordings);
    // The baseline's recording files; empty: no comparison.
    void SetBaseline(const QStringList& files);
    const QStringList& Baseline() const { return m_baseline; }
    // The criterion and the findings' thresholds: the failing sections follow them.
    void SetThresholds(const survey::CheckThresholds& thresholds);

    PlotWidget* Plot() const { return m_plot; }
    // The survey shown, if any.
    const survey::SurveyProfile* Survey() const;
    const SurveyProfilePlot* Shown() const { return m_shown ? &*m_shown : nullptr; }
    // A profile is wanted: two or more recordings of one series are selected.
    bool Wanted() const { return !m_paths.isEmpty(); }
    bool Busy() const { return m_active || m_again; }
    // What to tell of the baseline after a build: files it could not read, or
    // that it has nothing of the survey's station series. Empty when all is well.
    QString BaselineNote() const { return m_baselineNote; }
    // Stops the read in hand and waits for it.
    void StopAndWait();

  signals:
    // A build ended and its profile (or why there is none) is shown.
    void Built();

  private:
    void Start();
    void OnBuilt();
    void ShowBuild();

    PlotWidget* m_plot = nullptr;
    QStringList m_paths; // the recordings of the profile asked for
    QStringList m_baseline;
    survey::CheckThresholds m_thresholds;
    QFutureWatcher<SurveyProfileBuild>* m_watcher = nullptr;
    std::shared_ptr<std::atomic<bool>> m_stop;
    bool m_active = false;
    bool m_again = false; // the request changed while a build ran
    std::optional<SurveyProfileBuild> m_build;
    std::optional<SurveyProfilePlot> m_shown;
    QString m_baselineNote;
};

} // namespace kelsit::viewer
