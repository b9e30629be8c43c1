// Synthesises a MIDI piece once, ahead of time, for the browser page: the desktop's own
// synthesiser (host/sdl/synthesiser.h, the same sound font, settings and gain) renders the whole
// piece, as long as the MCI service says it plays, into a WAV file of 32-bit float stereo samples.
// The page plays that recording where the desktop synthesises as it plays.
//
//   bellfire-render-music PIECE.mid OUT.wav
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/common/midi.h"
#include "host/read_file.h"
#include "host/sdl/audio.h"  // OutputBuffer
#include "host/sdl/synthesiser.h"
#include "host/write_file.h"

namespace {

void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutU16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bellfire-render-music PIECE.mid OUT.wav\n");
    return 2;
  }
  std::vector<unsigned char> bytes;
  if (host::ReadFileAt(argv[1], bytes) != host::ReadResult::Read || bytes.empty()) {
    std::fprintf(stderr, "bellfire-render-music: cannot read %s\n", argv[1]);
    return 1;
  }
  std::int64_t nanos = 0;
  std::string why;
  if (!host::MidiDurationNanos(bytes.data(), bytes.size(), nanos, why)) {
    std::fprintf(stderr, "bellfire-render-music: %s: %s\n", argv[1], why.c_str());
    return 1;
  }
  constexpr int kRate = host::sdl::OutputBuffer::kFrequency;
  host::sdl::MidiSynth synth;
  if (!synth.Start(kRate)) {
    std::fprintf(stderr, "bellfire-render-music: no synthesiser or sound font\n");
    return 1;
  }
  synth.Play(bytes);
  // Up to the piece's end as the MCI service times it: the game starts it again from there.
  const std::int64_t frames = nanos * kRate / 1'000'000'000;
  std::vector<float> samples(static_cast<std::size_t>(frames) * 2);
  constexpr int kPeriod = host::sdl::OutputBuffer::kPeriodFrames;
  for (std::int64_t at = 0; at < frames; at += kPeriod) {
    const int n = static_cast<int>(std::min<std::int64_t>(kPeriod, frames - at));
    synth.Render(samples.data() + at * 2, n);
  }
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * sizeof(float));
  std::string wav = "RIFF";
  PutU32(wav, 4 + 8 + 16 + 8 + dataBytes);
  wav += "WAVEfmt ";
  PutU32(wav, 16);
  PutU16(wav, 3);  // IEEE float
  PutU16(wav, 2);
  PutU32(wav, kRate);
  PutU32(wav, kRate * 2 * 4);
  PutU16(wav, 2 * 4);
  PutU16(wav, 32);
  wav += "data";
  PutU32(wav, dataBytes);
  wav.append(reinterpret_cast<const char*>(samples.data()), dataBytes);
  std::string error;
  if (!host::WriteFileAtomically(argv[2], wav, error)) {
    std::fprintf(stderr, "bellfire-render-music: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
