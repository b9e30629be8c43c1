// Music and sound effects through SDL_mixer.
#pragma once

#include <SDL_mixer.h>

#include <array>
#include <memory>
#include <string>

#include "host/backend.h"

namespace host::sdl {

class Audio : public MusicOutput {
 public:
  // Opens the mixer on the default audio driver, or silently on SDL's dummy driver when there is
  // no sound device (music then still "plays", keeping time, and effects report no device).
  Audio();
  ~Audio() override;
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // MusicOutput. Failures are silent: MCI keeps its own time.
  void Open(const std::string& realPath) override;
  void PlayFromStart() override;
  void Stop() override;
  void Close() override;

  // True when a real sound device is open.
  bool HasDevice() const { return hasDevice_; }

  long CreateEffect(const WavSound& sound);
  void FreeEffect(long buffer);
  void PlayEffect(long buffer);
  void FreeAllEffects();

 private:
  struct Effect {
    Mix_Chunk* chunk = nullptr;
    std::unique_ptr<Uint8[]> samples;  // in the mixer's format; the chunk points into it
    int channel = -1;                  // the channel it last played on
  };
  static constexpr int kMaxEffects = 64;
  static constexpr int kChannels = 16;

  Effect* Find(long buffer);

  bool mixerOpen_ = false;
  bool hasDevice_ = false;
  int frequency_ = 0;
  Uint16 format_ = 0;
  int channels_ = 0;
  // Pieces stay loaded once read: loading a MIDI piece costs the synthesiser's start-up (over
  // 100 ms), which would stall the game when the boss music comes in.
  struct LoadedMusic {
    std::string path;
    Mix_Music* music = nullptr;
  };
  static constexpr int kLoadedPieces = 4;
  std::array<LoadedMusic, kLoadedPieces> loaded_{};
  int nextEviction_ = 0;
  Mix_Music* music_ = nullptr;  // the open one
  std::array<Effect, kMaxEffects> effects_{};
};

}  // namespace host::sdl
