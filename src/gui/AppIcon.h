#pragma once
// The application icon (all rendered sizes), shown by every window.

#include <QIcon>

namespace kelsit::gui {

QIcon AppIcon();

} // namespace kelsit::gui
