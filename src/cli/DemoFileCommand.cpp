// kelsit-cli demo-file: writes a sample logger data file, so the conversion
// can be tried without a logger.

#include "Commands.h"
#include "Diagnostics.h"
#include "OptionParser.h"
#include "recording/DataFileBuilder.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace kelsit::cli {
namespace {

// Enough for any file a logger writes, and a bound on a typing slip.
constexpr std::uint64_t kMaxSizeMb = 100000;

} // namespace

int RunDemoFile(const Arguments& arguments) {
    RecordingOptions options;
    options.targetSize = 200 * 1024;
    options.wavePrintInterval = 1;
    options.gpsInterval = 10;
    // A crew's walk at about 1 m/s, a stop at a test post after 10 minutes and
    // 20 seconds of poor protection half an hour in: what a check finds on site.
    CrewWalk walk;
    walk.poorFrom = 30 * 60000;
    walk.poorFor = 20000;
    options.walk = walk;
    std::optional<std::uint64_t> sizeMb;
    OptionParser parser("demo-file", "FILE [--seed N] [--size-mb N]",
                        "Writes a sample RKM1 data file of about 200 kB: one on/off cycle a second\n"
                        "from 2014-04-19 14:56:07 UTC, with waveform bursts and GPS fixes, walked at\n"
                        "about 1 m/s with a two-minute stop at a test post and 20 seconds where the\n"
                        "Off potential misses the criterion.");
    parser.Number("--seed", "N", options.seed, "the same seed (default 1) always gives the same file")
        .Number("--size-mb", "N", sizeMb,
                "about N megabytes (1 MB = 1000000 bytes, 1 to " + std::to_string(kMaxSizeMb) +
                    ") instead of 200 kB, to try large files");
    Arguments operands;
    if (auto status = parser.Parse(arguments, operands))
        return *status;
    if (sizeMb) {
        if (*sizeMb < 1 || *sizeMb > kMaxSizeMb)
            return parser.UsageError("option '--size-mb': '" + std::to_string(*sizeMb) +
                                     "' is not from 1 to " + std::to_string(kMaxSizeMb));
        options.targetSize = *sizeMb * 1000000;
    }
    if (operands.empty())
        return parser.UsageError("no file given");
    if (operands.size() > 1)
        return parser.UsageError("more than one file given");
    const std::string& path = operands[0];
    errno = 0;
    if (!WriteRecording(path, options)) {
        PrintFileDiagnostic("cannot write", path, errno);
        return kExitFailed;
    }
    std::printf("%s\n", path.c_str());
    return kExitOk;
}

} // namespace kelsit::cli
