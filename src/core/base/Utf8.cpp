/*
 * Decodes and checks UTF-8 one sequence at a time: IsValidUtf8 walks a text by the lengths
 * Utf8SequenceLength returns and gives up at the first 0.
 */
#include "base/Utf8.h"

namespace kelsit {

std::size_t Utf8SequenceLength(std::string_view text, std::size_t at, std::uint32_t& code) {
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    // Read unchecked, so the caller must keep at below text.size().
    const std::uint8_t lead = byte(at);
    std::size_t length = 0;
    std::uint32_t minimum = 0;
    code = lead;
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, minimum = 0x80, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    // Tested before the loop, which would otherwise read past the end of text.
    if (at + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(at + k) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(at + k) & 0x3F);
    }
    // C0 80 has valid bit patterns but decodes to 0, below the two-byte minimum 0x80, and is
    // refused; E2 82 AC gives 0x20AC and passes.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

bool IsValidUtf8(std::string_view text) {
    std::uint32_t code = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, at, code);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

} // namespace kelsit
