#pragma once
// The outcome codes of converting one data file, 0 or -1 ... -20. The
// converter returns them and the recording reader reports a damaged file with
// the code the converter would give it, so they live below both.

#include <cstdint>

namespace kelsit {

// 0 for success (the copy is stored under its final name and flushed to stable
// storage; when converting, every CSV output is complete), else a negative code.
using ConversionResult = std::int32_t;

// What each code leaves in the destination folder is noted with it. The
// temporary copy is the prefix followed by "temp.bin"; from -2 on it stays.
constexpr ConversionResult kConversionOk = 0;
// The source could not be copied (also a full disk during the copy, a source
// that is not a regular file, or a destination that cannot be written): nothing.
constexpr ConversionResult kCopyToLocalFailed = -1;
// The temporary copy could not be opened: the temporary copy.
constexpr ConversionResult kOpenCopyFailed = -2;
// The HDR file could not be created: the temporary copy.
constexpr ConversionResult kCreateHdrFailed = -3;
// The RKM data file could not be created: as -3 plus the complete HDR file.
constexpr ConversionResult kCreateRkmFailed = -4;
// The WAV file: as -4 plus the RKM file with its label line.
constexpr ConversionResult kCreateWavFailed = -5;
// The GPS file: as -5 plus the WAV file with its label line.
constexpr ConversionResult kCreateGpsFailed = -6;
// The COMPOSITE file could not be created (as -6 plus the GPS file with its
// label line), or the header body was short (the temporary copy).
constexpr ConversionResult kCreateCompositeOrShortHeader = -7;
// A short wave, data or GPS point body: the temporary copy and every output
// written so far, holding all lines before the damaged record.
constexpr ConversionResult kShortWavePoint = -8;
constexpr ConversionResult kShortDataPoint = -9;
constexpr ConversionResult kShortGpsPoint = -10;
// An unknown record type: as -8.
constexpr ConversionResult kUnknownRecordType = -11;
// The temporary copy could not be renamed to its final name: the temporary
// copy and, when converting, all CSV outputs complete. Whatever held the final
// name is untouched (the rename replaces it atomically or not at all).
constexpr ConversionResult kMoveFailed = -12;
// The copy is empty or does not begin with a header record, so it has no
// name: the temporary copy.
constexpr ConversionResult kNoHeaderFirst = -13;
// A second header record after the first: as -8.
constexpr ConversionResult kSecondHeader = -14;
// A write, flush or close of a CSV output failed (a full disk): the temporary
// copy and the outputs as far as they got.
constexpr ConversionResult kOutputWriteFailed = -15;
// The copy under its final name or the folder entry could not be flushed to
// stable storage: the copy under its final name, the CSV outputs complete; a
// retry replaces them (same bytes) and flushes again.
constexpr ConversionResult kCopyNotDurable = -16;
// Reading the temporary copy failed with an I/O error: as -8.
constexpr ConversionResult kReadCopyFailed = -17;
// After the rename, the final name did not hold the regular file that was
// written (something replaced it): the CSV outputs complete; a retry replaces them.
constexpr ConversionResult kStoredCopyNotRegular = -18;
// Another extraction or conversion holds the destination: nothing from this call.
constexpr ConversionResult kDestinationInUse = -19;
// A stop request cut the conversion short (the program is being ended): the
// CSV files it had begun are removed, as they would look complete; the
// temporary copy stays when it was whole, as after -2 on. Never tried again.
constexpr ConversionResult kConversionStopped = -20;

} // namespace kelsit
