/*
 * Starts the listings in a fixed order, logger, stored copies, then given paths, skipping an empty
 * destination or path list.
 */
#include "ViewerStartup.h"

#include "ViewerWindow.h"

namespace kelsit::viewer {

void OpenAtStart(ViewerWindow& window, const QStringList& paths) {
    window.RefreshLogger();
    if (!window.Destination().isEmpty())
        window.OpenStoredCopies(window.Destination());
    if (!paths.isEmpty())
        window.OpenPaths(paths);
}

} // namespace kelsit::viewer
