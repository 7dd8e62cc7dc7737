#pragma once
// The application name: the executable's file name without folder and extension.
// It names the settings store's application key and captions the framework-style
// message boxes.

#include "base/UserTexts.h"

#include <QString>

namespace kelsit::gui {

QString ApplicationName();

// The company key under which the settings store keeps the application's sections.
using kelsit::kCompanyKey;

} // namespace kelsit::gui
