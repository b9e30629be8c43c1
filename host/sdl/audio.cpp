#include "host/sdl/audio.h"

#include <SDL.h>
#include <dlfcn.h>
#include <sched.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "host/common/midi.h"
#include "host/read_file.h"
#include "host/sdl/synthesiser.h"

namespace host::sdl {

namespace {

// On a machine without a sound card the ALSA library prints a screenful of complaints while SDL
// looks for a device. Not finding one is normal here (the game then runs silent), so they are
// silenced, when that library is present at all.
void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsa() {
#ifdef __EMSCRIPTEN__
  return;  // a page has no ALSA (nor anything to dlopen)
#endif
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

// The device the mixer opened: the game opens no other, and SDL numbers the devices it opens
// from 2 on.
SDL_AudioDeviceID MixerDevice() {
  for (SDL_AudioDeviceID id = 2; id < 32; ++id) {
    if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) return id;
  }
  return 0;
}

bool Silent(const float* samples, int count) {
  for (int i = 0; i < count; ++i) {
    if (samples[i] != 0.0f) return false;
  }
  return true;
}

bool IsMidi(const std::string& path) {
  const std::size_t n = path.size();
  return (n >= 4 && ::strcasecmp(path.c_str() + n - 4, ".mid") == 0) ||
         (n >= 5 && ::strcasecmp(path.c_str() + n - 5, ".midi") == 0);
}

bool ReadFile(const std::string& path, std::vector<unsigned char>& bytes) {
  return ReadFileAt(path.c_str(), bytes) == ReadResult::Read && !bytes.empty();
}

// The audio thread must run within a few milliseconds of the sound server asking for more, also
// when the desktop keeps every core busy: an ordinary thread, even at SDL's best nice level, can
// then wait 15 ms and more for a core. Where the system allows it (root, or a user given a
// real-time limit, as Debian's audio group is), it becomes a real-time thread at the lowest
// priority, below the sound server's own; elsewhere it stays as SDL made it. Its children do not
// inherit it, and it gives the core back every period (the kernel also keeps a share of every
// second for ordinary threads).
void AskForRealTime() {
#ifdef __EMSCRIPTEN__
  return;  // a page's sound is mixed on the browser's own thread
#endif
  sched_param param{};
  param.sched_priority = 1;
  sched_setscheduler(0, SCHED_RR | SCHED_RESET_ON_FORK, &param);
}

}  // namespace

Audio::Audio() {
  SilenceAlsa();
  if (!OpenMixer()) return;  // no sound device: a silent game
  const char* driver = SDL_GetCurrentAudioDriver();
  hasDevice_ = driver != nullptr && std::strcmp(driver, "dummy") != 0 &&
               std::strcmp(driver, "disk") != 0;
  mixerOpen_ = true;
  Mix_QuerySpec(&frequency_, &format_, &channels_);
  device_ = MixerDevice();
  effects_.SetFormat(frequency_, format_, channels_);
  Mix_AllocateChannels(kChannels);
  ApplyVolumes();
  limiter_ = Limiter(frequency_);
  Mix_SetPostMix(Limit, this);
  if (const char* path = std::getenv("BELLFIRE_SOUND_LOG"); path != nullptr && *path != '\0') {
    soundLog_ = std::fopen(path, "w");
    if (soundLog_ != nullptr) setvbuf(soundLog_, nullptr, _IOLBF, 0);
  }
  synth_ = std::make_unique<MidiSynth>();
#ifdef __EMSCRIPTEN__
  // A page has no threads of its own: its pieces are ready-made, and found at once.
  if (!synth_->Start(frequency_)) synth_.reset();
#else
  synthLoader_ = std::thread([this] { synthStarted_ = synth_->Start(frequency_); });
#endif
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
    WakeDevice();  // the audio thread must be free to end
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
  self->musicRendered_ = true;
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
  auto* samples = reinterpret_cast<float*>(stream);
  const int frames = bytes / static_cast<int>(2 * sizeof(float));
  self->limiter_.Process(samples, frames);
  // Resting: the limiter's look-ahead has emptied too, so nothing of the last sound is held back.
  // A paused game's effects hold where they are and sound no more.
  const bool idle = !self->musicRendered_ && Mix_Playing(-1) <= Mix_Paused(-1) &&
                    Mix_PlayingMusic() == 0 && Silent(samples, 2 * frames);
  self->musicRendered_ = false;
  self->silentPeriods_ = idle ? self->silentPeriods_ + 1 : 0;
  if (self->silentPeriods_ >= kIdlePeriods && self->device_ != 0) {
    // The mixer's lock, which this thread holds now, may be taken again.
    SDL_PauseAudioDevice(self->device_, 1);
    self->deviceResting_ = true;
    self->silentPeriods_ = 0;
  }
}

void Audio::HoldDevice() {
  // SDL's audio thread takes this lock for every period, paused or not: held here, the thread
  // waits on it and the sound server hears nothing more until a sound wakes the device. The
  // lock is SDL's own recursive one, so the mixer's calls from this thread still go through.
  SDL_LockAudioDevice(device_);
  held_ = true;
}

void Audio::WakeDevice() {
  // After the sound has been started: a period being mixed meanwhile sees it playing and does not
  // put the device to rest, and one that did so before has set the flag already.
  if (deviceResting_.exchange(false)) SDL_PauseAudioDevice(device_, 0);
  if (held_) {
    held_ = false;
    SDL_UnlockAudioDevice(device_);
  }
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
  WakeDevice();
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
    // Read again here (the MCI service looked at its own copy): a piece that asks more than the
    // synthesiser can play in time is not played at all.
    std::int64_t length = 0;
    std::string why;
    if (!ReadFile(realPath, slot.bytes) ||
        !MidiDurationNanos(slot.bytes.data(), slot.bytes.size(), length, why)) {
      slot.bytes.clear();
      slot.bytes.shrink_to_fit();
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
    WakeDevice();
    return;
  }
  if (music_ == nullptr) return;
  Mix_HaltMusic();
  Mix_PlayMusic(music_, 0);
  WakeDevice();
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

long Audio::CreateEffect(const WavSound& sound) {
  if (!mixerOpen_) return 0;
  return effects_.Create(sound);
}

void Audio::FreeEffect(long buffer) { effects_.Free(buffer); }

void Audio::PlayEffect(long buffer) {
  if (effects_.Play(buffer)) {
    WakeDevice();
    Stamp("effect", buffer);
  }
}

void Audio::FreeAllEffects() { effects_.FreeAll(); }

}  // namespace host::sdl
