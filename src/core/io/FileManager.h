#pragma once
// Opening a folder in the desktop's file manager.

#include <string>

namespace kelsit {

// xdg-open with the folder as one argument, never a shell command line; does
// not wait for it. False when it cannot be started.
bool OpenFolderInFileManager(const std::string& folder);

} // namespace kelsit
