/*
 * Collects output in one buffer and hands it to the descriptor when the buffer is full or the file
 * is closed. A failed write sets a flag that lasts until the next Create, so a caller may append
 * freely and check the outcome once, at Close.
 */
#include "io/OutputFile.h"

#include "io/FileSync.h"
#include "io/RegularFile.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kelsit {

OutputFile::OutputFile() : m_buffer(new char[kBufferSize]) {}

OutputFile::~OutputFile() {
    // Bytes still in the buffer are not written here; only Close flushes them.
    if (m_fd >= 0)
        ::close(m_fd);
}

bool OutputFile::Create(const std::string& path) {
    if (m_fd >= 0)
        Close();
    m_path = path;
    m_used = 0;
    m_failed = false;
    // A link under an output's name is replaced, never written through.
    m_fd = CreateRegularFile(path);
    return m_fd >= 0;
}

void OutputFile::Flush() {
    if (m_used > 0 && !m_failed && m_fd >= 0)
        m_failed = !WriteAll(m_fd, m_buffer.get(), m_used);
    // Emptied even after a failure, or Append would find no room and loop forever.
    m_used = 0;
}

void OutputFile::Append(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t room = kBufferSize - m_used;
        if (room == 0) {
            Flush();
            continue;
        }
        // With 4 bytes of room, 10 bytes go in as 4, a flush, then 6.
        const std::size_t part = bytes.size() < room ? bytes.size() : room;
        std::memcpy(m_buffer.get() + m_used, bytes.data(), part);
        m_used += part;
        bytes.remove_prefix(part);
    }
}

void OutputFile::AppendText(std::string_view text) {
    for (;;) {
        const std::size_t lineFeed = text.find('\n');
        if (lineFeed == std::string_view::npos) {
            Append(text);
            return;
        }
        Append(text.substr(0, lineFeed));
        Append("\r\n");
        text.remove_prefix(lineFeed + 1);
    }
}

bool OutputFile::Close() {
    if (m_fd < 0)
        return false;
    Flush();
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    return closed && !m_failed;
}

} // namespace kelsit
