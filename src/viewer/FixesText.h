#pragma once
// The GPS fixes that the map shows, as tab-separated text for the clipboard:
// a heading line, then one line per fix with its UTC time and position.

#include <QString>

namespace kelsit::viewer {

struct RecordingSeries;

QString FixesAsText(const RecordingSeries& series);

} // namespace kelsit::viewer
