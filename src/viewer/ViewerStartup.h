#pragma once
// What the viewer lists when it starts: the attached logger, the remembered
// folder of stored copies, and the files and folders named on the command line,
// whose first recording is the one shown.

#include <QStringList>

namespace kelsit::viewer {

class ViewerWindow;

void OpenAtStart(ViewerWindow& window, const QStringList& paths);

} // namespace kelsit::viewer
