#pragma once
// Only regular files are read or written. A logger drive or a destination
// folder may hold FIFOs, devices or links under the names we use: a FIFO must
// not hang a run, a link to /dev/zero must not fill a disk, and no write may
// land in a file the link points at.

#include <string>

namespace kelsit {

enum class RegularOpenOutcome { Opened, NotRegularFile, CannotOpen };

// Opens path for reading without blocking (a FIFO or device must not hang the
// caller) and keeps the descriptor only when it is a regular file; links are
// followed, so what they point at must be regular. On Opened, fd is a blocking,
// close-on-exec descriptor that the caller closes.
RegularOpenOutcome OpenRegularFileForReading(const std::string& path, int& fd);

// Creates path as a new, empty regular file for writing and returns its
// descriptor, or -1. An older file or a link under the name is removed first,
// never written through; a folder, FIFO or device there makes it fail, as does
// anything that takes the name again in between.
int CreateRegularFile(const std::string& path);

} // namespace kelsit
