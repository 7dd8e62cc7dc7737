#pragma once
// Conversions running at once in one process (kelsit-cli convert -j) must
// never write the same output names. A conversion claims its name stem before
// it looks at what the destination holds and keeps it until it is done; a
// second one with the same stem (the same recording given twice, or two with
// the same station, chainage and start) waits, then chooses its names as if it
// had run after the first.

#include <string>

namespace kelsit {

class StemClaim {
  public:
    explicit StemClaim(std::string nameStem); // waits while another holds the stem
    ~StemClaim();
    StemClaim(const StemClaim&) = delete;
    StemClaim& operator=(const StemClaim&) = delete;

  private:
    std::string m_stem;
};

} // namespace kelsit
