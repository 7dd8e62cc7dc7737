#pragma once
// Sequential, buffered reading of a logger data file: one request for each type
// byte and one for each record body, decoded little-endian at fixed offsets.

#include "DataFileRecords.h"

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
WavePointRecord DecodeWavePoint(std::span<const std::uint8_t, kPointBodySize> body);
DataPointRecord DecodeDataPoint(std::span<const std::uint8_t, kPointBodySize> body);
GpsPointRecord DecodeGpsPoint(std::span<const std::uint8_t, kGpsBodySize> body);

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
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    // The next type byte; EndOfFile when no byte is left. A read error is kept
    // apart from the end so that a failing disk never looks like a short file.
    TypeByteResult ReadTypeByte(std::uint8_t& type);

    // The whole body of the given type in one request. False when fewer bytes
    // remain (a short record) or on a read error; the bytes read are then unused.
    bool ReadHeader(HeaderRecord& header);
    bool ReadWavePoint(WavePointRecord& point);
    bool ReadDataPoint(DataPointRecord& point);
    bool ReadGpsPoint(GpsPointRecord& point);

    // True once a read failed for a reason other than the end of the file.
    bool ReadErrorSeen() const { return m_readError; }

  private:
    // Pointer to the next size bytes, or null when they cannot all be had.
    const std::uint8_t* Take(std::size_t size);
    bool Refill();

    int m_fd = -1;
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_position = 0;
    std::size_t m_end = 0;
    bool m_atEnd = false;
    bool m_readError = false;
};

} // namespace kelsit
