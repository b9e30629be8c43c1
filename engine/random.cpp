/*
 * Serves random draws from one process-wide generator: lined-up values go out first, then the
 * seeded sequence takes over. Rnd() is the path to both, so RandomBelow and the draw count treat
 * them alike. Randomize replaces only the state; the count and any values still lined up survive a
 * new seed.
 */
#include "engine/random.h"

#include <cmath>
#include <vector>

namespace bellfire {

namespace {

// SplitMix64: small, fast and fully determined by its seed.
struct Generator {
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  long draws = 0;
  std::vector<double> scripted;
  std::size_t scriptedAt = 0;
};

Generator& TheGenerator() {
  static Generator generator;
  return generator;
}

std::uint64_t NextBits(Generator& g) {
  std::uint64_t z = (g.state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

void Randomize(std::uint32_t seed) {
  Generator& g = TheGenerator();
  // The seed is widened before the + 1, so 4294967295 becomes 2^32 instead of wrapping to 0.
  g.state = 0x5DEECE66Dull * (static_cast<std::uint64_t>(seed) + 1);
}

double Rnd() {
  Generator& g = TheGenerator();
  g.draws += 1;
  if (g.scriptedAt < g.scripted.size()) return g.scripted[g.scriptedAt++];
  // The top 53 bits fit a double exactly, so the largest result is 1 - 2^-53, never 1.
  return static_cast<double>(NextBits(g) >> 11) * 0x1.0p-53;
}

// Needs n of at least 1. A draw of 0.75 with n = 6 gives 4.5, so 4.
int RandomBelow(int n) {
  const int value = static_cast<int>(std::floor(Rnd() * n));
  if (value >= n) return n - 1;  // a lined-up draw just below 1 stays in range
  if (value < 0) return 0;
  return value;
}

long RndDrawCount() { return TheGenerator().draws; }

void SetDrawCount(long draws) { TheGenerator().draws = draws; }

void SetScriptedDraws(const double* values, int count) {
  Generator& g = TheGenerator();
  // A count of 0 or less empties the list, and the next draw comes from the generator.
  g.scripted.assign(values, values + (count > 0 ? count : 0));
  g.scriptedAt = 0;
}

}  // namespace bellfire
