#pragma once
// A file descriptor closed at the end of its scope, or earlier by Close() when
// the caller must see whether the close failed (it can report a lost write).

#include <unistd.h>

namespace kelsit {

class Descriptor {
  public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }
    bool Close() {
        const int fd = m_fd;
        m_fd = -1;
        return fd >= 0 && ::close(fd) == 0;
    }

  private:
    int m_fd;
};

} // namespace kelsit
