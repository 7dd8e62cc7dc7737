#include "Diagnostics.h"

#include <cstdio>
#include <cstring>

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

} // namespace kelsit::cli
