/*
 * Passes diagnostic lines to one replaceable sink shared by the whole process. Formatted lines are
 * built first and then take the same path as plain ones. A single mutex covers both replacing the
 * sink and calling it, so lines from several threads do not interleave, and a sink must not print
 * to the console itself or it would deadlock.
 */
#include "Console.h"

#include "FileSync.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

namespace kelsit {
namespace {

// Created on first use, so printing works even during static initialisation.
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

void ConsolePrint(std::string_view line) {
    std::lock_guard lock(SinkMutex());
    if (Sink())
        Sink()(line);
}

void ConsolePrintf(const char* format, ...) {
    char small[512];
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first vsnprintf uses up args; a second pass needs its own copy.
    va_copy(copy, args);
    int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (length < 0) {
        va_end(copy);
        return;
    }
    // The length leaves out the terminating zero: 511 characters fit, 512 need the larger buffer.
    if (static_cast<size_t>(length) < sizeof small) {
        va_end(copy);
        ConsolePrint(std::string_view(small, static_cast<size_t>(length)));
        return;
    }
    // Long paths can make a line longer than the stack buffer.
    std::string big(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, copy);
    va_end(copy);
    big.pop_back();
    ConsolePrint(big);
}

// The descriptor is captured by number and stays the caller's to keep open.
ConsoleSink FdConsoleSink(int fd) {
    return [fd](std::string_view line) { WriteAll(fd, line.data(), line.size()); };
}

} // namespace kelsit
