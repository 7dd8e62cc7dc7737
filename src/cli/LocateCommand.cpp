// kelsit-cli locate: where the logger's drive is mounted.

#include "Commands.h"
#include "LoggerDrive.h"
#include "LoggerRootOption.h"

#include <cstdio>

namespace kelsit::cli {

namespace {
void PrintLocateUsage(std::FILE* out) {
    std::fprintf(out,
                 "Usage: kelsit-cli locate [--logger-root DIR]\n"
                 "Prints the root folder of the RKM1 logger's drive.\n\n%s",
                 kLoggerRootUsage);
}
} // namespace

int RunLocate(const Arguments& arguments) {
    Arguments rest = arguments;
    std::optional<std::string> loggerRoot;
    if (!TakeLoggerRootOption(rest, loggerRoot))
        return kExitUsage;
    if (rest.size() == 1 && (rest[0] == "--help" || rest[0] == "-h")) {
        PrintLocateUsage(stdout);
        return kExitOk;
    }
    if (!rest.empty()) {
        std::fprintf(stderr, "kelsit-cli locate: unexpected argument '%s'\n", rest[0].c_str());
        PrintLocateUsage(stderr);
        return kExitUsage;
    }

    LoggerDrive drive(MakeCommandDriveTable(loggerRoot));
    drive.Locate();
    if (!drive.m_found) {
        std::fprintf(stderr, "Could not find RKM1 attached to system!\n");
        return kExitFailed;
    }
    std::printf("%s\n", drive.m_rootPath.c_str());
    return kExitOk;
}

} // namespace kelsit::cli
