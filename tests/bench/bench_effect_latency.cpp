// Plays the missile's sound on the real sound output every 400 ms, for a while, so that the time
// from a play to its sound can be measured without other sounds in the way: run it with
// BELLFIRE_SOUND_LOG=FILE (a line per play) while tests/bench/capture.py records the sound server,
// then tests/bench/effect_latency.py CAPTURE FILE. Run by hand:
//
//   bench_effect_latency [SECONDS]   (default 30)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "host/common/wav.h"
#include "host/sdl/audio.h"

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
  const std::string path = std::string(BELLFIRE_BIN_DIR) + "/Missile.wav";
  std::vector<unsigned char> image;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    unsigned char block[16384];
    std::size_t n = 0;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) {
      image.insert(image.end(), block, block + n);
    }
    std::fclose(f);
  }
  host::WavSound sound;
  std::string why;
  if (!host::ParseWav(image.data(), image.size(), sound, why)) {
    std::fprintf(stderr, "bench_effect_latency: %s: %s\n", path.c_str(), why.c_str());
    return 1;
  }
  host::sdl::Audio audio;
  if (!audio.HasDevice()) {
    std::fprintf(stderr, "bench_effect_latency: no sound device\n");
    return 1;
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));  // the stream settles
  long buffer = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < seconds * 5 / 2; ++i) {
    // As the game plays an effect: the old buffer freed, a new one made, played.
    audio.FreeEffect(buffer);
    buffer = audio.CreateEffect(sound);
    audio.PlayEffect(buffer);
    std::this_thread::sleep_until(start + std::chrono::milliseconds(400 * (i + 1)));
  }
  std::printf("bench_effect_latency: %d plays\n", seconds * 5 / 2);
  return 0;
}
