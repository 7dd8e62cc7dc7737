#pragma once
// The debug console: every line any module prints goes through here, whole.

#include <functional>
#include <string_view>

namespace kelsit {

// Receives one complete line, with its own "\r\n", per call.
using ConsoleSink = std::function<void(std::string_view line)>;

// Replaces the sink; an empty sink makes lines go nowhere (the default).
void SetConsoleSink(ConsoleSink sink);

// Sends one line to the sink. Calls from different threads never interleave.
void ConsolePrint(std::string_view line);
void ConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A sink that writes each line to a file descriptor with a single write().
ConsoleSink FdConsoleSink(int fd);

} // namespace kelsit
