// kelsit-viewer: looks at RKM1 recordings; or, without a display, draws one
// recording's potentials over time into a picture (--plot) or writes the PDF
// survey report of recordings (--report).

#include "IconSet.h"
#include "PathText.h"
#include "PlotExport.h"
#include "PlotWidget.h"
#include "RecordingLoader.h"
#include "RecordingPanes.h"
#include "StopSignalNotifier.h"
#include "ViewerCommandLine.h"
#include "ViewerPrompts.h"
#include "ViewerSettings.h"
#include "ViewerStartup.h"
#include "ViewerWindow.h"
#include "base/NumericLocale.h"
#include "logger/LoggerPaths.h"
#include "report/SurveyReport.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using namespace kelsit;
using namespace kelsit::viewer;

namespace {

std::vector<std::string> Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

QtMessageHandler g_qtMessages = nullptr; // the handler Qt had before ours

// Without a desktop session (a script, cron, ssh) XDG_RUNTIME_DIR is unset and
// Qt says so on every run, though a picture or a report needs no runtime
// folder: that line is left out. Everything else Qt says comes through.
void WithoutRuntimeFolderNotice(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (g_qtMessages)
        g_qtMessages(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

bool AnswerHelpOrVersion(const ViewerCommandLine& options) {
    if (options.help)
        std::fputs(ViewerUsageText().c_str(), stdout);
    else if (options.version)
        std::printf("kelsit-viewer %s\n", KELSIT_VERSION);
    return options.help || options.version;
}

int PlotToPicture(const ViewerCommandLine& options) {
    const QString path = PathText(options.plotFile);
    const LoadedRecording loaded = LoadRecording(path);
    if (!loaded.hasHeader) {
        std::fprintf(stderr, "kelsit-viewer: %s: %s\n", options.plotFile.c_str(), qPrintable(loaded.problem));
        return 1;
    }
    if (!loaded.problem.isEmpty())
        std::fprintf(stderr, "kelsit-viewer: %s: %s; plotting what was read before it\n",
                     options.plotFile.c_str(), qPrintable(loaded.problem));
    ViewerSettings settings;
    PlotWidget plot;
    plot.resize(options.width, options.height);
    plot.SetPlaceholder(QObject::tr("No on/off cycles in %1").arg(QFileInfo(path).fileName()));
    plot.SetCriterion(settings.Criterion());
    plot.SetRightAxisShown(settings.ShowAc());
    plot.SetData(loaded.series.cycles > 0 ? loaded.series.overTime : nullptr);
    const QString error =
        SavePicture(WithTitle([&plot](QPainter& painter, const QRect& rect) { plot.Render(painter, rect); },
                              PictureTitle(loaded)),
                    PathText(options.plotOutput), QSize(options.width, options.height));
    if (!error.isEmpty()) {
        std::fprintf(stderr, "kelsit-viewer: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}

int ReportToPdf(const ViewerCommandLine& options) {
    ReportRequest request{options.paths, options.baselines, options.thresholds, options.plotOutput, {}};
    if (const auto error = survey::ReadChainageWords(options.chainage, request.chainage)) {
        std::fprintf(stderr, "kelsit-viewer: %s\n", error->message.c_str());
        return error->usage ? 2 : 1;
    }
    const ReportOutcome outcome = WriteSurveyReport(request);
    for (const std::string& problem : outcome.problems)
        std::fprintf(stderr, "kelsit-viewer: %s\n", problem.c_str());
    for (const std::string& file : outcome.notJudged)
        std::fprintf(stderr, "kelsit-viewer: %s\n", file.c_str());
    return outcome.written ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    // Answered before any display is needed: usage errors, help, version.
    ViewerCommandLine early = ParseViewerCommandLine(Arguments(argc, argv));
    if (!early.error.empty()) {
        std::fprintf(stderr, "kelsit-viewer: %s\nTry 'kelsit-viewer --help' for more information.\n",
                     early.error.c_str());
        return 2;
    }
    if (AnswerHelpOrVersion(early))
        return 0;
    // A picture needs no display.
    const bool headless = !early.plotFile.empty() || early.report;
    if (headless && std::getenv("QT_QPA_PLATFORM") == nullptr)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (headless)
        g_qtMessages = qInstallMessageHandler(WithoutRuntimeFolderNotice);

    QApplication application(argc, argv); // takes Qt's own options out of argv
    KeepNumbersInCLocale();               // Qt has just set LC_NUMERIC from the environment
    QApplication::setOrganizationName(kViewerOrganization);
    QApplication::setApplicationName(kViewerName);
    QApplication::setWindowIcon(IconSet(QStringLiteral("kelsit-viewer")));
    const ViewerCommandLine& options = early;
    if (!options.plotFile.empty())
        return PlotToPicture(options);
    if (options.report)
        return ReportToPdf(options);

    std::optional<std::string> loggerRoot;
    if (!options.loggerRoot.empty()) {
        if (!IsExistingFolder(options.loggerRoot)) {
            std::fprintf(stderr, "kelsit-viewer: --logger-root: '%s' is not a folder\n",
                         options.loggerRoot.c_str());
            return 2;
        }
        loggerRoot = options.loggerRoot;
    }
    const std::shared_ptr<const DriveTable> drives = MakeLoggerDriveTable(loggerRoot);

    ViewerSettings settings;
    DesktopViewerPrompts prompts;
    ViewerWindow window(settings, prompts, drives);
    // Quit during an extraction hides the window first and closes it later.
    QObject::connect(&window, &ViewerWindow::Closed, &application, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // A logout, a shutdown or Ctrl-C cuts a running extraction short and ends the program.
    StopSignalNotifier stopSignals;
    QObject::connect(&stopSignals, &StopSignalNotifier::Caught, &window, &ViewerWindow::EndBySignal);
    QObject::connect(&window, &ViewerWindow::EndedBySignal, &application, &QCoreApplication::exit);
    window.show();
    QStringList paths;
    for (const std::string& path : options.paths)
        paths << PathText(path);
    OpenAtStart(window, paths);
    return application.exec();
}
