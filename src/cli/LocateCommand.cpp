// kelsit-cli locate: where the logger's drive is mounted.

#include "Commands.h"
#include "Diagnostics.h"
#include "LoggerRootOption.h"

#include <cstdio>

namespace kelsit::cli {

// Checks the whole command line before it searches for the drive, so a usage error is reported
// whether or not a logger is attached.
int RunLocate(const Arguments& arguments) {
    std::optional<std::string> loggerRoot;
    OptionParser parser("locate", "[--logger-root DIR]",
                        "Prints the root folder of the RKM1 logger's drive.");
    AddLoggerRootOption(parser, loggerRoot);
    parser.Notes("Exit status: 0 found, 1 not found, 2 usage error.");
    Arguments operands;
    if (auto status = parser.Parse(arguments, operands))
        return *status;
    // Parse hands over operands without judging them; this command takes none, so the first one is
    // named as the error.
    if (!operands.empty())
        return parser.UsageError("unexpected argument '" + operands[0] + "'");
    if (!LoggerRootIsUsable(parser, loggerRoot))
        return kExitUsage;

    const std::optional<std::string> root = LocateLoggerOrReport(loggerRoot);
    if (!root)
        return kExitFailed;
    // The path stands alone on its line, so a script can take the output as it is.
    std::printf("%s\n", root->c_str());
    return kExitOk;
}

} // namespace kelsit::cli
