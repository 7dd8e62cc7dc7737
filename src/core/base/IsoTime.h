#pragma once
// Logger time as ISO 8601 UTC text with milliseconds, "2014-04-19T14:56:07.890Z",
// on the proleptic Gregorian calendar over the whole 64-bit range (no 2038 limit).

#include <cstdint>
#include <string>

namespace kelsit {

constexpr std::size_t kMaxIsoTimeText = 40;

// Writes the text at out (room for kMaxIsoTimeText) and returns its end.
char* FormatIsoUtc(char* out, std::uint64_t loggerTime);

std::string IsoUtc(std::uint64_t loggerTime);

// "3d 04:05:06" or "04:05:06" for a span of milliseconds (whole seconds).
std::string DurationText(std::uint64_t milliseconds);

} // namespace kelsit
