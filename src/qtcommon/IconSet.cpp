/*
 * Builds one QIcon from a resource PNG for each size in KELSIT_ICON_SIZES.
 */
#include "IconSet.h"

namespace kelsit {

QIcon IconSet(const QString& name) {
    QIcon icon;
    for (int size : {KELSIT_ICON_SIZES})
        icon.addFile(QStringLiteral(":/%1/icons/%1-%2.png").arg(name).arg(size), QSize(size, size));
    return icon;
}

} // namespace kelsit
