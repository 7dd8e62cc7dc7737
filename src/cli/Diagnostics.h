#pragma once
// kelsit-cli's messages on standard error all begin with "kelsit-cli: ", so a
// script's log tells them from the output of other programs.

#include <cstdio>
#include <string>
#include <string_view>

namespace kelsit::cli {

// "kelsit-cli: " and the message, one line.
void PrintDiagnostic(std::string_view message);

// "kelsit-cli: WHAT 'PATH': REASON", REASON the system's text for
// errnum (left out when errnum is 0).
void PrintFileDiagnostic(std::string_view what, const std::string& path, int errnum);

// Holds what is written to standard error (file descriptor 2) from its
// construction until Release, then prints each line it caught as a
// diagnostic, "kelsit-cli: " first: for libraries that print their own
// messages. Without a temporary file it catches nothing.
class CapturedStandardError {
  public:
    CapturedStandardError();
    ~CapturedStandardError(); // releases
    CapturedStandardError(const CapturedStandardError&) = delete;
    CapturedStandardError& operator=(const CapturedStandardError&) = delete;
    void Release();

  private:
    std::FILE* m_file = nullptr;
    int m_saved = -1;
};

} // namespace kelsit::cli
