// The simulator's --rnd parser on any text. What it accepts is handed to the game's random
// generator as its next draws; every "random number below N" made from them must be 0..N-1.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/random.h"
#include "tools/sim_args.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<double> values;
  std::string error;
  if (!bellfire::sim::ParseRnd(text, values, error)) {
    if (error.rfind("bad --rnd value", 0) != 0) std::abort();
    return 0;
  }
  bellfire::Randomize(1);
  bellfire::SetScriptedDraws(values.data(), static_cast<int>(values.size()));
  static const int kBelow[] = {2, 3, 4, 6, 10, 100, 120, 400, 500, 600};
  for (std::size_t i = 0; i < values.size() + 2; ++i) {
    const int n = kBelow[i % 10];
    const int r = bellfire::RandomBelow(n);
    if (r < 0 || r >= n) std::abort();
  }
  bellfire::SetScriptedDraws(nullptr, 0);
  return 0;
}
