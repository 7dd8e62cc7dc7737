#include "ApplicationName.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace kelsit::gui {

QString ApplicationName() {
    // completeBaseName drops only the last extension, as the file name rule asks.
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

} // namespace kelsit::gui
