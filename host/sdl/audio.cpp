#include "host/sdl/audio.h"

#include <SDL.h>
#include <dlfcn.h>

#include <climits>
#include <cstring>
#include <new>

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

bool OpenMixer() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (Mix_OpenAudio(kFrequency, AUDIO_S16SYS, 2, kChunkFrames) == 0) return true;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return false;
}

}  // namespace

Audio::Audio() {
  SilenceAlsa();
  Mix_Init(MIX_INIT_MID);
  if (OpenMixer()) {
    const char* driver = SDL_GetCurrentAudioDriver();
    hasDevice_ = driver != nullptr && std::strcmp(driver, "dummy") != 0 &&
                 std::strcmp(driver, "disk") != 0;
    mixerOpen_ = true;
  } else {
    // No sound device: the music still runs, silently, so that the title's calibration and the
    // stage music loop behave as they would with sound.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    mixerOpen_ = OpenMixer();
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  }
  if (!mixerOpen_) return;
  Mix_QuerySpec(&frequency_, &format_, &channels_);
  Mix_AllocateChannels(kChannels);
}

Audio::~Audio() {
  FreeAllEffects();
  Close();
  for (LoadedMusic& piece : loaded_) {
    if (piece.music != nullptr) Mix_FreeMusic(piece.music);
  }
  if (mixerOpen_) {
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  Mix_Quit();
}

void Audio::Open(const std::string& realPath) {
  Close();
  if (!mixerOpen_) return;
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
  if (music_ == nullptr) return;
  Mix_HaltMusic();
  Mix_PlayMusic(music_, 0);
}

void Audio::Stop() {
  if (music_ != nullptr) Mix_HaltMusic();
}

void Audio::Close() {
  if (music_ == nullptr) return;
  Mix_HaltMusic();
  music_ = nullptr;
}

long Audio::CreateEffect(const WavSound& sound) {
  if (!mixerOpen_ || sound.samples == nullptr) return 0;
  int slot = 0;
  while (slot < kMaxEffects && effects_[slot].chunk != nullptr) ++slot;
  if (slot == kMaxEffects) return 0;

  const Uint16 sourceFormat = sound.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  const std::size_t frameBytes =
      static_cast<std::size_t>(sound.channels) * static_cast<std::size_t>(sound.bitsPerSample / 8);
  if (frameBytes == 0) return 0;
  const std::size_t bytes = sound.sampleBytes - sound.sampleBytes % frameBytes;
  if (bytes == 0) return 0;

  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, sourceFormat, static_cast<Uint8>(sound.channels), sound.sampleRate,
                        format_, static_cast<Uint8>(channels_), frequency_) < 0) {
    return 0;
  }
  // The converter works in place in a buffer len_mult times the samples (a sound at a low rate
  // grows many times): a size it cannot hold, or memory that is not there, makes no buffer.
  std::size_t room = 0;
  if (cvt.len_mult < 1 ||
      __builtin_mul_overflow(bytes, static_cast<std::size_t>(cvt.len_mult), &room) ||
      room > static_cast<std::size_t>(INT_MAX)) {
    return 0;
  }
  std::unique_ptr<Uint8[]> samples(new (std::nothrow) Uint8[room]);
  if (samples == nullptr) return 0;
  cvt.len = static_cast<int>(bytes);
  std::memcpy(samples.get(), sound.samples, bytes);
  cvt.buf = samples.get();
  if (cvt.needed != 0 && SDL_ConvertAudio(&cvt) != 0) return 0;
  const int converted = cvt.needed != 0 ? cvt.len_cvt : cvt.len;

  Mix_Chunk* chunk = Mix_QuickLoad_RAW(samples.get(), static_cast<Uint32>(converted));
  if (chunk == nullptr) return 0;
  effects_[slot].chunk = chunk;
  effects_[slot].samples = std::move(samples);
  effects_[slot].channel = -1;
  return slot + 1;
}

Audio::Effect* Audio::Find(long buffer) {
  if (buffer < 1 || buffer > kMaxEffects) return nullptr;
  Effect& effect = effects_[buffer - 1];
  return effect.chunk != nullptr ? &effect : nullptr;
}

void Audio::FreeEffect(long buffer) {
  Effect* effect = Find(buffer);
  if (effect == nullptr) return;
  Mix_FreeChunk(effect->chunk);  // stops the channels still playing it
  *effect = Effect{};
}

void Audio::PlayEffect(long buffer) {
  Effect* effect = Find(buffer);
  if (effect == nullptr) return;
  // Played again while still sounding: start over on the same channel.
  int channel = -1;
  if (effect->channel >= 0 && Mix_Playing(effect->channel) != 0 &&
      Mix_GetChunk(effect->channel) == effect->chunk) {
    channel = effect->channel;
  }
  effect->channel = Mix_PlayChannel(channel, effect->chunk, 0);
}

void Audio::FreeAllEffects() {
  for (int i = 0; i < kMaxEffects; ++i) FreeEffect(i + 1);
}

}  // namespace host::sdl
