#pragma once
// Room for a long buffer that is filled once, front to back (a recording's
// series): backed by 2 MB pages where the system offers them on request, so
// that filling it costs one page fault per 2 MB instead of one per 4 kB. The
// kernel falls back to small pages by itself; the buffer works the same.

#include <cstddef>
#include <vector>

namespace kelsit {

// Advises the whole huge pages inside [data, data + bytes); nothing for a short range.
void AdviseHugePages(const void* data, std::size_t bytes);

template <typename T> void ReserveOnHugePages(std::vector<T>& values, std::size_t count) {
    values.reserve(count);
    AdviseHugePages(values.data(), values.capacity() * sizeof(T));
}

} // namespace kelsit
