/*
 * Makes text fit to stand in exports. XmlText repairs UTF-8 for XML documents, putting U+FFFD for
 * what cannot stay, while ExportText first settles the encoding of the whole text and then
 * converts it byte by byte.
 */
#include "export/ExportText.h"

#include "base/Utf8.h"

#include <cstdint>

namespace kelsit {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD"; // U+FFFD

bool IsUnfitControl(unsigned char c) {
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F;
}

// XML 1.0's Char production; surrogates never come out of well-formed UTF-8.
bool IsXmlChar(std::uint32_t code) {
    if (code < 0x20)
        return code == '\t' || code == '\n' || code == '\r';
    return code != 0xFFFE && code != 0xFFFF;
}

} // namespace

std::string XmlText(std::string_view utf8) {
    std::string text;
    text.reserve(utf8.size());
    std::uint32_t code = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t length = Utf8SequenceLength(utf8, i, code);
        if (length == 0 || !IsXmlChar(code))
            text += kReplacementCharacter;
        else
            text.append(utf8, i, length);
        // A malformed byte moves the scan by one, so it gives its own U+FFFD and the loop still
        // advances.
        i += length == 0 ? 1 : length;
    }
    return text;
}

std::string ExportText(std::string_view stored) {
    std::string text;
    // A Latin-1 byte grows to two bytes at most.
    text.reserve(stored.size() * 2);
    const bool utf8 = IsValidUtf8(stored);
    for (const char ch : stored) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnfitControl(c)) {
            text += ' ';
        } else if (c < 0x80 || utf8) {
            text += ch;
        } else if (c < 0xA0) {
            text += ' '; // C1 controls
        } else {
            // Two-byte UTF-8 for U+00A0 to U+00FF: 0xE9 gives 0xC3 0xA9.
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

} // namespace kelsit
