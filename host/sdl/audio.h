// Music and sound effects through SDL_mixer: WAV music and effects on its channels, MIDI pieces
// through our own FluidSynth synthesiser (synthesiser.h) feeding the mixer's music hook, the
// effects' buffers in a pool (effect_pool.h), and a limiter on the mix (limiter.h).
#pragma once

#include <SDL_mixer.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/backend.h"
#include "host/sdl/effect_pool.h"
#include "host/sdl/limiter.h"

namespace host::sdl {

class MidiSynth;

// How the sound reaches the sound server. The mixer renders a period at a time; the server is
// asked to keep about kLatencyMs queued, so that the mixer may be held up by a busy desktop for
// the rest of that time (about 18 ms) without a gap, while an effect is heard within kLatencyMs
// of its play.
struct OutputBuffer {
  static constexpr int kFrequency = 44100;
  static constexpr int kPeriodFrames = 512;  // 11.6 ms
  static constexpr int kLatencyMs = 30;
};

class Audio : public MusicOutput {
 public:
  // Opens the mixer on the default audio driver. Without a sound device nothing is opened, and on
  // SDL's dummy and disk drivers (which make no sound) effects report no device: the MCI service
  // keeps the music's time by itself either way.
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
  // The player's volumes, 0..100 (a share of the full loudness); 100 and 100 are the game's own
  // levels. Music covers whatever plays behind the MCI service.
  void SetVolumes(int music, int effects);
  // True while a piece plays (WAV through the mixer's music, MIDI through the synthesiser).
  bool MusicPlaying() const;

  long CreateEffect(const WavSound& sound);
  void FreeEffect(long buffer);
  void PlayEffect(long buffer);
  void FreeAllEffects();

  // Holds the music and every effect where they are (the game is paused), and lets them go on
  // from there.
  void Pause();
  void Resume();

  // Called from the event pump: once the device rests, its thread is held at the mixer's lock
  // until the next sound, instead of sending the sound server a period of silence every 12 ms.
  void HoldRestingDevice() {
    if (!held_ && deviceResting_.load(std::memory_order_relaxed)) HoldDevice();
  }

 private:
  static constexpr int kChannels = 16;

  // The mixer's music hook: the MIDI piece, rendered as it plays.
  static void RenderMidi(void* audio, Uint8* stream, int bytes);
  // The mixer's post-mix: keeps the sum of music and effects below full scale, and lets the
  // device rest once nothing has sounded for a while.
  static void Limit(void* audio, Uint8* stream, int bytes);
  void StopMidi();
  // The device rests (SDL sends the sound server silence without asking the mixer for it) once
  // kIdlePeriods periods in a row have come out silent with nothing playing, as on the title
  // after its speed measurement; it goes on at the next sound. SDL_mixer keeps its device's
  // number to itself: it is the one device the game opens, found by its state.
  static constexpr int kIdlePeriods = 43;  // half a second
  void WakeDevice();
  void HoldDevice();
  SDL_AudioDeviceID device_ = 0;           // 0: not found, never rests
  bool held_ = false;                       // the main thread holds the resting device's lock
  std::atomic<bool> deviceResting_{false};  // set by the audio thread, under the mixer's lock
  int silentPeriods_ = 0;                   // the audio thread's own
  bool musicRendered_ = false;              // the audio thread's own: the synthesiser ran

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
  Mix_Music* music_ = nullptr;  // the open one, when it is a WAV file
  // The MIDI pieces, read once, and the synthesiser that plays them (started with the first).
  struct MidiPiece {
    std::string path;
    std::vector<unsigned char> bytes;
  };
  std::array<MidiPiece, kLoadedPieces> midi_{};
  int nextMidiEviction_ = 0;
  const MidiPiece* midiOpen_ = nullptr;
  bool midiPlaying_ = false;
  std::unique_ptr<MidiSynth> synth_;
  // Loads the sound font while the title runs: a stage's music then starts without a stall.
  std::thread synthLoader_;
  bool synthStarted_ = false;  // written by the loader, read after joining it
  void AwaitSynth();
  std::atomic<bool> midiPaused_{false};  // the MIDI piece renders nothing and stays where it is
  Limiter limiter_{OutputBuffer::kFrequency};  // the audio thread's own (made again on open)
  bool realTimeAsked_ = false;                 // the audio thread's own
  int musicVolume_ = 100;
  int effectsVolume_ = 100;
  std::atomic<float> musicGain_{1.0f};  // of the synthesiser's output, read by the audio thread
  void ApplyVolumes();
  // BELLFIRE_SOUND_LOG=FILE: a line "REALTIME_NS WHAT BUFFER" for every effect played
  // ("effect" and its buffer), and every start and stop of the music ("music-start 0",
  // "music-stop 0"), to measure how soon a sound is heard and to tell a gap in the sound from a
  // change of music. A plain run writes nothing.
  std::FILE* soundLog_ = nullptr;
  void Stamp(const char* what, long buffer);
  EffectPool effects_;
};

}  // namespace host::sdl
