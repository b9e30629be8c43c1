// Music and sound effects through SDL_mixer: WAV music and effects on its channels, MIDI pieces
// through our own FluidSynth synthesiser feeding the mixer's music hook, and a limiter on the mix.
#pragma once

#include <SDL_mixer.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/backend.h"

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

// Holds the peaks of a stereo stream under a ceiling without clipping them. It looks a short way
// ahead (the stream comes out that much later), brings the gain down smoothly over that time
// before a peak, so that the peak itself just reaches the ceiling, and lets it back up slowly
// afterwards. Both channels share one gain. A stream that stays under the ceiling passes
// unchanged, only delayed.
class Limiter {
 public:
  static constexpr float kCeiling = 0.95f;  // -0.45 dBFS
  static constexpr int kLookAhead = 64;     // frames: 1.5 ms at 44.1 kHz

  explicit Limiter(int frequency);
  // Interleaved stereo, in place.
  void Process(float* samples, int frames);

 private:
  static constexpr int kWindow = kLookAhead + 1;
  // Gains in fixed point, so that the running sum of the smoothing window never drifts: a gain
  // back at 1 is exactly 1 again.
  static constexpr std::int64_t kUnity = std::int64_t{1} << 30;

  float release_ = 0;  // share of the way back up to the wanted gain, per frame...
  std::int64_t minimumRelease_ = 1;  // ...but at least this much
  // The input, kLookAhead frames of it, waiting to come out.
  std::array<float, 2 * kLookAhead> delay_{};
  // The gains each frame of the window needs, as a queue of increasing gains (oldest first):
  // the front is the least of them.
  std::array<std::int64_t, kWindow> holdGain_{};
  std::array<std::int64_t, kWindow> holdFrame_{};
  int holdFront_ = 0;
  int holdCount_ = 0;
  std::int64_t envelope_ = kUnity;
  // The last kLookAhead envelope values and their sum.
  std::array<std::int64_t, kLookAhead> smooth_{};
  std::int64_t smoothSum_ = 0;
  std::int64_t frame_ = 0;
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

 private:
  // The effect buffers are slots of a pool that keep their storage when freed: the game frees
  // and makes a buffer again from the same file for every shot, hit and explosion, and a slot
  // freed that held the same sound is taken again without converting it anew. Storage only grows,
  // when a slot is given a larger sound than it held before.
  struct Effect {
    bool inUse = false;
    Mix_Chunk chunk{};  // points into `samples`, which it does not own (allocated is 0)
    int channel = -1;   // the channel it last played on
    // The sound as it came, to know it again.
    int sourceChannels = 0;
    int sourceRate = 0;
    int sourceBits = 0;
    std::size_t sourceBytes = 0;
    std::unique_ptr<Uint8[]> source;
    std::size_t sourceRoom = 0;
    // In the mixer's format; the converter works in place, in room for len_mult times the sound.
    std::unique_ptr<Uint8[]> samples;
    std::size_t samplesRoom = 0;
    unsigned long lastUse = 0;  // 0: never held a sound
  };
  static constexpr int kMaxEffects = 64;
  static constexpr int kChannels = 16;

  // A free slot for `sound`: one that held the same sound (the chunk is then ready), else the one
  // least recently used, taking slots that have storage before new ones. Null when all are in use.
  Effect* FreeSlotFor(const WavSound& sound, std::size_t bytes, bool& same);
  // Converts `sound` into `effect`'s storage; false when it cannot be made.
  bool Convert(Effect& effect, const WavSound& sound, std::size_t bytes);
  Effect* Find(long buffer);
  // The mixer's music hook: the MIDI piece, rendered as it plays.
  static void RenderMidi(void* audio, Uint8* stream, int bytes);
  // The mixer's post-mix: keeps the sum of music and effects below full scale.
  static void Limit(void* audio, Uint8* stream, int bytes);
  void StopMidi();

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
  std::array<Effect, kMaxEffects> effects_{};
  unsigned long uses_ = 0;
};

}  // namespace host::sdl
