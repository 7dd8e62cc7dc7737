#pragma once
// Sequential, buffered reading of a logger data file: one request for each type
// byte and one for each record body, decoded little-endian at fixed offsets.

#include "base/LittleEndian.h"
#include "recording/DataFileRecords.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kelsit {

// Body length of a known record type; nothing for an unknown type (4 to 255).
std::optional<std::size_t> RecordBodySize(std::uint8_t type);

HeaderRecord DecodeHeader(std::span<const std::uint8_t, kHeaderBodySize> body);

// The point decoders are inline: a pass that uses few fields (a summary) then
// never computes the others.
template <typename Point> Point DecodePointBody(std::span<const std::uint8_t, kPointBodySize> body) {
    Point point;
    point.time = GetLe<std::uint64_t>(body, 0);
    point.ac = GetLe<std::int32_t>(body, 8);
    point.dc = GetLe<std::int32_t>(body, 12);
    return point;
}

inline WavePointRecord DecodeWavePoint(std::span<const std::uint8_t, kPointBodySize> body) {
    return DecodePointBody<WavePointRecord>(body);
}

inline DataPointRecord DecodeDataPoint(std::span<const std::uint8_t, kPointBodySize> body) {
    return DecodePointBody<DataPointRecord>(body);
}

inline GpsPointRecord DecodeGpsPoint(std::span<const std::uint8_t, kGpsBodySize> body) {
    GpsPointRecord g;
    g.time = GetLe<std::uint64_t>(body, 0);
    g.latitude = GetLe<std::int32_t>(body, 8);
    g.longitude = GetLe<std::int32_t>(body, 12);
    g.altitude = GetLe<std::uint16_t>(body, 16);
    g.satsVisible = GetLe<std::uint8_t>(body, 18);
    g.satsInSolution = GetLe<std::uint8_t>(body, 19);
    g.solutionValid = GetLe<std::uint8_t>(body, 20);
    return g;
}

// Companion versions outside 114..9999 mean the companion fields hold no data:
// clears them in the decoded record (the file itself is never changed).
void ApplyCompanionFieldRule(HeaderRecord& header);

enum class TypeByteResult { Read, EndOfFile, ReadError };

class DataFileReader {
  public:
    DataFileReader();
    ~DataFileReader();
    DataFileReader(const DataFileReader&) = delete;
    DataFileReader& operator=(const DataFileReader&) = delete;

    bool Open(const std::string& path);
    // Opens path anew, at its start, when it still names the file `other` has
    // open: a second pass over the same bytes with a position of its own.
    bool OpenSameFile(const std::string& path, const DataFileReader& other);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    // The next type byte; EndOfFile when no byte is left. A read error is kept
    // apart from the end so that a failing disk never looks like a short file.
    TypeByteResult ReadTypeByte(std::uint8_t& type) {
        const std::uint8_t* byte = Take(1);
        if (!byte)
            return m_readError ? TypeByteResult::ReadError : TypeByteResult::EndOfFile;
        type = *byte;
        return TypeByteResult::Read;
    }

    // The whole body of the given type in one request. False when fewer bytes
    // remain (a short record) or on a read error; the bytes read are then unused.
    bool ReadHeader(HeaderRecord& header);
    bool ReadWavePoint(WavePointRecord& point) {
        const std::uint8_t* body = Take(kPointBodySize);
        if (body)
            point = DecodeWavePoint(std::span<const std::uint8_t, kPointBodySize>(body, kPointBodySize));
        return body != nullptr;
    }
    bool ReadDataPoint(DataPointRecord& point) {
        const std::uint8_t* body = Take(kPointBodySize);
        if (body)
            point = DecodeDataPoint(std::span<const std::uint8_t, kPointBodySize>(body, kPointBodySize));
        return body != nullptr;
    }
    bool ReadGpsPoint(GpsPointRecord& point) {
        const std::uint8_t* body = Take(kGpsBodySize);
        if (body)
            point = DecodeGpsPoint(std::span<const std::uint8_t, kGpsBodySize>(body, kGpsBodySize));
        return body != nullptr;
    }

    // The bytes already buffered from the current position, for a caller that
    // takes several whole records at once and then skips the ones it used.
    std::span<const std::uint8_t> Buffered() const { return {m_data + m_position, m_end - m_position}; }
    void Skip(std::size_t size) { m_position += size; } // at most Buffered().size()

    // True once a read failed for a reason other than the end of the file.
    bool ReadErrorSeen() const { return m_readError; }

  private:
    // Pointer to the next size bytes, or null when they cannot all be had.
    // Inline for the common case of bytes already in the buffer.
    const std::uint8_t* Take(std::size_t size) {
        if (m_end - m_position >= size) {
            const std::uint8_t* bytes = m_data + m_position;
            m_position += size;
            return bytes;
        }
        return TakeAfterRefill(size);
    }
    const std::uint8_t* TakeAfterRefill(std::size_t size);
    bool Refill();

    int m_fd = -1;
    std::vector<std::uint8_t> m_buffer;
    std::uint8_t* m_data; // within m_buffer, page-aligned: see Refill
    std::size_t m_position = 0;
    std::size_t m_end = 0;
    bool m_atEnd = false;
    bool m_readError = false;
};

} // namespace kelsit
