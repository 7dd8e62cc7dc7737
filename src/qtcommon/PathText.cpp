/*
 * Converts paths with QFile's own encoding pair, so both directions match.
 */
#include "PathText.h"

#include <QByteArray>
#include <QFile>

namespace kelsit {

std::string PathBytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString PathText(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

} // namespace kelsit
