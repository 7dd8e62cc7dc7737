/*
 * Rewrites bytes that could disturb a terminal or fail as UTF-8 into visible \xNN text and copies
 * the others through. Both escapers go byte by byte and share one formatter. UTF-8 letters pass
 * EscapeControls intact, as their bytes are 0x80 or above, while EscapeBytes splits them into
 * escapes.
 */
#include "TerminalText.h"

#include <cstdio>
#include <unistd.h>

namespace kelsit::cli {
namespace {

void AppendEscaped(std::string& out, unsigned char byte) {
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02X", static_cast<unsigned>(byte));
    out += text;
}

} // namespace

std::string EscapeControls(std::string_view text, LineBreaks lineBreaks) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 || byte == 0x7F) && !(c == '\n' && lineBreaks == LineBreaks::Keep))
            AppendEscaped(out, byte);
        else
            out += c;
    }
    return out;
}

std::string TerminalText(std::string_view text, LineBreaks lineBreaks) {
    // Asked on the first call and kept, so redirecting standard output later changes nothing here.
    static const bool terminal = ::isatty(STDOUT_FILENO) == 1;
    return terminal ? EscapeControls(text, lineBreaks) : std::string(text);
}

std::string EscapeBytes(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // The backslash becomes \x5C: a name that really contains \x41 stays distinct from an
        // escaped byte.
        if (byte < 0x20 || byte > 0x7E || c == '\\')
            AppendEscaped(out, byte);
        else
            out += c;
    }
    return out;
}

} // namespace kelsit::cli
