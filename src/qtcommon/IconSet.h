#pragma once
// A desktop program's icon: every size cmake/IconSet.cmake rendered into the
// program's resources (":/NAME/icons/NAME-SIZE.png").

#include <QIcon>
#include <QString>

namespace kelsit {

QIcon IconSet(const QString& name);

} // namespace kelsit
