#pragma once
// The options of the kelsit program.

#include <string>
#include <vector>

namespace kelsit::gui {

struct CommandLine {
    bool help = false;
    bool version = false;
    std::string loggerRoot; // empty: locate the logger among the removable drives
    std::string error;      // not empty when the arguments cannot be used
};

// args: the arguments after the program name.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

extern const char* const kUsageText;

} // namespace kelsit::gui
