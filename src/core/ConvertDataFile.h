#pragma once
// Converting one logger data file: a durable copy under a name made from its
// header and, when asked, its CSV files, all in one destination folder.

#include "OutputNames.h"
#include "TimeConversions.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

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

// Holds the destination's lock (DestinationLock) for the whole call.
// sourcePath is only read. destinationPrefix is a folder path that ends in a
// separator; every output name is appended to it directly. convert nonzero
// writes the CSV outputs, zero only stores the copy. nameStamps is the zone of
// the date and time in the output names.
ConversionResult ConvertDataFile(const std::string& sourcePath, const std::string& destinationPrefix,
                                 int convert, NameStampZone nameStamps);

// The same, with the bytes of the source copied so far in bytesCopied (set
// to 0 when the copy starts), for progress within a large file.
ConversionResult ConvertDataFileCountingBytes(const std::string& sourcePath,
                                              const std::string& destinationPrefix, int convert,
                                              NameStampZone nameStamps,
                                              std::atomic<std::uint64_t>* bytesCopied);

// The same, also giving the full path of the stored copy on 0 (empty otherwise).
ConversionResult ConvertDataFileReportingCopy(const std::string& sourcePath,
                                              const std::string& destinationPrefix, int convert,
                                              NameStampZone nameStamps, std::string& storedCopyPath,
                                              std::string_view temporaryName = kTemporaryCopyName,
                                              std::atomic<std::uint64_t>* bytesCopied = nullptr);

// The same without taking the destination's lock, for a caller that holds it
// for several conversions at once (kelsit-cli convert -j). Conversions into one
// destination at the same time each need a temporary name of their own.
ConversionResult ConvertDataFileInLockedDestination(const std::string& sourcePath,
                                                    const std::string& destinationPrefix, int convert,
                                                    NameStampZone nameStamps, std::string& storedCopyPath,
                                                    std::string_view temporaryName,
                                                    std::atomic<std::uint64_t>* bytesCopied = nullptr);

} // namespace kelsit
