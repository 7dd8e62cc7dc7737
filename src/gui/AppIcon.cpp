/*
 * Builds the application icon from the icon set named kelsit.
 */
#include "AppIcon.h"

#include "IconSet.h"

namespace kelsit::gui {

QIcon AppIcon() {
    return IconSet(QStringLiteral("kelsit"));
}

} // namespace kelsit::gui
