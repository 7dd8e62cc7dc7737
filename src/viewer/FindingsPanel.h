#pragma once
// The findings of the selected recording beside the plots, judged by the core
// (as kelsit-cli check judges them) in the background; choosing one asks for
// the plots to show its stretch. Also the covered length and the share of it
// that meets the criterion, for the status line.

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
};

struct ShownJudgement {
    QString path;
    double criterion = 0;
    bool judged = false;
    double coveredMetres = 0;
    double meetsMetres = 0;
    std::vector<ShownFinding> findings;
};

// Judges the recording at path with the default thresholds (one pass over the file).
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
    double m_wantedCriterion = 0;
    bool m_pending = false; // a request that waits for the running one
    std::optional<ShownJudgement> m_shown;
};

} // namespace kelsit::viewer
