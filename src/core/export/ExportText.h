#pragma once
// Text from a data file (the note) made fit for exports, which are UTF-8:
// the logger stores 8-bit text in a Western code page.

#include <string>
#include <string_view>

namespace kelsit {

// Valid UTF-8 stays as it is; anything else is read as Latin-1. Control
// characters other than tab, line feed and carriage return, which XML and
// spreadsheets cannot hold, become spaces.
std::string ExportText(std::string_view stored);

} // namespace kelsit
