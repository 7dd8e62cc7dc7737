#pragma once
// Logger time as ISO 8601 UTC text with milliseconds, "2014-04-19T14:56:07.890Z",
// on the proleptic Gregorian calendar over the whole 64-bit range (no 2038 limit).
// A year after 9999 takes ISO 8601's expanded form, signed:
// "+10000-01-01T00:00:00.000Z". Check, list, info, the tidy CSV tables and a
// workbook's times beyond Excel's dates all write this text.

#include <cstdint>
#include <string>

namespace kelsit {

constexpr std::size_t kMaxIsoTimeText = 40;

// Writes the text at out (room for kMaxIsoTimeText) and returns its end.
char* FormatIsoUtc(char* out, std::uint64_t loggerTime);

std::string IsoUtc(std::uint64_t loggerTime);

// The same time as XML Schema's dateTime, which KML's <when> and GPX's <time>
// hold: that form writes a long year without the sign, and allows none.
std::string XmlDateTime(std::uint64_t loggerTime);

// "3d 04:05:06" or "04:05:06" for a span of milliseconds (whole seconds).
std::string DurationText(std::uint64_t milliseconds);

} // namespace kelsit
