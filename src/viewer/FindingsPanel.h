#pragma once
// The findings of the selected recording beside the plots, judged by the core
// (as kelsit-cli check judges them) in the background; choosing one asks for
// the plots to show its stretch. Also the covered length and the share of it
// that meets the criterion, for the status line.

#include "survey/Finding.h"

#include <QFutureWatcher>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QListWidget;

namespace kelsit::viewer {

class PlotWidget;

struct ShownFinding {
    QString kind; // "below-criterion", ...
    bool fails = false;
    std::uint64_t from = 0; // logger time
    std::uint64_t to = 0;
    std::optional<double> fromChainage; // metres
    std::optional<double> toChainage;
    QString detail;
    bool grouped = false; // stands for the rest of a flood of its kind, first to last
};

struct ShownJudgement {
    QString path;
    double criterion = 0;
    bool judged = false;
    double coveredMetres = 0;
    double meetsMetres = 0;
    std::vector<ShownFinding> findings;
};

// Judges the recording at path (one pass over the file).
ShownJudgement JudgeForViewer(const QString& path, const survey::CheckThresholds& thresholds);
// ... with the default thresholds but the criterion.
ShownJudgement JudgeForViewer(const QString& path, double criterionVolts);

// "covered 785.0 m, 98.3 % of it meets the criterion"; empty without a judgement.
QString LengthStatus(const ShownJudgement& judgement);

// Shows the finding's stretch: its time span (with a margin) on the time plot,
// its chainages (when known) on the distance plot.
void ZoomToFinding(const ShownFinding& finding, PlotWidget& overTime, PlotWidget& alongLine);

class FindingsPanel : public QWidget {
    Q_OBJECT

  public:
    explicit FindingsPanel(QWidget* parent = nullptr);
    ~FindingsPanel() override;

    // Judges in the background; an empty path clears the list.
    void Judge(const QString& path, const survey::CheckThresholds& thresholds);
    void Judge(const QString& path, double criterionVolts);
    // The last finished judgement of the recording asked for, if any.
    const ShownJudgement* Judgement() const;
    QListWidget* List() const { return m_list; }
    bool Busy() const;

  signals:
    void Judged();
    void FindingChosen(const ShownFinding& finding);

  private:
    void OnFinished();

    QListWidget* m_list = nullptr;
    QFutureWatcher<ShownJudgement>* m_watcher = nullptr;
    QString m_wantedPath;
    survey::CheckThresholds m_wantedThresholds;
    // Counts the requests: a judgement is shown only for the latest.
    std::uint64_t m_wanted = 0;
    std::uint64_t m_running = 0;
    bool m_pending = false; // a request that waits for the running one
    // From the start of a judgement until its result is shown: the watcher
    // stops running before its finished signal has been handled.
    bool m_active = false;
    std::optional<ShownJudgement> m_shown;
    std::uint64_t m_shownRequest = 0;
};

} // namespace kelsit::viewer
