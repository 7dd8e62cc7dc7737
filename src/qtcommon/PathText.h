#pragma once
// File names between Qt and core. Core takes a path as the bytes the system
// gives; a name that is not valid in the locale's encoding must come back to
// the same bytes, so both programs convert one way only.

#include <QString>

#include <string>

namespace kelsit {

// A path as the system's bytes, for core.
std::string PathBytes(const QString& path);

// A path from core (or the command line) as text for Qt.
QString PathText(const std::string& path);

} // namespace kelsit
