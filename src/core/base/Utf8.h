#pragma once
// Well-formed UTF-8, the one rule for every text the programs pass on as
// UTF-8: file names in JSON, notes in XML.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kelsit {

// Length of the well-formed UTF-8 sequence that starts at text[at], or 0 when
// none does (a stray byte, a sequence cut short, an overlong form, a
// surrogate, a value past Unicode); code receives its code point.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at, std::uint32_t& code);

bool IsValidUtf8(std::string_view text);

} // namespace kelsit
