#pragma once
// A straightforward converter of the same data files into the same outputs:
// fread per record, fprintf per line, no buffering of its own. It is the
// yardstick of the benchmark and the reference the converter's bytes are
// compared with. It copies the source to prefix + "temp.bin", writes the CSV
// files and renames the copy; a damaged file stops it with the converter's
// code (-7 to -11), leaving the copy and every line written before the damage.

#include <string>

namespace kelsit {

int PrintfBaselineConvert(const std::string& source, const std::string& prefix);

} // namespace kelsit
