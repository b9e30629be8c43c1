// The MIDI pieces in the browser page: each was synthesised ahead of time, natively, by the
// desktop's own synthesiser with the same sound font (host/web/render_music.cpp), and lies in
// the page's folder kRenderedFolder as "<FNV-1a of the MIDI file, 16 hex digits>.ogg". Playing a
// piece plays that recording from its start; the mixer's music hook, the pause and the volume
// work on it as on the desktop's synthesis, and the MCI service keeps the piece's time from the
// MIDI file itself either way.
#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/checksum.h"
#include "host/sdl/synthesiser.h"

namespace host::sdl {

namespace {

constexpr const char* kRenderedFolder = "/music";

}  // namespace

bool MidiSynth::Start(int frequency) {
  (void)frequency;  // the recordings are at the mixer's rate (decoded into its format)
  DIR* folder = opendir(kRenderedFolder);
  if (folder == nullptr) return false;
  int count = 0;
  while (const dirent* entry = readdir(folder)) {
    const char* name = entry->d_name;
    if (count == kPieces || std::strlen(name) != 16 + 4 || std::strcmp(name + 16, ".ogg") != 0) {
      continue;
    }
    const std::string path = std::string(kRenderedFolder) + "/" + name;
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (chunk == nullptr) {
      std::fprintf(stderr, "bellfire: cannot read the music %s: %s\n", path.c_str(),
                   Mix_GetError());
      continue;
    }
    pieces_[count].midi = std::strtoull(std::string(name, 16).c_str(), nullptr, 16);
    pieces_[count].chunk = chunk;
    ++count;
  }
  closedir(folder);
  return count > 0;
}

MidiSynth::~MidiSynth() {
  for (Rendered& piece : pieces_) {
    if (piece.chunk != nullptr) Mix_FreeChunk(piece.chunk);
  }
}

void MidiSynth::Play(const std::vector<unsigned char>& bytes) {
  Stop();
  const std::uint64_t midi = Fnv1a(kFnv1aStart, bytes.data(), bytes.size());
  for (const Rendered& piece : pieces_) {
    if (piece.chunk != nullptr && piece.midi == midi) playing_ = &piece;
  }
}

void MidiSynth::Stop() {
  playing_ = nullptr;
  at_ = 0;
}

void MidiSynth::Render(float* out, int frames) {
  const std::size_t wanted = static_cast<std::size_t>(frames) * 2;
  std::size_t given = 0;
  if (playing_ != nullptr) {
    const std::size_t floats = playing_->chunk->alen / sizeof(float);
    given = std::min(wanted, floats - std::min(floats, at_));
    std::memcpy(out, reinterpret_cast<const float*>(playing_->chunk->abuf) + at_,
                given * sizeof(float));
    at_ += given;
  }
  // Past the piece's end the synthesiser is silent until the game plays it again.
  std::memset(out + given, 0, (wanted - given) * sizeof(float));
}

}  // namespace host::sdl
