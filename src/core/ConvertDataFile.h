#pragma once
// Converting one logger data file: a durable copy under a name made from its
// header and, when asked, its CSV files, all in one destination folder.

#include <cstdint>
#include <string>

namespace kelsit {

// 0 for success (the copy is stored under its final name and flushed to stable
// storage; when converting, every CSV output is complete), else a negative code.
using ConversionResult = std::int32_t;

// sourcePath is only read. destinationPrefix is a folder path that ends in a
// separator; every output name is appended to it directly. convert nonzero
// writes the CSV outputs, zero only stores the copy.
ConversionResult ConvertDataFile(const std::string& sourcePath, const std::string& destinationPrefix,
                                 int convert);

} // namespace kelsit
