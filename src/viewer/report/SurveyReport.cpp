/*
 * Turns recordings into a PDF report in two stages. PrepareSurveyReport creates the output file,
 * finds and judges the recordings, and stores the content, the page plan and the figures in a
 * PreparedReport; FinishSurveyReport then paints these into the file. Anything that stops the
 * report is added to outcome.problems, which is checked after each group of steps, so later steps
 * can rely on the earlier ones, and Finish paints nothing when it holds an entry.
 * WriteSurveyReport runs both stages in a row.
 */
#include "report/SurveyReport.h"

#include "SurveyProfilePlot.h"
#include "export/ExportFile.h"
#include "logger/LoggerDataFiles.h"
#include "recording/RecordingReader.h"
#include "report/ReportPainter.h"
#include "survey/SurveyCheck.h"
#include "survey/SurveyProfile.h"

#include <QIODevice>
#include <QPdfWriter>

#include <cerrno>
#include <cstring>

namespace kelsit::viewer {
namespace {

// The PDF goes straight into the export file's buffered, checked writes: the
// report is never held whole in memory.
class ExportFileDevice : public QIODevice {
  public:
    // Opens itself, so it is ready for the PDF writer at once. It keeps a reference: the file must
    // outlive the device.
    explicit ExportFileDevice(ExportFile& file) : m_file(file) { open(QIODevice::WriteOnly); }
    // Bytes are only ever appended to the file, so the device offers no seeking.
    bool isSequential() const override { return true; }

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        // Append returns nothing that is used here; the failure is read from the output's state
        // afterwards and passed to Qt as -1. Otherwise the whole block counts as written.
        m_file.Out().Append(std::string_view(data, static_cast<std::size_t>(size)));
        return m_file.Out().Failed() ? -1 : size;
    }

  private:
    ExportFile& m_file;
};

// Keeps the slash: "/data/out.pdf" gives "/data/", "/out.pdf" gives "/", and a bare "out.pdf"
// gives "./".
std::string Folder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// Callers set errno to 0 before the step they report on; otherwise an error left by earlier work
// would be named as the cause. The fixed text covers failures that set no errno.
std::string Reason() {
    return errno != 0 ? std::strerror(errno) : "cannot be written";
}

// Read as far as it goes, the file holds no recording to judge: the logger
// leaves an empty file when its power fails. The others are judged and
// reported; a file the system could not open or read stops the report.
bool HoldsNoRecording(const survey::RecordingCheck& r) {
    return !r.header && r.read.outcome == ReadOutcome::Damaged;
}

// The recordings under paths, or problems.
std::vector<std::string> Recordings(const std::vector<std::string>& paths, ReportOutcome& outcome) {
    const RecordingList list = FindRecordings(paths);
    for (const std::string& folder : list.unreadable)
        outcome.problems.push_back(folder + ": cannot read folder");
    // An unreadable folder already explains an empty list, so "no recordings" is added only when
    // there is none. The files found are returned even beside problems; the caller decides whether
    // to stop.
    if (list.files.empty() && list.unreadable.empty()) {
        std::string names;
        for (const std::string& path : paths)
            names += (names.empty() ? "" : ", ") + path;
        outcome.problems.push_back(names + ": no recordings");
    }
    return list.files;
}

// The baseline survey of each station series, as kelsit-cli check --baseline
// takes it; none without files.
std::vector<survey::Baseline> Baselines(const std::vector<std::string>& files,
                                        const survey::ProfileOptions& options, ReportOutcome& outcome) {
    std::vector<survey::Baseline> baselines;
    if (files.empty())
        return baselines;
    const survey::ProfileResult profiles = survey::BuildSurveyProfiles(files, options);
    // A recording that was read whole and is still unusable lacks its header, so that is named as
    // the reason instead of the read's result.
    for (const survey::ProfileRecording& r : profiles.unreadable)
        outcome.problems.push_back(r.path + ": " + (r.read.Whole() ? "no header" : DescribeRead(r.read)) +
                                   "; not usable as a baseline");
    for (const survey::SurveyProfile& profile : profiles.surveys)
        baselines.push_back(survey::BaselineFromProfile(profile));
    return baselines;
}

} // namespace

// The result is never null. After a problem it comes back early, with the content, pages and
// figures still empty.
std::unique_ptr<PreparedReport> PrepareSurveyReport(const ReportRequest& request) {
    auto prepared = std::make_unique<PreparedReport>();
    ReportOutcome& outcome = prepared->outcome;
    prepared->criterion = request.thresholds.criterion;
    // An unwritable destination is found before the recordings are read.
    RemoveAbandonedPartFiles(Folder(request.output));
    // Cleared after the clean-up above, whose own errors must not pass for the reason Create
    // failed.
    errno = 0;
    if (!prepared->file.Create(request.output)) {
        outcome.problems.push_back(request.output + ": " + Reason());
        return prepared;
    }
    const std::vector<std::string> files = Recordings(request.paths, outcome);
    // Looked up even if the survey's recordings already gave problems, so that one run names the
    // problems of both lists.
    std::vector<std::string> baselineFiles;
    if (!request.baselines.empty())
        baselineFiles = Recordings(request.baselines, outcome);
    if (!outcome.problems.empty())
        return prepared;

    // The baselines are built with the same thresholds and chainage as the survey they are
    // compared with. options.baselines is set only afterwards, for the survey's own profiles.
    survey::ProfileOptions options;
    options.thresholds = request.thresholds;
    options.chainage = request.chainage;
    const std::vector<survey::Baseline> baselines = Baselines(baselineFiles, options, outcome);
    if (!outcome.problems.empty())
        return prepared;
    // Points to the local list, or is null when there is no baseline; CheckSurvey and the survey's
    // profiles get the same pointer.
    const std::vector<survey::Baseline>* against = baselines.empty() ? nullptr : &baselines;
    const survey::CheckResult result =
        survey::CheckSurvey(files, request.thresholds, 0, against, request.chainage);
    // Unjudged recordings go two ways: one that holds no recording is only listed in notJudged,
    // while any other becomes a problem and ends the report below.
    for (const survey::RecordingCheck& r : result.recordings)
        if (!r.Judged())
            (HoldsNoRecording(r) ? outcome.notJudged : outcome.problems)
                .push_back(r.path + ": " + DescribeRead(r.read) + "; not judged");
    if (!outcome.problems.empty())
        return prepared;
    options.baselines = against;
    const survey::ProfileResult profiles = survey::BuildSurveyProfiles(files, options);

    prepared->content = MakeReportContent(result, request.thresholds, baselineFiles, request.chainage);
    prepared->pages = PlanReportPages(prepared->content);
    // One SurveyFigures is added per survey, in the order of content.surveys, because the painter
    // finds both by the same index. A series without a matching profile keeps a null profile and
    // no failing ranges.
    for (const ReportSurvey& s : prepared->content.surveys) {
        SurveyFigures drawn;
        for (const survey::SurveyProfile& profile : profiles.surveys)
            if (profile.stationSeries == s.stationSeries) {
                const SurveyProfilePlot plot = MakeSurveyProfilePlot(profile);
                drawn.profile = plot.plot;
                for (const PlotBand& band : plot.failing)
                    drawn.failing.push_back({band.from, band.to});
            }
        // s.recordings holds indices into result.recordings; the paths keep that order.
        std::vector<std::string> paths;
        for (std::size_t recording : s.recordings)
            paths.push_back(result.recordings[recording].path);
        // Looked up per series: in one report some surveys may have a baseline and others none.
        // Those without keep the Criterion rule for the map's colours.
        const survey::Baseline* baseline =
            against ? survey::FindBaseline(*against, s.stationSeries) : nullptr;
        drawn.map =
            SurveyMapPoints(paths, request.thresholds.criterion, request.thresholds.gpsGapSeconds, baseline);
        if (baseline)
            drawn.mapRule = survey::ProtectionRule::CriterionOrShift;
        prepared->figures.push_back(std::move(drawn));
    }
    return prepared;
}

ReportOutcome FinishSurveyReport(PreparedReport& prepared) {
    ReportOutcome outcome = prepared.outcome;
    if (!outcome.problems.empty())
        return outcome;
    const ReportLook look{QStringLiteral("kelsit-viewer " KELSIT_VERSION), prepared.criterion};
    // Painting and finishing share one error message, so errno is cleared before both.
    errno = 0;
    bool painted = false;
    {
        // The inner scope destroys the writer, then its device, before Finish is called on the
        // file: nothing can write to it after that.
        ExportFileDevice device(prepared.file);
        QPdfWriter pdf(&device);
        painted = PaintReport(pdf, prepared.content, prepared.pages, look, prepared.figures);
    }
    // Finish runs only if painting succeeded; written is set only once both have.
    if (!painted || !prepared.file.Finish()) {
        outcome.problems.push_back(prepared.file.FinalPath() + ": " + Reason());
        return outcome;
    }
    outcome.written = true;
    return outcome;
}

ReportOutcome WriteSurveyReport(const ReportRequest& request) {
    return FinishSurveyReport(*PrepareSurveyReport(request));
}

} // namespace kelsit::viewer
