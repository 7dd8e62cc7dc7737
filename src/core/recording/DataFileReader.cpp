#include "recording/DataFileReader.h"

#include "base/LittleEndian.h"
#include "recording/HeaderLayout.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>

namespace kelsit {
namespace {

// Each read fills a whole chunk at a page-aligned place in the buffer, from a
// chunk-aligned place in the file: the kernel copies aligned pages fastest.
// What is left of the buffer (less than a record) goes just before it.
constexpr std::size_t kPageSize = 4096;
constexpr std::size_t kChunkSize = 128 * 1024;
constexpr std::size_t kCarryRoom = kPageSize; // more than the largest record
static_assert(kCarryRoom > 1 + kHeaderBodySize);

} // namespace

std::optional<std::size_t> RecordBodySize(std::uint8_t type) {
    switch (static_cast<RecordType>(type)) {
    case RecordType::Header:
        return kHeaderBodySize;
    case RecordType::WavePoint:
    case RecordType::DataPoint:
        return kPointBodySize;
    case RecordType::GpsPoint:
        return kGpsBodySize;
    }
    return std::nullopt;
}

HeaderRecord DecodeHeader(std::span<const std::uint8_t, kHeaderBodySize> body) {
    HeaderRecord h;
    ForEachHeaderNumber(h, [body](std::size_t offset, auto& field) {
        field = GetLe<std::remove_reference_t<decltype(field)>>(body, offset);
    });
    std::memcpy(h.notes.data(), body.data() + kHeaderNotesOffset, kNotesSize);
    return h;
}

void ApplyCompanionFieldRule(HeaderRecord& header) {
    if (header.tvx1FirmwareVersion >= 114 && header.tvx1FirmwareVersion <= 9999)
        return;
    header.utcOffset = 0;
    header.companionUnnamed = 0;
    header.tvx1FirmwareVersion = 0;
    header.gpsType = 0;
}

DataFileReader::DataFileReader() : m_buffer(kPageSize + kCarryRoom + kChunkSize) {
    const auto address = reinterpret_cast<std::uintptr_t>(m_buffer.data());
    m_data = m_buffer.data() + (kPageSize - address % kPageSize) % kPageSize;
}

DataFileReader::~DataFileReader() {
    Close();
}

bool DataFileReader::Open(const std::string& path) {
    Close();
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    m_position = m_end = 0;
    m_atEnd = m_readError = false;
    return m_fd >= 0;
}

bool DataFileReader::OpenSameFile(const std::string& path, const DataFileReader& other) {
    struct stat theirs {};
    struct stat mine {};
    if (!other.IsOpen() || ::fstat(other.m_fd, &theirs) != 0 || !Open(path))
        return false;
    if (::fstat(m_fd, &mine) == 0 && mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino)
        return true;
    Close();
    return false;
}

void DataFileReader::Close() {
    if (m_fd >= 0)
        ::close(m_fd); // read-only: nothing to lose on close
    m_fd = -1;
}

bool DataFileReader::Refill() {
    if (m_atEnd || m_readError || m_fd < 0)
        return false;
    // Called only when fewer bytes are left than the record asked for.
    const std::size_t left = m_end - m_position;
    std::uint8_t* const chunk = m_data + kCarryRoom;
    std::memmove(chunk - left, m_data + m_position, left);
    m_position = kCarryRoom - left;
    m_end = kCarryRoom;
    for (;;) {
        ssize_t got = ::read(m_fd, chunk, kChunkSize);
        if (got > 0) {
            m_end += static_cast<std::size_t>(got);
            return true;
        }
        if (got == 0) {
            m_atEnd = true;
            return false;
        }
        if (errno != EINTR) {
            m_readError = true;
            return false;
        }
    }
}

const std::uint8_t* DataFileReader::TakeAfterRefill(std::size_t size) {
    while (m_end - m_position < size) {
        if (!Refill()) {
            m_position = m_end; // a short record's bytes are consumed and unused
            return nullptr;
        }
    }
    const std::uint8_t* bytes = m_data + m_position;
    m_position += size;
    return bytes;
}

bool DataFileReader::ReadHeader(HeaderRecord& header) {
    const std::uint8_t* body = Take(kHeaderBodySize);
    if (!body)
        return false;
    header = DecodeHeader(std::span<const std::uint8_t, kHeaderBodySize>(body, kHeaderBodySize));
    return true;
}

} // namespace kelsit
