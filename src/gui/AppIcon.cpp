#include "AppIcon.h"

namespace kelsit::gui {

QIcon AppIcon() {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/kelsit/icons/kelsit-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace kelsit::gui
