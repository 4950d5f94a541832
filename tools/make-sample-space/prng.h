#pragma once

#include <cstdint>
#include <vector>

namespace tovantra::samplespace {

// splitmix64: tiny, fast and fully specified, so a seed gives the same space on every compiler and
// standard library (std::rand and the <random> distributions do not promise that).
class Prng {
 public:
  explicit Prng(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  // Uniform in [0, n) for n below 2^32 (multiply-shift on the high half); 0 when n is 0.
  std::uint64_t below(std::uint64_t n) { return ((next() >> 32) * (n & 0xFFFFFFFFull)) >> 32; }
  // Uniform in [lo, hi], both included.
  int between(int lo, int hi) { return lo + int(below(std::uint64_t(hi - lo) + 1)); }
  // Uniform in [0, 1).
  double unit() { return double(next() >> 11) * 0x1.0p-53; }
  bool chance(double p) { return unit() < p; }
  // A value in [lo, hi] rounded to `decimals` places (at most 4), as an estimator would type it.
  double amount(double lo, double hi, int decimals);

  template <typename T>
  const T& pick(const std::vector<T>& items) {
    return items[std::size_t(below(items.size()))];
  }

 private:
  std::uint64_t state_;
};

// A seed for one part of the space, so that each part's content depends only on the space's seed
// and the part's name, not on how much the parts before it drew.
std::uint64_t derivedSeed(std::uint64_t seed, const char* part);

}  // namespace tovantra::samplespace
