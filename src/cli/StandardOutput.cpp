#include "StandardOutput.h"

#include "Commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kelsit::cli {
namespace {

int g_firstFlushError = 0; // main thread only

} // namespace

void FlushStandardOutput() {
    errno = 0;
    if (std::fflush(stdout) != 0 && g_firstFlushError == 0)
        g_firstFlushError = errno;
}

bool WriteStandardOutput(std::string_view text) {
    errno = 0;
    // A write cut short by a full disk says why here; the flush after it may find nothing left to say it.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() && g_firstFlushError == 0)
        g_firstFlushError = errno;
    FlushStandardOutput();
    return std::ferror(stdout) == 0;
}

int FinishStandardOutput(int status) {
    errno = 0;
    const bool earlierError = std::ferror(stdout) != 0;
    const int flushed = std::fflush(stdout);
    int reason = g_firstFlushError != 0 ? g_firstFlushError : flushed != 0 ? errno : 0;
    // The close reports what a file system only says at the end (NFS, quota).
    errno = 0;
    if (std::fclose(stdout) != 0 && reason == 0 && errno != EBADF)
        reason = errno;
    if (!earlierError && flushed == 0 && reason == 0)
        return status;
    if (reason != 0)
        std::fprintf(stderr, "kelsit-cli: write error on standard output: %s\n", std::strerror(reason));
    else
        std::fprintf(stderr, "kelsit-cli: write error on standard output\n");
    return status == kExitOk ? kExitFailed : status;
}

} // namespace kelsit::cli
