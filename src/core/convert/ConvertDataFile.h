#pragma once
// Converting one logger data file: a durable copy under a name made from its
// header and, when asked, its CSV files, all in one destination folder.

#include "base/TimeConversions.h"
#include "recording/OutputNames.h"
#include "recording/ResultCodes.h"

#include <string>
#include <string_view>

namespace kelsit {

// Holds the destination's lock (DestinationLock) for the whole call.
// sourcePath is only read. destinationPrefix is a folder path that ends in a
// separator; every output name is appended to it directly. convert nonzero
// writes the CSV outputs, zero only stores the copy. nameStamps is the zone of
// the date and time in the output names.
ConversionResult ConvertDataFile(const std::string& sourcePath, const std::string& destinationPrefix,
                                 int convert, NameStampZone nameStamps);

// The same, also giving the full path of the stored copy on 0 (empty otherwise).
ConversionResult ConvertDataFileReportingCopy(const std::string& sourcePath,
                                              const std::string& destinationPrefix, int convert,
                                              NameStampZone nameStamps, std::string& storedCopyPath,
                                              std::string_view temporaryName = kTemporaryCopyName);

// The same without taking the destination's lock, for a caller that holds it
// for several conversions at once (kelsit-cli convert -j). Conversions into one
// destination at the same time each need a temporary name of their own.
ConversionResult ConvertDataFileInLockedDestination(const std::string& sourcePath,
                                                    const std::string& destinationPrefix, int convert,
                                                    NameStampZone nameStamps, std::string& storedCopyPath,
                                                    std::string_view temporaryName);

} // namespace kelsit
