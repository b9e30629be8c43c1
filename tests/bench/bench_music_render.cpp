// The synthesiser on a MIDI file, without a sound device: whether the game would play the file,
// how long starting it takes (the player reads the file then, on the game's thread), how long the
// longest and the average mixer period take to render (the audio thread holds the mixer's lock
// that long, and the game waits for it to pause or stop the music), and how loud the music comes
// out at volume 100 (its RMS level, its peak, and the median and largest of its peaks of every
// second). Run by hand:
//
//   bench_music_render [FILE...]   (default: the game's Music1.mid and Music2.mid)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/common/midi.h"
#include "host/read_file.h"
#include "host/sdl/audio.h"
#include "host/sdl/synthesiser.h"

namespace {

double Db(double level) { return level > 0 ? 20 * std::log10(level) : -999; }

void Measure(const std::string& path) {
  std::vector<unsigned char> bytes;
  if (host::ReadFileAt(path.c_str(), bytes) != host::ReadResult::Read) {
    std::printf("%s: cannot be read\n", path.c_str());
    return;
  }
  std::int64_t nanos = 0;
  std::string why;
  const auto checkStart = std::chrono::steady_clock::now();
  const bool playable = host::MidiDurationNanos(bytes.data(), bytes.size(), nanos, why);
  const double checkMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - checkStart)
          .count();
  std::printf("%s: %zu bytes, checked in %.1f ms: ", path.c_str(), bytes.size(), checkMs);
  if (!playable) {
    std::printf("refused (%s)\n", why.c_str());
    return;
  }
  std::printf("%.2f s long\n", static_cast<double>(nanos) / 1e9);

  constexpr int kRate = host::sdl::OutputBuffer::kFrequency;
  constexpr int kPeriod = host::sdl::OutputBuffer::kPeriodFrames;
  host::sdl::MidiSynth synth;
  if (!synth.Start(kRate)) {
    std::printf("  no synthesiser or sound font\n");
    return;
  }
  const auto playStart = std::chrono::steady_clock::now();
  synth.Play(bytes);
  const double playMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - playStart)
          .count();
  // The whole piece (at least a period), as the mixer asks for it.
  const long periods = std::max<long>(1, static_cast<long>(nanos / 1e9 * kRate / kPeriod) + 1);
  std::vector<float> out(2 * kPeriod);
  double longest = 0, total = 0, peak = 0, secondPeak = 0, squares = 0;
  std::vector<double> secondPeaks;
  long framesInSecond = 0;
  for (long i = 0; i < periods; ++i) {
    const auto start = std::chrono::steady_clock::now();
    synth.Render(out.data(), kPeriod);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    longest = std::max(longest, ms);
    total += ms;
    for (float s : out) {
      secondPeak = std::max(secondPeak, static_cast<double>(std::fabs(s)));
      squares += static_cast<double>(s) * s;
    }
    framesInSecond += kPeriod;
    if (framesInSecond >= kRate || i + 1 == periods) {
      secondPeaks.push_back(secondPeak);
      peak = std::max(peak, secondPeak);
      secondPeak = 0;
      framesInSecond = 0;
    }
  }
  std::sort(secondPeaks.begin(), secondPeaks.end());
  const double periodMs = 1000.0 * kPeriod / kRate;
  std::printf("  start %.1f ms; a period (%.1f ms of sound) renders in %.3f ms on average, "
              "%.2f ms at the longest\n",
              playMs, periodMs, total / static_cast<double>(periods), longest);
  const double rms = std::sqrt(squares / (2.0 * kPeriod * static_cast<double>(periods)));
  std::printf("  level at volume 100: RMS %+.1f dBFS, peak %+.2f dBFS; peaks of each second: "
              "median %+.2f, largest %+.2f dBFS\n",
              Db(rms), Db(peak), Db(secondPeaks[secondPeaks.size() / 2]), Db(secondPeaks.back()));
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) files.emplace_back(argv[i]);
  if (files.empty()) {
    files = {std::string(BELLFIRE_BIN_DIR) + "/Music1.mid",
             std::string(BELLFIRE_BIN_DIR) + "/Music2.mid"};
  }
  for (const std::string& file : files) Measure(file);
  return 0;
}
