#pragma once
// Little-endian field access on byte buffers whose size the caller has checked
// (a record body of known length); the offset and width are checked against it.

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

namespace kelsit {

template <typename T> T GetLe(std::span<const std::uint8_t> bytes, std::size_t offset) {
    static_assert(std::is_integral_v<T>);
    assert(offset + sizeof(T) <= bytes.size());
    using U = std::make_unsigned_t<T>;
    U value = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // One load instead of a loop of shifts: decoding is a listing's whole cost.
        std::memcpy(&value, bytes.data() + offset, sizeof(T));
        return static_cast<T>(value);
    }
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value |= static_cast<U>(static_cast<U>(bytes[offset + i]) << (8 * i));
    return static_cast<T>(value);
}

template <typename T> void PutLe(std::span<std::uint8_t> bytes, std::size_t offset, T value) {
    static_assert(std::is_integral_v<T>);
    assert(offset + sizeof(T) <= bytes.size());
    using U = std::make_unsigned_t<T>;
    U bits = static_cast<U>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

} // namespace kelsit
