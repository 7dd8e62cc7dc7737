/*
 * Passes lines to one replaceable process-wide sink under a mutex.
 */
#include "io/Console.h"

#include "base/FormatText.h"
#include "io/FileSync.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

namespace kelsit {
namespace {

std::mutex& SinkMutex() {
    static std::mutex mutex;
    return mutex;
}

ConsoleSink& Sink() {
    static ConsoleSink sink;
    return sink;
}

} // namespace

void SetConsoleSink(ConsoleSink sink) {
    std::lock_guard lock(SinkMutex());
    Sink() = std::move(sink);
}

// The lock is held while the sink runs, so a sink must not print to the console itself.
void ConsolePrint(std::string_view line) {
    std::lock_guard lock(SinkMutex());
    if (Sink())
        Sink()(line);
}

void ConsolePrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string line = FormatTextV(format, args);
    va_end(args);
    ConsolePrint(line);
}

// The descriptor is not owned: it must stay open while the sink is in use.
ConsoleSink FdConsoleSink(int fd) {
    return [fd](std::string_view line) { WriteAll(fd, line.data(), line.size()); };
}

} // namespace kelsit
