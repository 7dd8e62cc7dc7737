/*
 * Feeds a file through one 64 KiB buffer and decodes record bodies out of it. Open resets the read
 * state; TakeAfterRefill then hands out pointers into the buffer, calling Refill while too few
 * bytes are left. Bytes from m_position up to m_end are read but not yet taken. A pointer holds
 * only until the next refill moves the buffer, so ReadHeader decodes at once.
 */
#include "DataFileReader.h"

#include "LittleEndian.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kelsit {
namespace {

// Must not be smaller than the largest request: with a full buffer and nothing taken, read would
// be asked for 0 bytes, return 0 and pass for the end of the file.
constexpr std::size_t kBufferSize = 64 * 1024;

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
    h.signature = GetLe<std::uint32_t>(body, 0);
    // Fields are packed without padding: this one is the single byte 4, so the 16-bit field after
    // it starts at the odd offset 5.
    h.fileType = GetLe<std::uint8_t>(body, 4);
    h.firmwareVersion = GetLe<std::uint16_t>(body, 5);
    h.recordVersion = GetLe<std::uint8_t>(body, 7);
    h.stationSeries = GetLe<std::uint32_t>(body, 8);
    h.chainage = GetLe<std::uint32_t>(body, 12);
    h.fileStartDate = GetLe<std::uint64_t>(body, 16);
    h.offDuration = GetLe<std::uint16_t>(body, 24);
    h.cycleDuration = GetLe<std::uint16_t>(body, 26);
    h.wavePrintInterval = GetLe<std::uint16_t>(body, 28);
    h.meterRange = GetLe<std::uint8_t>(body, 30);
    h.onOffset = GetLe<std::uint16_t>(body, 31);
    h.offOffset = GetLe<std::uint16_t>(body, 33);
    h.latitude = GetLe<std::int32_t>(body, 35);
    h.longitude = GetLe<std::int32_t>(body, 39);
    h.altitude = GetLe<std::uint16_t>(body, 43);
    // Raw bytes, with no terminator added; they run from 45 up to serialNumber at 301, which is
    // 256 bytes.
    std::memcpy(h.notes.data(), body.data() + 45, kNotesSize);
    h.serialNumber = GetLe<std::uint32_t>(body, 301);
    h.HeaderFlags = GetLe<std::uint32_t>(body, 305);
    h.utcOffset = GetLe<std::uint16_t>(body, 309);
    h.companionUnnamed = GetLe<std::uint16_t>(body, 311);
    h.tvx1FirmwareVersion = GetLe<std::uint16_t>(body, 313);
    h.gpsType = GetLe<std::uint8_t>(body, 315);
    return h;
}

void ApplyCompanionFieldRule(HeaderRecord& header) {
    // Versions 114 and 9999 are kept, 113 and 10000 are cleared.
    if (header.tvx1FirmwareVersion >= 114 && header.tvx1FirmwareVersion <= 9999)
        return;
    header.utcOffset = 0;
    header.companionUnnamed = 0;
    header.tvx1FirmwareVersion = 0;
    header.gpsType = 0;
}

DataFileReader::DataFileReader() : m_buffer(kBufferSize) {}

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

void DataFileReader::Close() {
    if (m_fd >= 0)
        ::close(m_fd); // read-only: nothing to lose on close
    m_fd = -1;
}

bool DataFileReader::Refill() {
    if (m_atEnd || m_readError || m_fd < 0)
        return false;
    // Slide the untaken bytes to the front to make room: 10 bytes left over move to offsets 0 to
    // 9, and up to 65526 more are read in behind them.
    if (m_position > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_position, m_end - m_position);
        m_end -= m_position;
        m_position = 0;
    }
    for (;;) {
        ssize_t got = ::read(m_fd, m_buffer.data() + m_end, m_buffer.size() - m_end);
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
    const std::uint8_t* bytes = m_buffer.data() + m_position;
    m_position += size;
    return bytes;
}

bool DataFileReader::ReadHeader(HeaderRecord& header) {
    const std::uint8_t* body = Take(kHeaderBodySize);
    if (!body)
        return false;
    // Companion fields stay as stored, since ApplyCompanionFieldRule is not called here.
    header = DecodeHeader(std::span<const std::uint8_t, kHeaderBodySize>(body, kHeaderBodySize));
    return true;
}

} // namespace kelsit
