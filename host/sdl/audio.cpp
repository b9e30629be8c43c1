#include "host/sdl/audio.h"

#include <SDL.h>
#include <dlfcn.h>
#include <sched.h>
#include <fluidsynth.h>
#include <strings.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include "host/read_file.h"

namespace host::sdl {

namespace {

// On a machine without a sound card the ALSA library prints a screenful of complaints while SDL
// looks for a device. Not finding one is normal here (the game then runs silent), so they are
// silenced, when that library is present at all.
void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsa() {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (alsa == nullptr) return;
  auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (set != nullptr) set(IgnoreAlsaMessage);
  // Kept loaded: the handler must stay in place for as long as SDL uses the library.
}

// The mix is made in floating point, so that music and effects can sum above full scale before
// the limiter brings the peaks back under it.
bool OpenMixer() {
  // The sound server's queue: SDL asks PulseAudio (and PipeWire's stand-in for it) to keep only
  // one period queued, which any delay of the audio thread on a busy desktop empties into a gap.
  // The sound library takes its target from the environment; a player's own setting stays.
  char latency[16];
  std::snprintf(latency, sizeof latency, "%d", OutputBuffer::kLatencyMs);
  setenv("PULSE_LATENCY_MSEC", latency, 0);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (Mix_OpenAudioDevice(OutputBuffer::kFrequency, AUDIO_F32SYS, 2, OutputBuffer::kPeriodFrames,
                          nullptr, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) == 0) {
    return true;
  }
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return false;
}

// The synthesiser's output level: the stage music at about -15 dBFS RMS (its drum hits peak
// near full scale, the limiter takes them).
constexpr double kMusicGain = 1.3;
// After a peak the limiter's gain goes back up with this time constant, and at least as fast as
// from nothing to full in kFullReleaseSeconds (the last of the way is then not drawn out).
constexpr float kReleaseSeconds = 0.1f;
constexpr float kFullReleaseSeconds = 0.4f;

bool IsMidi(const std::string& path) {
  const std::size_t n = path.size();
  return (n >= 4 && ::strcasecmp(path.c_str() + n - 4, ".mid") == 0) ||
         (n >= 5 && ::strcasecmp(path.c_str() + n - 5, ".midi") == 0);
}

bool ReadFile(const std::string& path, std::vector<unsigned char>& bytes) {
  return ReadFileAt(path.c_str(), bytes) == ReadResult::Read && !bytes.empty();
}

void IgnoreFluidMessage(int, const char*, void*) {}

// The audio thread must run within a few milliseconds of the sound server asking for more, also
// when the desktop keeps every core busy: an ordinary thread, even at SDL's best nice level, can
// then wait 15 ms and more for a core. Where the system allows it (root, or a user given a
// real-time limit, as Debian's audio group is), it becomes a real-time thread at the lowest
// priority, below the sound server's own; elsewhere it stays as SDL made it. Its children do not
// inherit it, and it gives the core back every period (the kernel also keeps a share of every
// second for ordinary threads).
void AskForRealTime() {
  sched_param param{};
  param.sched_priority = 1;
  sched_setscheduler(0, SCHED_RR | SCHED_RESET_ON_FORK, &param);
}

// FluidSynth loads a sound font's samples with OpenMP, on as many threads as the machine has
// cores: a burst of threads and a third of a second of CPU for what one thread loads in a moment.
// This asks for one thread, for the calling thread's loads. OpenMP is there only through
// FluidSynth, so its routine is looked up by name.
void OneOpenMpThread() {
  using SetThreads = void (*)(int);
  auto set = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"));
  if (set != nullptr) set(1);
}

}  // namespace

// A General MIDI synthesiser rendering into the mixer's music hook, only while a piece plays.
// No reverb or chorus, and 32 voices: the sound font's long release tails would otherwise keep
// 60 to 130 voices sounding (the quietest, released ones give way first).
Limiter::Limiter(int frequency) {
  const float rate = static_cast<float>(frequency > 0 ? frequency : 44100);
  release_ = 1.0f - std::exp(-1.0f / (kReleaseSeconds * rate));
  minimumRelease_ = std::max<std::int64_t>(
      1, static_cast<std::int64_t>(static_cast<float>(kUnity) / (kFullReleaseSeconds * rate)));
  smooth_.fill(kUnity);
  smoothSum_ = kUnity * kLookAhead;
}

void Limiter::Process(float* samples, int frames) {
  static_assert((kLookAhead & (kLookAhead - 1)) == 0, "the look-ahead is a power of two");
  for (int i = 0; i < frames; ++i, ++frame_) {
    float& left = samples[2 * i];
    float& right = samples[2 * i + 1];
    const float peak = std::max(std::fabs(left), std::fabs(right));
    // The gain that brings this frame to the ceiling, rounded down.
    std::int64_t need = kUnity;
    if (peak > kCeiling) {
      need = static_cast<std::int64_t>(static_cast<double>(kCeiling) / peak *
                                       static_cast<double>(kUnity));
    }
    // The least gain any frame of the window (this one and the kLookAhead before it) needs.
    if (holdCount_ > 0 && holdFrame_[holdFront_] < frame_ - kLookAhead) {
      holdFront_ = holdFront_ + 1 == kWindow ? 0 : holdFront_ + 1;
      --holdCount_;
    }
    while (holdCount_ > 0) {
      const int back = (holdFront_ + holdCount_ - 1) % kWindow;
      if (holdGain_[back] < need) break;
      --holdCount_;
    }
    const int slot = (holdFront_ + holdCount_) % kWindow;
    holdGain_[slot] = need;
    holdFrame_[slot] = frame_;
    ++holdCount_;
    const std::int64_t hold = holdGain_[holdFront_];
    // Down at once to it, back up slowly.
    if (hold <= envelope_) {
      envelope_ = hold;
    } else {
      const auto step = static_cast<std::int64_t>(static_cast<float>(hold - envelope_) * release_);
      envelope_ = std::min(hold, envelope_ + std::max(step, minimumRelease_));
    }
    // The mean of the last kLookAhead envelopes: each of them is at most what the frame leaving
    // the delay now needs, so their mean is too, and a drop of the gain becomes a ramp.
    const int at = static_cast<int>(frame_ & (kLookAhead - 1));
    smoothSum_ += envelope_ - smooth_[at];
    smooth_[at] = envelope_;
    const float gain = smoothSum_ == kUnity * kLookAhead
                           ? 1.0f
                           : static_cast<float>(static_cast<double>(smoothSum_) /
                                                static_cast<double>(kUnity * kLookAhead));
    const float outLeft = delay_[2 * at];
    const float outRight = delay_[2 * at + 1];
    delay_[2 * at] = left;
    delay_[2 * at + 1] = right;
    // The clamp only catches the rounding of the last bit.
    left = std::clamp(outLeft * gain, -kCeiling, kCeiling);
    right = std::clamp(outRight * gain, -kCeiling, kCeiling);
  }
}

class MidiSynth {
 public:
  bool Start(int frequency) {
    OneOpenMpThread();
    fluid_set_log_function(FLUID_WARN, IgnoreFluidMessage, nullptr);
    fluid_set_log_function(FLUID_INFO, IgnoreFluidMessage, nullptr);
    fluid_set_log_function(FLUID_DBG, IgnoreFluidMessage, nullptr);
    settings_ = new_fluid_settings();
    if (settings_ == nullptr) return false;
    fluid_settings_setnum(settings_, "synth.sample-rate", frequency);
    fluid_settings_setint(settings_, "synth.reverb.active", 0);
    fluid_settings_setint(settings_, "synth.chorus.active", 0);
    fluid_settings_setint(settings_, "synth.polyphony", 32);
    fluid_settings_setnum(settings_, "synth.gain", kMusicGain);
    // The player advances with the rendered samples, not on a timer thread of its own.
    fluid_settings_setstr(settings_, "player.timing-source", "sample");
    synth_ = new_fluid_synth(settings_);
    if (synth_ == nullptr) return false;
    // Linear interpolation of the font's samples: a fifth cheaper than the default fourth-order
    // one, and its error lies 33 dB under the music.
    fluid_synth_set_interp_method(synth_, -1, FLUID_INTERP_LINEAR);
    return LoadSoundFont();
  }

  ~MidiSynth() {
    if (player_ != nullptr) delete_fluid_player(player_);
    if (synth_ != nullptr) delete_fluid_synth(synth_);
    if (settings_ != nullptr) delete_fluid_settings(settings_);
  }

  // From the start of `bytes` (a whole MIDI file). Called while the mixer's hook is off.
  void Play(const std::vector<unsigned char>& bytes) {
    Stop();
    fluid_synth_system_reset(synth_);
    player_ = new_fluid_player(synth_);
    if (player_ == nullptr) return;
    if (fluid_player_add_mem(player_, bytes.data(), bytes.size()) != FLUID_OK ||
        fluid_player_play(player_) != FLUID_OK) {
      Stop();
    }
  }

  // Called while the mixer's hook is off.
  void Stop() {
    if (player_ != nullptr) {
      fluid_player_stop(player_);
      delete_fluid_player(player_);
      player_ = nullptr;
    }
    fluid_synth_all_sounds_off(synth_, -1);
  }

  // Interleaved stereo floats.
  void Render(float* out, int frames) {
    if (fluid_synth_write_float(synth_, frames, out, 0, 2, out, 1, 2) != FLUID_OK) {
      std::memset(out, 0, static_cast<std::size_t>(frames) * 2 * sizeof(float));
    }
  }

 private:
  // SDL_SOUNDFONTS when set, else the TimGM6mb font, else what SDL_mixer finds: the first that
  // loads.
  bool LoadSoundFont() {
    std::string paths;
    if (const char* wanted = std::getenv("SDL_SOUNDFONTS")) paths = std::string(wanted) + ';';
    paths += "/usr/share/sounds/sf2/TimGM6mb.sf2";
    if (const char* found = Mix_GetSoundFonts()) paths = paths + ';' + found;
    std::size_t from = 0;
    while (from <= paths.size()) {
      std::size_t end = paths.find(';', from);
      if (end == std::string::npos) end = paths.size();
      const std::string path = paths.substr(from, end - from);
      if (!path.empty() && fluid_synth_sfload(synth_, path.c_str(), 1) != FLUID_FAILED) return true;
      from = end + 1;
    }
    return false;
  }

  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  fluid_player_t* player_ = nullptr;
};

Audio::Audio() {
  SilenceAlsa();
  if (!OpenMixer()) return;  // no sound device: a silent game
  const char* driver = SDL_GetCurrentAudioDriver();
  hasDevice_ = driver != nullptr && std::strcmp(driver, "dummy") != 0 &&
               std::strcmp(driver, "disk") != 0;
  mixerOpen_ = true;
  Mix_QuerySpec(&frequency_, &format_, &channels_);
  Mix_AllocateChannels(kChannels);
  ApplyVolumes();
  limiter_ = Limiter(frequency_);
  Mix_SetPostMix(Limit, this);
  if (const char* path = std::getenv("BELLFIRE_SOUND_LOG"); path != nullptr && *path != '\0') {
    soundLog_ = std::fopen(path, "w");
    if (soundLog_ != nullptr) setvbuf(soundLog_, nullptr, _IOLBF, 0);
  }
  synth_ = std::make_unique<MidiSynth>();
  synthLoader_ = std::thread([this] { synthStarted_ = synth_->Start(frequency_); });
}

void Audio::AwaitSynth() {
  if (!synthLoader_.joinable()) return;
  synthLoader_.join();
  if (!synthStarted_) synth_.reset();
}

Audio::~Audio() {
  AwaitSynth();
  FreeAllEffects();
  Close();
  for (LoadedMusic& piece : loaded_) {
    if (piece.music != nullptr) Mix_FreeMusic(piece.music);
  }
  if (mixerOpen_) {
    Mix_SetPostMix(nullptr, nullptr);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  synth_.reset();
  if (soundLog_ != nullptr) std::fclose(soundLog_);
}

void Audio::Stamp(const char* what, long buffer) {
  if (soundLog_ == nullptr) return;
  timespec wall;
  clock_gettime(CLOCK_REALTIME, &wall);
  std::fprintf(soundLog_, "%lld%09ld %s %ld\n", static_cast<long long>(wall.tv_sec), wall.tv_nsec,
               what, buffer);
}

void Audio::SetVolumes(int music, int effects) {
  musicVolume_ = std::clamp(music, 0, 100);
  effectsVolume_ = std::clamp(effects, 0, 100);
  ApplyVolumes();
}

void Audio::ApplyVolumes() {
  musicGain_.store(static_cast<float>(musicVolume_) / 100.0f);
  if (!mixerOpen_) return;
  Mix_VolumeMusic(musicVolume_ * MIX_MAX_VOLUME / 100);
  Mix_Volume(-1, effectsVolume_ * MIX_MAX_VOLUME / 100);
}

bool Audio::MusicPlaying() const { return midiPlaying_ || Mix_PlayingMusic() != 0; }

void Audio::RenderMidi(void* audio, Uint8* stream, int bytes) {
  auto* self = static_cast<Audio*>(audio);
  // Paused: the mixer's silence, and the piece goes on from here later.
  if (self->midiPaused_.load(std::memory_order_relaxed)) return;
  auto* samples = reinterpret_cast<float*>(stream);
  const int frames = bytes / static_cast<int>(2 * sizeof(float));
  self->synth_->Render(samples, frames);
  const float gain = self->musicGain_.load(std::memory_order_relaxed);
  if (gain != 1.0f) {
    for (int i = 0; i < 2 * frames; ++i) samples[i] *= gain;
  }
}

void Audio::Limit(void* audio, Uint8* stream, int bytes) {
  auto* self = static_cast<Audio*>(audio);
  if (!self->realTimeAsked_) {
    AskForRealTime();
    self->realTimeAsked_ = true;
  }
  self->limiter_.Process(reinterpret_cast<float*>(stream),
                         bytes / static_cast<int>(2 * sizeof(float)));
}

void Audio::Pause() {
  if (!mixerOpen_) return;
  Mix_Pause(-1);
  Mix_PauseMusic();
  midiPaused_ = true;
}

void Audio::Resume() {
  if (!mixerOpen_) return;
  midiPaused_ = false;
  Mix_ResumeMusic();
  Mix_Resume(-1);
}

void Audio::StopMidi() {
  if (!midiPlaying_) return;
  // Unhooked under the mixer's lock: from here on the audio thread leaves the synthesiser alone.
  Mix_HookMusic(nullptr, nullptr);
  synth_->Stop();
  midiPlaying_ = false;
}

void Audio::Open(const std::string& realPath) {
  Close();
  if (!mixerOpen_) return;
  if (IsMidi(realPath)) {
    for (const MidiPiece& piece : midi_) {
      if (!piece.bytes.empty() && piece.path == realPath) {
        midiOpen_ = &piece;
        return;
      }
    }
    AwaitSynth();
    if (synth_ == nullptr) return;
    MidiPiece& slot = midi_[nextMidiEviction_];
    nextMidiEviction_ = (nextMidiEviction_ + 1) % kLoadedPieces;
    slot.path = realPath;
    if (!ReadFile(realPath, slot.bytes)) {
      slot.bytes.clear();
      return;
    }
    midiOpen_ = &slot;
    return;
  }
  for (const LoadedMusic& piece : loaded_) {
    if (piece.music != nullptr && piece.path == realPath) {
      music_ = piece.music;
      return;
    }
  }
  music_ = Mix_LoadMUS(realPath.c_str());
  if (music_ == nullptr) return;
  LoadedMusic& slot = loaded_[nextEviction_];
  nextEviction_ = (nextEviction_ + 1) % kLoadedPieces;
  if (slot.music != nullptr) Mix_FreeMusic(slot.music);  // never the open one: Close came first
  slot.path = realPath;
  slot.music = music_;
}

void Audio::PlayFromStart() {
  Stamp("music-start", 0);
  if (midiOpen_ != nullptr && synth_ != nullptr) {
    StopMidi();
    synth_->Play(midiOpen_->bytes);
    Mix_HookMusic(RenderMidi, this);
    midiPlaying_ = true;
    return;
  }
  if (music_ == nullptr) return;
  Mix_HaltMusic();
  Mix_PlayMusic(music_, 0);
}

void Audio::Stop() {
  if (MusicPlaying()) Stamp("music-stop", 0);
  StopMidi();
  if (music_ != nullptr) Mix_HaltMusic();
}

void Audio::Close() {
  if (MusicPlaying()) Stamp("music-stop", 0);
  StopMidi();
  midiOpen_ = nullptr;
  if (music_ == nullptr) return;
  Mix_HaltMusic();
  music_ = nullptr;
}

namespace {

// Room for `wanted` bytes, grown only when it has less; false (keeping what it had) when the
// memory is not there.
bool Reserve(std::unique_ptr<Uint8[]>& buffer, std::size_t& room, std::size_t wanted) {
  if (room >= wanted) return true;
  std::unique_ptr<Uint8[]> grown(new (std::nothrow) Uint8[wanted]);
  if (grown == nullptr) return false;
  buffer = std::move(grown);
  room = wanted;
  return true;
}

}  // namespace

long Audio::CreateEffect(const WavSound& sound) {
  if (!mixerOpen_ || sound.samples == nullptr) return 0;
  const std::size_t frameBytes =
      static_cast<std::size_t>(sound.channels) * static_cast<std::size_t>(sound.bitsPerSample / 8);
  if (frameBytes == 0) return 0;
  const std::size_t bytes = sound.sampleBytes - sound.sampleBytes % frameBytes;
  if (bytes == 0) return 0;

  bool same = false;
  Effect* effect = FreeSlotFor(sound, bytes, same);
  if (effect == nullptr) return 0;
  if (!same && !Convert(*effect, sound, bytes)) return 0;
  effect->inUse = true;
  effect->channel = -1;
  effect->lastUse = ++uses_;
  return static_cast<long>(effect - effects_.data()) + 1;
}

Audio::Effect* Audio::FreeSlotFor(const WavSound& sound, std::size_t bytes, bool& same) {
  Effect* best = nullptr;
  for (Effect& effect : effects_) {
    if (effect.inUse) continue;
    if (effect.sourceBytes == bytes && effect.sourceChannels == sound.channels &&
        effect.sourceRate == sound.sampleRate && effect.sourceBits == sound.bitsPerSample &&
        std::memcmp(effect.source.get(), sound.samples, bytes) == 0) {
      same = true;
      return &effect;
    }
    if (best == nullptr) {
      best = &effect;
      continue;
    }
    const bool stored = effect.samplesRoom > 0;
    const bool bestStored = best->samplesRoom > 0;
    if (stored != bestStored ? stored : effect.lastUse < best->lastUse) best = &effect;
  }
  return best;
}

bool Audio::Convert(Effect& effect, const WavSound& sound, std::size_t bytes) {
  effect.sourceBytes = 0;  // what the slot held is gone from here on
  const Uint16 sourceFormat = sound.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, sourceFormat, static_cast<Uint8>(sound.channels), sound.sampleRate,
                        format_, static_cast<Uint8>(channels_), frequency_) < 0) {
    return false;
  }
  // The converter works in place in a buffer len_mult times the samples (a sound at a low rate
  // grows many times): a size it cannot hold, or memory that is not there, makes no buffer.
  std::size_t room = 0;
  if (cvt.len_mult < 1 ||
      __builtin_mul_overflow(bytes, static_cast<std::size_t>(cvt.len_mult), &room) ||
      room > static_cast<std::size_t>(INT_MAX)) {
    return false;
  }
  if (!Reserve(effect.samples, effect.samplesRoom, room) ||
      !Reserve(effect.source, effect.sourceRoom, bytes)) {
    return false;
  }
  cvt.len = static_cast<int>(bytes);
  std::memcpy(effect.samples.get(), sound.samples, bytes);
  cvt.buf = effect.samples.get();
  if (cvt.needed != 0 && SDL_ConvertAudio(&cvt) != 0) return false;
  const int converted = cvt.needed != 0 ? cvt.len_cvt : cvt.len;
  if (converted <= 0) return false;

  std::memcpy(effect.source.get(), sound.samples, bytes);
  effect.sourceBytes = bytes;
  effect.sourceChannels = sound.channels;
  effect.sourceRate = sound.sampleRate;
  effect.sourceBits = sound.bitsPerSample;
  effect.chunk = Mix_Chunk{};
  effect.chunk.allocated = 0;
  effect.chunk.abuf = effect.samples.get();
  effect.chunk.alen = static_cast<Uint32>(converted);
  effect.chunk.volume = MIX_MAX_VOLUME;
  return true;
}

Audio::Effect* Audio::Find(long buffer) {
  if (buffer < 1 || buffer > kMaxEffects) return nullptr;
  Effect& effect = effects_[buffer - 1];
  return effect.inUse ? &effect : nullptr;
}

void Audio::FreeEffect(long buffer) {
  Effect* effect = Find(buffer);
  if (effect == nullptr) return;
  // Stopped wherever it still plays: the slot's samples are given to the next buffer made, and
  // the mixer must be done with them first.
  const int channels = Mix_AllocateChannels(-1);
  for (int channel = 0; channel < channels; ++channel) {
    if (Mix_GetChunk(channel) == &effect->chunk) Mix_HaltChannel(channel);
  }
  effect->inUse = false;
  effect->channel = -1;
}

void Audio::PlayEffect(long buffer) {
  Effect* effect = Find(buffer);
  if (effect == nullptr) return;
  // Played again while still sounding: start over on the same channel.
  int channel = -1;
  if (effect->channel >= 0 && Mix_Playing(effect->channel) != 0 &&
      Mix_GetChunk(effect->channel) == &effect->chunk) {
    channel = effect->channel;
  }
  effect->channel = Mix_PlayChannel(channel, &effect->chunk, 0);
  Stamp("effect", buffer);
}

void Audio::FreeAllEffects() {
  for (int i = 0; i < kMaxEffects; ++i) FreeEffect(i + 1);
}

}  // namespace host::sdl
