#pragma once
// A buffered output file that notices every failed write, flush and close: a
// full disk must turn into an error, never into a silently short file.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace kelsit {

class OutputFile {
  public:
    // Fewer trips through the kernel's write path than with 64 KiB, while the
    // buffer still sits in the core's cache when the kernel copies it out:
    // with 1 MiB that copy ran from memory and system time tripled.
    static constexpr std::size_t kBufferSize = 256 * 1024;

    OutputFile();
    ~OutputFile(); // closes without reporting; call Close to learn the outcome
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the file as a new regular file, replacing whatever held its name
    // (a file, a link). False when it cannot.
    bool Create(const std::string& path);
    bool IsOpen() const { return m_fd >= 0; }
    const std::string& Path() const { return m_path; }

    // Room for at most `size` (up to kBufferSize) bytes at the end of the
    // buffer; fill it and pass the end of what was written to Commit.
    char* Reserve(std::size_t size) {
        if (kBufferSize - m_used < size)
            Flush();
        return m_buffer.get() + m_used;
    }
    void Commit(char* end) { m_used = static_cast<std::size_t>(end - m_buffer.get()); }

    void Append(std::string_view bytes);
    // Text the way a text-mode stream stores it on the logger's home platform:
    // every line feed becomes carriage return and line feed.
    void AppendText(std::string_view text);

    // True once any write failed; later writes are dropped.
    bool Failed() const { return m_failed; }

    // Writes what is buffered and closes. False when any write, the flush or
    // the close failed, or when the file was not open.
    bool Close();

  private:
    void Flush();

    int m_fd = -1;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_used = 0;
    bool m_failed = false;
    std::string m_path;
};

} // namespace kelsit
