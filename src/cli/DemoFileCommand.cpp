// kelsit-cli demo-file: writes a sample logger data file, so the conversion
// can be tried without a logger.

#include "Commands.h"
#include "DataFileBuilder.h"

#include <charconv>
#include <cstdio>
#include <string_view>

namespace kelsit::cli {
namespace {

constexpr const char* kUsage = "Usage: kelsit-cli demo-file FILE [--seed N]\n"
                               "\n"
                               "Writes a sample RKM1 data file of about 200 kB: one on/off cycle a second\n"
                               "from 2014-04-19 14:56:07 UTC, with waveform bursts and GPS fixes.\n"
                               "The same seed (default 1) always gives the same file.\n";

int UsageError(const char* message, const std::string& detail = std::string()) {
    std::fprintf(stderr, "kelsit-cli demo-file: %s%s\n\n%s", message, detail.c_str(), kUsage);
    return kExitUsage;
}

} // namespace

int RunDemoFile(const Arguments& arguments) {
    RecordingOptions options;
    options.targetSize = 200 * 1024;
    options.wavePrintInterval = 1;
    options.gpsInterval = 10;
    std::string path;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(kUsage, stdout);
            return kExitOk;
        }
        if (argument == "--version") {
            std::printf("kelsit-cli %s\n", KELSIT_VERSION);
            return kExitOk;
        }
        if (argument == "--seed") {
            if (i + 1 >= arguments.size())
                return UsageError("--seed needs a number");
            const std::string& text = arguments[++i];
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), options.seed);
            if (error != std::errc() || end != text.data() + text.size())
                return UsageError("not a seed: ", text);
        } else if (!argument.empty() && argument[0] == '-') {
            return UsageError("unknown option ", argument);
        } else if (path.empty()) {
            path = argument;
        } else {
            return UsageError("more than one file given");
        }
    }
    if (path.empty())
        return UsageError("no file given");
    if (!WriteRecording(path, options)) {
        std::fprintf(stderr, "kelsit-cli demo-file: cannot write %s\n", path.c_str());
        return kExitFailed;
    }
    std::printf("%s\n", path.c_str());
    return kExitOk;
}

} // namespace kelsit::cli
