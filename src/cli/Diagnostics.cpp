/*
 * Prints the program's messages on standard error under a common prefix, and can divert file
 * descriptor 2 into a temporary file for a while. The constructor saves the real descriptor;
 * Release puts it back and passes the caught text through PrintDiagnostic line by line. A null
 * m_file means nothing is being caught, so a second Release, such as the destructor's, does
 * nothing.
 */
#include "Diagnostics.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace kelsit::cli {

void PrintDiagnostic(std::string_view message) {
    std::fprintf(stderr, "kelsit-cli: %.*s\n", static_cast<int>(message.size()), message.data());
}

void PrintFileDiagnostic(std::string_view what, const std::string& path, int errnum) {
    if (errnum == 0) { // no reason known
        std::fprintf(stderr, "kelsit-cli: %.*s '%s'\n", static_cast<int>(what.size()), what.data(),
                     path.c_str());
        return;
    }
    std::fprintf(stderr, "kelsit-cli: %.*s '%s': %s\n", static_cast<int>(what.size()), what.data(),
                 path.c_str(), std::strerror(errnum));
}

CapturedStandardError::CapturedStandardError() {
    std::fflush(stderr);
    m_file = std::tmpfile();
    if (!m_file)
        return;
    m_saved = ::dup(STDERR_FILENO);
    if (m_saved < 0 || ::dup2(::fileno(m_file), STDERR_FILENO) < 0) {
        if (m_saved >= 0)
            ::close(m_saved);
        m_saved = -1;
        std::fclose(m_file);
        m_file = nullptr;
    }
}

CapturedStandardError::~CapturedStandardError() {
    Release();
}

void CapturedStandardError::Release() {
    if (!m_file)
        return;
    // Text still buffered must reach the temporary file before descriptor 2 is restored.
    std::fflush(stderr);
    ::dup2(m_saved, STDERR_FILENO);
    ::close(m_saved);
    std::rewind(m_file);
    char buffer[1024];
    std::string line;
    while (std::fgets(buffer, sizeof buffer, m_file)) {
        line += buffer;
        // A line over 1023 characters comes in pieces: 1500 characters arrive as 1023 and 477,
        // joined here.
        if (line.back() != '\n' && !std::feof(m_file))
            continue;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        if (!line.empty())
            PrintDiagnostic(line);
        line.clear();
    }
    std::fclose(m_file);
    m_file = nullptr;
}

} // namespace kelsit::cli
