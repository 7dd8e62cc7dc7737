#pragma once
// The small files we write onto the logger's drive (schedules, the calibration
// request): whole, durable, and only as plain files in a plain folder. The
// logger's FAT drive holds no links, FIFOs or devices, so anything of the kind
// under the name, or a folder that is a link, is refused instead of being
// written through or waited on.

#include "io/RegularFile.h"

#include <cstdint>
#include <span>
#include <string>

namespace kelsit {

enum class SmallFileWrite {
    Written,     // whole and flushed, with its folder
    CannotOpen,  // the folder or file cannot be opened or created; nothing written
    InTheWay,    // the file or its folder is not a plain one; nothing touched
    WriteFailed, // opened, but the write, the cut or a flush failed
};

struct SmallFileWriteResult {
    SmallFileWrite outcome = SmallFileWrite::Written;
    int error = 0;            // errno of CannotOpen and WriteFailed
    bool unchanged = false;   // WriteFailed: nothing reached the file, which is as it was
    std::string inTheWay;     // InTheWay: the path refused, the file or its folder
    EntryKind inTheWayKind{}; // InTheWay: what that path holds
};

// Writes bytes over the regular file at path in one write from its start, then
// cuts it to their length if it was longer, then flushes the file and its
// folder: the user unplugs the logger as soon as we report success. The file
// is never emptied first, so a kill or an unplugged logger leaves its old bytes
// or the new ones, and it keeps its blocks, so a drive full of recordings still
// takes it. A new file that cannot be written whole is removed again. The
// folder is opened without following a link and the file is opened in it,
// again without following one and without blocking, so no write lands outside
// the folder and a FIFO cannot hang us.
SmallFileWriteResult WriteSmallFileDurably(const std::string& path, std::span<const std::uint8_t> bytes);

// One line that says why a write did not happen or was not whole, naming the
// path: "'.../sch5.bin' is a FIFO, not a regular file: nothing written".
std::string DescribeSmallFileWrite(const SmallFileWriteResult& result, const std::string& path);

} // namespace kelsit
