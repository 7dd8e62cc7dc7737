/*
 * Formats in two passes, one to measure the text and one to write it.
 */
#include "base/FormatText.h"

#include <cstdio>

namespace kelsit {

std::string FormatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatTextV(format, args);
    va_end(args);
    return text;
}

std::string FormatTextV(const char* format, va_list args) {
    va_list copy;
    // Measuring uses up its argument list, so it works on a copy.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0)
        return std::string();
    // The extra character takes vsnprintf's terminating null.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.pop_back();
    return text;
}

} // namespace kelsit
