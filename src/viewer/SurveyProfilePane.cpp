/*
 * Builds a survey profile on a worker thread and shows it in the plot. ShowSelection, SetBaseline
 * and SetThresholds record what is wanted and call Start, which hands copies of it to Build; the
 * watcher then calls OnBuilt on the pane's own thread, and that shows the result or starts over.
 * At most one build runs at a time: a request made meanwhile raises the stop flag and sets
 * m_again. The stop flag is the only thing the worker shares with the pane.
 */
#include "SurveyProfilePane.h"

#include "PathText.h"
#include "PlotWidget.h"

#include <QFile>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <map>

namespace kelsit::viewer {
namespace {

std::vector<std::string> FileNames(const QStringList& paths) {
    std::vector<std::string> names;
    for (const QString& path : paths)
        names.push_back(PathBytes(path));
    return names;
}

// Runs on the worker thread, so it works on its arguments alone and touches no widget. The
// baseline is read first with the same thresholds and stop flag, while options.baselines is still
// unset; its profiles then become what the selected recordings are compared with.
SurveyProfileBuild Build(const QStringList& paths, const QStringList& baseline,
                         const survey::CheckThresholds& thresholds, const std::atomic<bool>* stop) {
    SurveyProfileBuild build;
    survey::ProfileOptions options;
    options.thresholds = thresholds;
    options.read.stop = stop;
    std::vector<survey::Baseline> baselines;
    if (!baseline.isEmpty()) {
        const survey::ProfileResult base = survey::BuildSurveyProfiles(FileNames(baseline), options);
        for (const survey::ProfileRecording& r : base.unreadable)
            build.baselineProblems << PathText(r.path);
        for (const survey::SurveyProfile& profile : base.surveys)
            baselines.push_back(survey::BaselineFromProfile(profile));
        build.baselineEmpty = base.surveys.empty();
        // Only a pointer is handed over, so baselines is declared outside this block to live
        // through the second call.
        options.baselines = &baselines;
    }
    build.result = survey::BuildSurveyProfiles(FileNames(paths), options);
    return build;
}

} // namespace

SurveyProfilePane::SurveyProfilePane(QWidget* parent) : QWidget(parent) {
    m_plot = new PlotWidget;
    m_plot->SetPlaceholder(
        tr("Select two or more recordings of one station series for their survey profile."));
    m_plot->SetCriterion(m_thresholds.criterion);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_plot);
    m_watcher = new QFutureWatcher<SurveyProfileBuild>(this);
    // Connected before any future is set, so that the end of a quick build is not missed.
    connect(m_watcher, &QFutureWatcherBase::finished, this, &SurveyProfilePane::OnBuilt);
}

SurveyProfilePane::~SurveyProfilePane() {
    StopAndWait();
}

void SurveyProfilePane::StopAndWait() {
    // A QtConcurrent::run task cannot be cancelled through its future; the flag is how the build
    // learns that it should end early. It is null until the first Start.
    if (m_stop)
        m_stop->store(true);
    m_watcher->waitForFinished();
}

void SurveyProfilePane::ShowSelection(const std::vector<std::pair<QString, std::uint32_t>>& recordings) {
    std::map<std::uint32_t, QStringList> bySeries;
    for (const auto& [path, series] : recordings)
        bySeries[series] << path;
    QStringList paths;
    // Recordings of two series, or just one recording, leave paths empty, which stands for no
    // profile wanted.
    if (bySeries.size() == 1 && bySeries.begin()->second.size() >= 2)
        paths = bySeries.begin()->second;
    // Sorted, so the same recordings selected in another order compare equal below and cause no
    // new build.
    paths.sort();
    // An unchanged selection is built again if its last build showed nothing. An empty one goes
    // on, since its placeholder depends on how many series are selected.
    if (paths == m_paths && (m_shown || Busy()))
        return;
    m_paths = paths;
    if (m_paths.isEmpty()) {
        if (m_stop)
            m_stop->store(true);
        m_shown.reset();
        m_build.reset();
        m_plot->SetData(nullptr);
        m_plot->SetPlaceholder(
            bySeries.size() > 1
                ? tr("The selection holds recordings of %1 station series: select one series for its survey "
                     "profile.")
                      .arg(bySeries.size())
                : tr("Select two or more recordings of one station series for their survey profile."));
        return;
    }
    Start();
}

// Without a selection the files are only kept; the next Start picks them up.
void SurveyProfilePane::SetBaseline(const QStringList& files) {
    m_baseline = files;
    if (!m_paths.isEmpty())
        Start();
}

void SurveyProfilePane::SetThresholds(const survey::CheckThresholds& thresholds) {
    m_thresholds = thresholds;
    // The plot takes the criterion at once, but the failing sections are worked out in the build
    // and need a new one.
    m_plot->SetCriterion(thresholds.criterion);
    if (!m_paths.isEmpty())
        Start();
}

void SurveyProfilePane::Start() {
    if (m_active) {
        // However many requests arrive during a build, they end in one restart, which reads the
        // members as they are by then.
        m_again = true;
        m_stop->store(true);
        return;
    }
    m_again = false;
    m_active = true;
    // Each build gets its own flag, so stopping an old one cannot stop the next. The lambda holds
    // a share of it, which keeps the pointer given to Build valid.
    m_stop = std::make_shared<std::atomic<bool>>(false);
    m_shown.reset();
    m_plot->SetData(nullptr);
    m_plot->SetPlaceholder(tr("Reading %1 recordings for the survey profile...").arg(m_paths.size()));
    m_watcher->setFuture(
        QtConcurrent::run([paths = m_paths, baseline = m_baseline, thresholds = m_thresholds, stop = m_stop] {
            return Build(paths, baseline, thresholds, stop.get());
        }));
}

void SurveyProfilePane::OnBuilt() {
    // Cleared before Start is called below; otherwise Start would take the ended build for a
    // running one and only set m_again again.
    m_active = false;
    if (m_again || m_paths.isEmpty()) {
        if (m_again)
            Start();
        else
            emit Built();
        return;
    }
    m_build = m_watcher->result();
    const std::vector<survey::SurveyProfile>& surveys = m_build->result.surveys;
    // One note at most, the first that applies: unreadable files come before an empty baseline,
    // and that before a missing series. The series is padded to seven digits, 1234 as 0001234.
    m_baselineNote.clear();
    if (!m_build->baselineProblems.isEmpty())
        m_baselineNote = tr("The baseline's %1 could not be read.").arg(m_build->baselineProblems.join(", "));
    else if (!m_baseline.isEmpty() && m_build->baselineEmpty)
        m_baselineNote = tr("The baseline holds no recording to compare with.");
    else if (!m_baseline.isEmpty() && !surveys.empty() && !surveys.front().withBaseline)
        m_baselineNote = tr("The baseline has no recording of station series %1: no polarisation shift.")
                             .arg(surveys.front().stationSeries, 7, 10, QLatin1Char('0'));
    ShowBuild();
    emit Built();
}

void SurveyProfilePane::ShowBuild() {
    const std::vector<survey::SurveyProfile>& surveys = m_build->result.surveys;
    if (surveys.empty()) {
        m_plot->SetPlaceholder(tr("None of the selected recordings could be read."));
        return;
    }
    // The same stretch of chainage stays in view when only the series change.
    const bool keepView = m_shown.has_value();
    const PlotRange view = m_plot->XRange();
    m_shown = MakeSurveyProfilePlot(surveys.front());
    m_plot->SetData(m_shown->plot);
    std::vector<PlotRange> failing;
    for (const PlotBand& band : m_shown->failing)
        failing.push_back({band.from, band.to});
    m_plot->SetShading(std::move(failing));
    if (keepView)
        m_plot->SetXRange(view.low, view.high);
    if (m_shown->plot->xs.empty())
        m_plot->SetPlaceholder(tr("No cycle of these recordings has a place along the line (no GPS fixes)."));
}

const survey::SurveyProfile* SurveyProfilePane::Survey() const {
    // m_shown is checked too, because Start clears it but leaves the previous m_build in place.
    // The pointer leads into m_build and does not outlive it.
    if (!m_shown || !m_build || m_build->result.surveys.empty())
        return nullptr;
    return &m_build->result.surveys.front();
}

} // namespace kelsit::viewer
