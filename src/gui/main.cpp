// kelsit: the desktop utility for the RKM1 logger.

#include "CkelsitApp.h"
#include "CommandLine.h"
#include "base/NumericLocale.h"
#include "logger/LoggerPaths.h"

#include <QApplication>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

using namespace kelsit;
using namespace kelsit::gui;

namespace {

std::vector<std::string> Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

// Prints the usage or the version when asked; true when it did.
bool AnswerHelpOrVersion(const CommandLine& options) {
    if (options.help)
        std::fputs(kUsageText, stdout);
    else if (options.version)
        std::printf("kelsit %s\n", KELSIT_VERSION);
    return options.help || options.version;
}

} // namespace

int main(int argc, char** argv) {
    // --help and --version answer without a display.
    CommandLine early = ParseCommandLine(Arguments(argc, argv));
    if (early.error.empty() && AnswerHelpOrVersion(early))
        return 0;

    QApplication application(argc, argv); // takes Qt's own options out of argv
    KeepNumbersInCLocale();               // Qt has just set LC_NUMERIC from the environment
    CommandLine options = ParseCommandLine(Arguments(argc, argv));
    if (!options.error.empty()) {
        std::fprintf(stderr, "kelsit: %s\n\n%s", options.error.c_str(), kUsageText);
        return 2;
    }
    if (AnswerHelpOrVersion(options))
        return 0;

    std::optional<std::string> loggerRoot;
    if (!options.loggerRoot.empty()) {
        if (!IsExistingFolder(options.loggerRoot)) {
            std::fprintf(stderr, "kelsit: --logger-root: '%s' is not a folder\n", options.loggerRoot.c_str());
            return 2;
        }
        loggerRoot = options.loggerRoot;
    }

    CkelsitApp app(MakeLoggerDriveTable(loggerRoot));
    app.InitInstance();
    return app.ExitStatus();
}
