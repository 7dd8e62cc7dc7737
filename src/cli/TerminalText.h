#pragma once
// Text taken from files (notes, file names) made safe to print: on a terminal
// a control character could move the cursor or change colours, and in JSON a
// name that is not UTF-8 could not be given back to the system as it was.

#include <string>
#include <string_view>

namespace kelsit::cli {

enum class LineBreaks { Escape, Keep };

// Each control character (and DEL) written as \xNN; line feeds stay when asked.
std::string EscapeControls(std::string_view text, LineBreaks lineBreaks = LineBreaks::Escape);

// As EscapeControls when standard output is a terminal; unchanged for a pipe or
// a file, so scripts get the bytes themselves.
std::string TerminalText(std::string_view text, LineBreaks lineBreaks = LineBreaks::Escape);

// Every byte outside printable ASCII, and the backslash, written as \xNN:
// printf '%b' gives the original bytes back.
std::string EscapeBytes(std::string_view text);

} // namespace kelsit::cli
