// kelsit-cli demo-file: writes a sample logger data file, so the conversion
// can be tried without a logger.

#include "Commands.h"
#include "Diagnostics.h"
#include "OptionParser.h"
#include "recording/DataFileBuilder.h"

#include <cerrno>
#include <cstdio>

namespace kelsit::cli {

int RunDemoFile(const Arguments& arguments) {
    RecordingOptions options;
    options.targetSize = 200 * 1024;
    options.wavePrintInterval = 1;
    options.gpsInterval = 10;
    OptionParser parser("demo-file", "FILE [--seed N]",
                        "Writes a sample RKM1 data file of about 200 kB: one on/off cycle a second\n"
                        "from 2014-04-19 14:56:07 UTC, with waveform bursts and GPS fixes.");
    parser.Number("--seed", "N", options.seed, "the same seed (default 1) always gives the same file");
    Arguments operands;
    if (auto status = parser.Parse(arguments, operands))
        return *status;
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
