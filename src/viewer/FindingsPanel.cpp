/*
 * Judges recordings on a worker thread, one at a time, and lists the findings. Judge() numbers
 * each request and either starts it or, while another runs, leaves it waiting; OnFinished() then
 * starts the waiting one or shows the result and emits Judged(). The panel's state is touched only
 * in its own thread, so it needs no lock. Row i of the list stands for findings[i], which is how a
 * chosen row becomes FindingChosen().
 */
#include "FindingsPanel.h"

#include "PlotWidget.h"
#include "RecordingSeries.h"
#include "base/IsoTime.h"
#include "survey/RecordingCheck.h"

#include <QListWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace kelsit::viewer {
namespace {

QString ChainageText(const std::optional<double>& metres) {
    return metres ? QString::number(*metres, 'f', 1) : QStringLiteral("?");
}

// The times are in milliseconds and unsigned, so f.to must not lie before f.from: 1000 to 91000
// gives "90 s".
QString Line(const ShownFinding& f) {
    return QStringLiteral("%1  %2  %3-%4 m  %5")
               .arg(f.fails ? QStringLiteral("✗") : QStringLiteral("!"), f.kind, ChainageText(f.fromChainage),
                    ChainageText(f.toChainage), f.detail) +
           QStringLiteral("\n    ") + QString::fromStdString(IsoUtc(f.from)).left(19).replace('T', ' ') +
           QStringLiteral(" UTC, ") + QString::number((f.to - f.from) / 1000.0, 'f', 0) +
           QStringLiteral(" s");
}

} // namespace

ShownJudgement JudgeForViewer(const QString& path, double criterionVolts) {
    survey::CheckThresholds thresholds;
    thresholds.criterion = criterionVolts;
    return JudgeForViewer(path, thresholds);
}

ShownJudgement JudgeForViewer(const QString& path, const survey::CheckThresholds& thresholds) {
    const survey::RecordingCheck check = survey::CheckRecording(path.toStdString(), thresholds);
    ShownJudgement shown{path, thresholds.criterion, check.Judged(), check.coveredMetres, check.meetsMetres,
                         {}};
    // The values are given by position and must follow the order of ShownFinding's members.
    for (const survey::Finding& f : check.findings)
        shown.findings.push_back({QString::fromUtf8(survey::KindName(f.kind)), survey::Fails(f.kind), f.from,
                                  f.to, f.fromChainage, f.toChainage, QString::fromStdString(f.detail),
                                  f.grouped != 0});
    return shown;
}

QString LengthStatus(const ShownJudgement& judgement) {
    // Also keeps the division below from a covered length of zero. With 771.7 of 785.0 m the share
    // is 98.3 %.
    if (!judgement.judged || judgement.coveredMetres <= 0)
        return {};
    return QObject::tr("covered %1 m, %2 % of it meets the criterion")
        .arg(judgement.coveredMetres, 0, 'f', 1)
        .arg(100.0 * judgement.meetsMetres / judgement.coveredMetres, 0, 'f', 1);
}

void ZoomToFinding(const ShownFinding& finding, PlotWidget& overTime, PlotWidget& alongLine) {
    const double from = LoggerTimeToUnixSeconds(finding.from);
    const double to = LoggerTimeToUnixSeconds(finding.to);
    // A fifth of the span on each side, but at least 10 s: a finding of 100 s gets 20 s, one of 30
    // s gets 10 s.
    const double margin = std::max(10.0, (to - from) * 0.2);
    overTime.SetXRange(from - margin, to + margin);
    if (finding.fromChainage && finding.toChainage) {
        // The chainage may fall as time goes on, so the two ends are put in order first.
        const double low = std::min(*finding.fromChainage, *finding.toChainage);
        const double high = std::max(*finding.fromChainage, *finding.toChainage);
        const double metres = std::max(5.0, (high - low) * 0.2);
        alongLine.SetXRange(low - metres, high + metres);
    }
}

FindingsPanel::FindingsPanel(QWidget* parent) : QWidget(parent) {
    m_list = new QListWidget;
    m_list->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    m_watcher = new QFutureWatcher<ShownJudgement>(this);
    connect(m_watcher, &QFutureWatcherBase::finished, this, &FindingsPanel::OnFinished);
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is -1 when nothing is current, and the "No findings." line has no finding behind
        // it.
        if (m_shown && row >= 0 && static_cast<std::size_t>(row) < m_shown->findings.size())
            emit FindingChosen(m_shown->findings[static_cast<std::size_t>(row)]);
    });
}

// Waits for a running judgement, so that none outlives the panel.
FindingsPanel::~FindingsPanel() {
    m_watcher->waitForFinished();
}

void FindingsPanel::Judge(const QString& path, double criterionVolts) {
    survey::CheckThresholds thresholds;
    thresholds.criterion = criterionVolts;
    Judge(path, thresholds);
}

void FindingsPanel::Judge(const QString& path, const survey::CheckThresholds& thresholds) {
    m_wantedPath = path;
    m_wantedThresholds = thresholds;
    ++m_wanted;
    // Only the latest request is kept: if B and then C are asked for while A runs, C follows A and
    // B is never judged.
    if (m_active) {
        m_pending = true;
        return;
    }
    m_pending = false;
    if (path.isEmpty()) {
        m_shown.reset();
        m_list->clear();
        return;
    }
    m_running = m_wanted;
    m_active = true;
    // The worker gets its own copies, so a later request cannot change them under it.
    m_watcher->setFuture(QtConcurrent::run([path, thresholds] { return JudgeForViewer(path, thresholds); }));
}

const ShownJudgement* FindingsPanel::Judgement() const {
    // The list may still show the previous recording while a new one is judged; the numbers then
    // differ and nothing is returned.
    if (!m_shown || m_shownRequest != m_wanted)
        return nullptr;
    return &*m_shown;
}

bool FindingsPanel::Busy() const {
    return m_active || m_pending;
}

void FindingsPanel::OnFinished() {
    // Must come before the call of Judge() below, which would otherwise only queue the request
    // again.
    m_active = false;
    if (m_pending) {
        const std::uint64_t wanted = m_wanted;
        Judge(m_wantedPath, m_wantedThresholds);
        // Judge() has counted the request a second time, say from 3 to 4; this sets it back to 3.
        m_wanted = m_running = wanted; // the same request, now running
        return;
    }
    m_shown = m_watcher->result();
    m_shownRequest = m_running;
    m_list->clear();
    for (const ShownFinding& finding : m_shown->findings)
        m_list->addItem(Line(finding));
    if (m_shown->judged && m_shown->findings.empty())
        m_list->addItem(tr("No findings."));
    emit Judged();
}

} // namespace kelsit::viewer
