// The MIDI pieces' synthesiser: FluidSynth playing a whole MIDI file into the mixer's music hook.
#pragma once

#ifdef __EMSCRIPTEN__
#include <SDL_mixer.h>

#include <array>
#include <cstddef>
#include <cstdint>
#else
#include <fluidsynth.h>
#endif

#include <vector>

namespace host::sdl {

// A General MIDI synthesiser rendering into the mixer's music hook, only while a piece plays.
// No reverb or chorus, and 32 voices: the sound font's long release tails would otherwise keep
// 60 to 130 voices sounding (the quietest, released ones give way first).
class MidiSynth {
 public:
  MidiSynth() = default;
  ~MidiSynth();
  MidiSynth(const MidiSynth&) = delete;
  MidiSynth& operator=(const MidiSynth&) = delete;

  // Makes the synthesiser at `frequency` and loads its sound font; false when either fails.
  bool Start(int frequency);
  // From the start of `bytes` (a whole MIDI file). Called while the mixer's hook is off: the
  // player reads the file into its events here, on the calling thread, and never on the audio
  // thread, which holds the mixer's lock while it renders.
  void Play(const std::vector<unsigned char>& bytes);
  // Called while the mixer's hook is off.
  void Stop();
  // Interleaved stereo floats.
  void Render(float* out, int frames);

 private:
#ifdef __EMSCRIPTEN__
  // The browser page plays each piece as this synthesiser rendered it ahead of time
  // (host/web/page_synthesiser.cpp): the recordings found, by the checksum of their MIDI file.
  struct Rendered {
    std::uint64_t midi = 0;
    Mix_Chunk* chunk = nullptr;
  };
  static constexpr int kPieces = 8;
  std::array<Rendered, kPieces> pieces_{};
  const Rendered* playing_ = nullptr;
  std::size_t at_ = 0;  // floats into the playing piece
#else
  // SDL_SOUNDFONTS when set, else the TimGM6mb font, else what SDL_mixer finds: the first that
  // loads.
  bool LoadSoundFont();

  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  fluid_player_t* player_ = nullptr;
  // The piece's first frame, rendered by Play (the player reads its file at its first render),
  // handed out first by the next Render.
  float firstFrame_[2] = {0, 0};
  bool firstFramePending_ = false;
#endif
};

}  // namespace host::sdl
