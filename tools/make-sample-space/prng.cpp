#include "prng.h"

#include <cmath>

namespace tovantra::samplespace {

double Prng::amount(double lo, double hi, int decimals) {
  static constexpr double kScale[] = {1, 10, 100, 1000, 10000};
  const double scale = kScale[decimals < 0 ? 0 : decimals > 4 ? 4 : decimals];
  return std::round((lo + unit() * (hi - lo)) * scale) / scale;
}

std::uint64_t derivedSeed(std::uint64_t seed, const char* part) {
  std::uint64_t h = 0xCBF29CE484222325ull;  // FNV-1a over the part's name
  for (const char* c = part; *c != '\0'; ++c) h = (h ^ std::uint8_t(*c)) * 0x100000001B3ull;
  Prng mix(seed ^ h);
  return mix.next();
}

}  // namespace tovantra::samplespace
