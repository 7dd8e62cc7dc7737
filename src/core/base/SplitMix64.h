#pragma once
// A small pseudo-random sequence with fixed arithmetic (splitmix64): a seed
// gives the same numbers on every machine, so generated files are repeatable.

#include <cstdint>

namespace kelsit {

class SplitMix64 {
  public:
    explicit SplitMix64(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

  private:
    std::uint64_t m_state;
};

} // namespace kelsit
