#pragma once
// kelsit-cli's messages on standard error all begin with "kelsit-cli: ", so a
// script's log tells them from the output of other programs.

#include <string>
#include <string_view>

namespace kelsit::cli {

// "kelsit-cli: " and the message, one line.
void PrintDiagnostic(std::string_view message);

// "kelsit-cli: WHAT 'PATH': REASON", REASON the system's text for
// errnum (left out when errnum is 0).
void PrintFileDiagnostic(std::string_view what, const std::string& path, int errnum);

} // namespace kelsit::cli
