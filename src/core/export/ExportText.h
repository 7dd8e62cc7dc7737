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

// Text as XML 1.0 can hold it, for every string that goes into the XML of an
// export (KML, GPX, the workbook's sheets): each character XML forbids
// (controls other than tab, line feed and carriage return; U+FFFE and U+FFFF)
// and each byte that is not part of well-formed UTF-8 becomes U+FFFD; every
// character XML allows is kept.
std::string XmlText(std::string_view utf8);

} // namespace kelsit
