#include "host/sdl/audio.h"

#include <SDL.h>
#include <dlfcn.h>
#include <fluidsynth.h>
#include <strings.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "host/read_file.h"

namespace host::sdl {

namespace {

constexpr int kFrequency = 44100;
constexpr int kChunkFrames = 512;  // about 12 ms: a missile is heard as it leaves the ship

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
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (Mix_OpenAudioDevice(kFrequency, AUDIO_F32SYS, 2, kChunkFrames, nullptr,
                          SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) == 0) {
    return true;
  }
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return false;
}

// The synthesiser's output level: the stage music at about -15 dBFS RMS (its drum hits peak
// near full scale, the limiter takes them).
constexpr double kMusicGain = 1.3;
// The limiter: peaks of the mix are held below this, and the gain recovers within about 0.2 s.
constexpr float kCeiling = 0.95f;
constexpr float kRecoveryPerFrame = 1.0f / (0.2f * kFrequency);

bool IsMidi(const std::string& path) {
  const std::size_t n = path.size();
  return (n >= 4 && ::strcasecmp(path.c_str() + n - 4, ".mid") == 0) ||
         (n >= 5 && ::strcasecmp(path.c_str() + n - 5, ".midi") == 0);
}

bool ReadFile(const std::string& path, std::vector<unsigned char>& bytes) {
  return ReadFileAt(path.c_str(), bytes) == ReadResult::Read && !bytes.empty();
}

void IgnoreFluidMessage(int, const char*, void*) {}

}  // namespace

// A General MIDI synthesiser rendering into the mixer's music hook, only while a piece plays.
// No reverb or chorus, and 32 voices: the sound font's long release tails would otherwise keep
// 60 to 130 voices sounding (the quietest, released ones give way first).
class MidiSynth {
 public:
  bool Start(int frequency) {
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
  Mix_SetPostMix(Limit, this);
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
}

bool Audio::MusicPlaying() const { return midiPlaying_ || Mix_PlayingMusic() != 0; }

void Audio::RenderMidi(void* audio, Uint8* stream, int bytes) {
  auto* self = static_cast<Audio*>(audio);
  // Paused: the mixer's silence, and the piece goes on from here later.
  if (self->midiPaused_.load(std::memory_order_relaxed)) return;
  self->synth_->Render(reinterpret_cast<float*>(stream),
                       bytes / static_cast<int>(2 * sizeof(float)));
}

void Audio::Limit(void* audio, Uint8* stream, int bytes) {
  auto* self = static_cast<Audio*>(audio);
  auto* samples = reinterpret_cast<float*>(stream);
  const int frames = bytes / static_cast<int>(2 * sizeof(float));
  float gain = self->limiterGain_;
  for (int i = 0; i < frames; ++i) {
    float& left = samples[2 * i];
    float& right = samples[2 * i + 1];
    const float peak = std::max(std::fabs(left), std::fabs(right));
    // Down at once to what keeps this frame under the ceiling, back up slowly.
    if (peak * gain > kCeiling) {
      gain = kCeiling / peak;
    } else {
      gain = std::min(1.0f, gain + kRecoveryPerFrame);
      if (peak * gain > kCeiling) gain = kCeiling / peak;
    }
    left *= gain;
    right *= gain;
  }
  self->limiterGain_ = gain;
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
  StopMidi();
  if (music_ != nullptr) Mix_HaltMusic();
}

void Audio::Close() {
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
}

void Audio::FreeAllEffects() {
  for (int i = 0; i < kMaxEffects; ++i) FreeEffect(i + 1);
}

}  // namespace host::sdl
