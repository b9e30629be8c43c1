#include "host/sdl/synthesiser.h"

#include <SDL_mixer.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace host::sdl {

namespace {

// The synthesiser's output level: both pieces at about -20.5 dBFS RMS, their loudest drum hits
// (in the stage music) a good decibel under full scale at volume 100, so that the limiter on the
// mix acts only where effects pile up on the music (at twice this level the music alone went up
// to 5 dB over full scale).
constexpr double kMusicGain = 0.65;

void IgnoreFluidMessage(int, const char*, void*) {}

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

bool MidiSynth::Start(int frequency) {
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

MidiSynth::~MidiSynth() {
  if (player_ != nullptr) delete_fluid_player(player_);
  if (synth_ != nullptr) delete_fluid_synth(synth_);
  if (settings_ != nullptr) delete_fluid_settings(settings_);
}

void MidiSynth::Play(const std::vector<unsigned char>& bytes) {
  Stop();
  fluid_synth_system_reset(synth_);
  player_ = new_fluid_player(synth_);
  if (player_ == nullptr) return;
  if (fluid_player_add_mem(player_, bytes.data(), bytes.size()) != FLUID_OK ||
      fluid_player_play(player_) != FLUID_OK) {
    Stop();
    return;
  }
  // The player reads the file at the first block the synthesiser renders: one frame here, and
  // the file is read on this thread.
  if (fluid_synth_write_float(synth_, 1, firstFrame_, 0, 2, firstFrame_, 1, 2) == FLUID_OK) {
    firstFramePending_ = true;
  }
}

void MidiSynth::Stop() {
  if (player_ != nullptr) {
    fluid_player_stop(player_);
    delete_fluid_player(player_);
    player_ = nullptr;
  }
  fluid_synth_all_sounds_off(synth_, -1);
  firstFramePending_ = false;
}

void MidiSynth::Render(float* out, int frames) {
  if (frames <= 0) return;
  if (firstFramePending_) {
    out[0] = firstFrame_[0];
    out[1] = firstFrame_[1];
    firstFramePending_ = false;
    out += 2;
    --frames;
  }
  if (frames > 0 && fluid_synth_write_float(synth_, frames, out, 0, 2, out, 1, 2) != FLUID_OK) {
    std::memset(out, 0, static_cast<std::size_t>(frames) * 2 * sizeof(float));
  }
}

bool MidiSynth::LoadSoundFont() {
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

}  // namespace host::sdl
