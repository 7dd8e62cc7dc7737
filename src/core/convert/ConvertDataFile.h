#pragma once
// Converting one logger data file: a durable copy under a name made from its
// header and, when asked, its CSV files, all in one destination folder.

#include "base/TimeConversions.h"
#include "convert/StemClaim.h"
#include "recording/OutputNames.h"
#include "recording/ResultCodes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>

namespace kelsit {

// Holds the destination's lock (DestinationLock) for the whole call.
// sourcePath is only read. destinationPrefix is a folder path that ends in a
// separator; every output name is appended to it directly. convert nonzero
// writes the CSV outputs, zero only stores the copy. nameStamps is the zone of
// the date and time in the output names. The variants below that take a
// `stop` end early when it is requested (the program is being ended): the
// copy between two of its pieces, the CSV files between two records, and
// then removed; kConversionStopped. Once the records are written, the copy is
// stored whatever the stop says.
ConversionResult ConvertDataFile(const std::string& sourcePath, const std::string& destinationPrefix,
                                 int convert, NameStampZone nameStamps);

// The same, with the bytes of the source copied so far in bytesCopied (set
// to 0 when the copy starts), for progress within a large file.
ConversionResult ConvertDataFileCountingBytes(const std::string& sourcePath,
                                              const std::string& destinationPrefix, int convert,
                                              NameStampZone nameStamps,
                                              std::atomic<std::uint64_t>* bytesCopied,
                                              std::stop_token stop = {});

// The same, also giving the full path of the stored copy on 0 (empty otherwise).
ConversionResult ConvertDataFileReportingCopy(const std::string& sourcePath,
                                              const std::string& destinationPrefix, int convert,
                                              NameStampZone nameStamps, std::string& storedCopyPath,
                                              std::string_view temporaryName = kTemporaryCopyName,
                                              std::atomic<std::uint64_t>* bytesCopied = nullptr,
                                              std::stop_token stop = {});

// The same without taking the destination's lock, for a caller that holds it
// for several conversions at once (kelsit-cli convert -j). Conversions into one
// destination at the same time each need a temporary name of their own, and
// share one StemOrder in which each has its place (0, 1, ... in the order the
// files were given), so their names are those of a run one file at a time.
ConversionResult ConvertDataFileInLockedDestination(
    const std::string& sourcePath, const std::string& destinationPrefix, int convert,
    NameStampZone nameStamps, std::string& storedCopyPath, std::string_view temporaryName, StemOrder& order,
    std::size_t place, std::atomic<std::uint64_t>* bytesCopied = nullptr, std::stop_token stop = {});

} // namespace kelsit
