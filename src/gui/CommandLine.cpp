#include "CommandLine.h"

namespace kelsit::gui {

const char* const kUsageText = "Usage: kelsit [--logger-root DIR]\n"
                               "\n"
                               "Extracts and converts the recordings of an RKM1 logger, edits its\n"
                               "schedules and requests a calibration.\n"
                               "\n"
                               "  --logger-root DIR  treat DIR as the logger's drive (a copy of its card)\n"
                               "  --help             show this text\n"
                               "  --version          show the version\n";

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine result;
    static const std::string rootOption = "--logger-root";
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            result.help = true;
        } else if (arg == "--version") {
            result.version = true;
        } else if (arg == rootOption) {
            result.loggerRoot = i + 1 < args.size() ? args[++i] : std::string();
            if (result.loggerRoot.empty()) {
                result.error = "--logger-root needs a folder";
                return result;
            }
        } else if (arg.rfind(rootOption + "=", 0) == 0) {
            result.loggerRoot = arg.substr(rootOption.size() + 1);
            if (result.loggerRoot.empty()) {
                result.error = "--logger-root needs a folder";
                return result;
            }
        } else {
            result.error = "unknown argument '" + arg + "'";
            return result;
        }
    }
    return result;
}

} // namespace kelsit::gui
