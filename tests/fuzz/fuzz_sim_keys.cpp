// The simulator's --keys parser on any text. What it accepts must be events it can deliver.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tools/sim_args.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using host::headless::ScriptedEvent;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<ScriptedEvent> events;
  std::string error;
  if (!bellfire::sim::ParseKeys(text, events, error)) {
    // Refused: one line naming the line.
    if (error.rfind("--keys line ", 0) != 0) std::abort();
    return 0;
  }
  for (const ScriptedEvent& event : events) {
    if (event.frame < 1) std::abort();
    const bool key = event.type != ScriptedEvent::Type::Click;
    const int k = event.keycode;
    if (key && k != 32 && k != 13 && (k < 37 || k > 40) && k != 88 && k != 90) std::abort();
  }
  return 0;
}
