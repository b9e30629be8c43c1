// The sound the real back end puts out: the limiter on made-up signals, the mixer's buffer, the
// player's volumes (heard in what SDL's disk driver writes to a file) and the synthesiser's
// start-up, which must not leave a crowd of threads behind.
#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>
#include <pthread.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "host/common/midi.h"
#include "host/read_file.h"
#include "host/sdl/audio.h"
#include "host/sdl/limiter.h"
#include "host/sdl/synthesiser.h"

// Every thread the process starts is counted on its way to the C library (or the sanitizer that
// stands in front of it).
std::atomic<int> gThreadsStarted{0};

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*run)(void*), void* argument) {
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const auto next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  ++gThreadsStarted;
  return next(thread, attributes, run, argument);
}

namespace {

int ThreadsStarted() { return gThreadsStarted.load(); }

using host::sdl::Audio;
using host::sdl::Limiter;
using host::sdl::OutputBuffer;

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// Interleaved stereo: a sine of `frequency` whose amplitude follows `level` (of the time in s).
template <typename Level>
std::vector<float> Sine(double seconds, double frequency, Level level) {
  const int frames = static_cast<int>(seconds * kRate);
  std::vector<float> out(2 * static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double v = level(t) * std::sin(2 * kPi * frequency * t);
    out[2 * i] = static_cast<float>(v);
    out[2 * i + 1] = static_cast<float>(-0.8 * v);
  }
  return out;
}

float Loudest(const std::vector<float>& samples) {
  float loudest = 0;
  for (float s : samples) loudest = std::max(loudest, std::fabs(s));
  return loudest;
}

std::vector<float> Limited(std::vector<float> samples, int block) {
  Limiter limiter(kRate);
  const int frames = static_cast<int>(samples.size() / 2);
  for (int at = 0; at < frames; at += block) {
    limiter.Process(samples.data() + 2 * at, std::min(block, frames - at));
  }
  return samples;
}

struct LoudCase {
  const char* name;
  std::vector<float> input;
};

std::vector<LoudCase> LoudCases() {
  std::vector<LoudCase> cases;
  // Music at a steady level with a burst three times full scale (many effects at once).
  cases.push_back(
      {"burst", Sine(1.0, 440, [](double t) { return t > 0.3 && t < 0.31 ? 3.0 : 0.5; })});
  // Low notes held above full scale: long, slow peaks.
  cases.push_back({"loud bass", Sine(1.0, 55, [](double t) { return t < 0.5 ? 1.6 : 0.2; })});
  // Rising far beyond full scale.
  cases.push_back({"swell", Sine(1.0, 1000, [](double t) { return 8.0 * t; })});
  // One sample of a click on a quiet tone.
  std::vector<float> click = Sine(0.5, 220, [](double) { return 0.3; });
  click[2 * 10000] = 5.0f;
  click[2 * 10000 + 1] = -4.0f;
  cases.push_back({"click", click});
  return cases;
}

TEST(Limiter, PeaksStayUnderTheCeilingWithoutFlatTopsOrSteps) {
  for (const LoudCase& c : LoudCases()) {
    SCOPED_TRACE(c.name);
    const std::vector<float> out = Limited(c.input, OutputBuffer::kPeriodFrames);
    const int frames = static_cast<int>(out.size() / 2);
    float loudest = 0;
    for (float s : out) loudest = std::max(loudest, std::fabs(s));
    EXPECT_LE(loudest, Limiter::kCeiling);
    EXPECT_GT(loudest, 0.9f * Limiter::kCeiling) << "the peaks reach the ceiling, not far below";

    // No run of equal samples at the top (a hard limiter flattens every peak above the ceiling).
    int longest = 1;
    for (int channel = 0; channel < 2; ++channel) {
      int run = 1;
      for (int i = 1; i < frames; ++i) {
        const float a = out[2 * (i - 1) + channel];
        const float b = out[2 * i + channel];
        run = (std::fabs(b) > 0.98f * Limiter::kCeiling && std::fabs(a - b) < 1e-5f) ? run + 1 : 1;
        longest = std::max(longest, run);
      }
    }
    EXPECT_LT(longest, 3) << "equal samples in a row at the ceiling";

    // The gain (output over the input it delays) changes gradually: over the look-ahead at the
    // fastest, never from one sample to the next.
    const int delay = Limiter::kLookAhead;
    double largestStep = 0;
    double previous = 1.0;
    for (int i = delay; i < frames; ++i) {
      const float in = c.input[2 * (i - delay)];
      if (std::fabs(in) < 0.05f) continue;  // too close to a zero crossing to tell
      const double gain = out[2 * i] / in;
      largestStep = std::max(largestStep, std::fabs(gain - previous));
      previous = gain;
    }
    EXPECT_LT(largestStep, 0.05) << "the gain jumps";
  }
}

TEST(Limiter, SoundUnderTheCeilingPassesUnchangedAfterTheDelay) {
  // Quiet, then a loud second, then quiet again for long enough to recover fully.
  const std::vector<float> input =
      Sine(3.0, 330, [](double t) { return t > 1.0 && t < 1.2 ? 2.5 : 0.9; });
  const std::vector<float> out = Limited(input, OutputBuffer::kPeriodFrames);
  const int delay = Limiter::kLookAhead;
  for (int i = 0; i < delay; ++i) ASSERT_EQ(out[2 * i], 0.0f) << "the delay starts out silent";
  for (int i = delay; i < kRate; ++i) {
    ASSERT_EQ(out[2 * i], input[2 * (i - delay)]) << "frame " << i;
    ASSERT_EQ(out[2 * i + 1], input[2 * (i - delay) + 1]) << "frame " << i;
  }
  for (int i = 2 * kRate; i < 3 * kRate; ++i) {
    ASSERT_EQ(out[2 * i], input[2 * (i - delay)]) << "not recovered at frame " << i;
  }
}

TEST(Limiter, TheSizeOfTheBlocksMakesNoDifference) {
  const std::vector<float> input = LoudCases()[0].input;
  const std::vector<float> whole = Limited(input, static_cast<int>(input.size() / 2));
  for (int block : {1, 37, OutputBuffer::kPeriodFrames}) {
    EXPECT_TRUE(Limited(input, block) == whole) << "blocks of " << block;
  }
}

TEST(Synthesiser, TheGamesMusicAloneStaysUnderTheLimitersCeiling) {
  // Both pieces from start to end at volume 100, as the mixer asks for them: the limiter is for
  // effects piled on the music, and leaves the music alone.
  for (const char* name : {"Music1.mid", "Music2.mid"}) {
    SCOPED_TRACE(name);
    std::vector<unsigned char> bytes;
    ASSERT_EQ(host::ReadFileAt((std::string(BELLFIRE_BIN_DIR) + "/" + name).c_str(), bytes),
              host::ReadResult::Read);
    std::int64_t nanos = 0;
    std::string why;
    ASSERT_TRUE(host::MidiDurationNanos(bytes.data(), bytes.size(), nanos, why)) << why;
    host::sdl::MidiSynth synth;
    ASSERT_TRUE(synth.Start(kRate)) << "the synthesiser and its sound font are there";
    synth.Play(bytes);
    std::vector<float> period(2 * OutputBuffer::kPeriodFrames);
    const std::int64_t periods = nanos / 1'000'000 * kRate / 1000 / OutputBuffer::kPeriodFrames;
    float loudest = 0;
    for (std::int64_t i = 0; i < periods; ++i) {
      synth.Render(period.data(), OutputBuffer::kPeriodFrames);
      loudest = std::max(loudest, Loudest(period));
    }
    EXPECT_LT(loudest, Limiter::kCeiling);
    EXPECT_GT(loudest, 0.5f) << "and the music is not made quiet";
  }
}

// The real back end on SDL's disk driver, which writes the mix to a file at the pace of a sound
// card. Each Audio made gets a fresh file.
class DiskOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/bellfire-audio-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    setenv("SDL_AUDIODRIVER", "disk", 1);
  }
  void TearDown() override {
    audio_.reset();
    for (const std::string& file : files_) std::remove(file.c_str());
    rmdir(folder_.c_str());
  }

  Audio& Open(int musicVolume, int effectsVolume) {
    audio_.reset();
    output_ = folder_ + "/out" + std::to_string(files_.size()) + ".raw";
    files_.push_back(output_);
    setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
    audio_ = std::make_unique<Audio>();
    audio_->SetVolumes(musicVolume, effectsVolume);
    return *audio_;
  }

  long Written() const {
    struct stat st {};
    return stat(output_.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0;
  }

  // Waits until the driver has written `seconds` more of sound, then closes the output and
  // returns all it wrote (interleaved stereo floats).
  std::vector<float> Finish(double seconds) {
    const long wanted = Written() + static_cast<long>(seconds * kRate) * 8;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Written() < wanted && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    audio_.reset();
    std::vector<float> out;
    std::FILE* f = std::fopen(output_.c_str(), "rb");
    if (f == nullptr) return out;
    float block[4096];
    std::size_t n = 0;
    while ((n = std::fread(block, sizeof(float), 4096, f)) > 0) {
      out.insert(out.end(), block, block + n);
    }
    std::fclose(f);
    return out;
  }

  static float Loudest(const std::vector<float>& samples) {
    float loudest = 0;
    for (float s : samples) loudest = std::max(loudest, std::fabs(s));
    return loudest;
  }

  // A WAV file's image: 16-bit mono at 22.05 kHz, a 0.2 s tone at a quarter of full scale.
  static std::vector<unsigned char> ToneImage() {
    const int rate = 22050;
    const int frames = rate / 5;
    std::vector<unsigned char> image(44 + 2 * static_cast<std::size_t>(frames));
    auto put32 = [&](std::size_t at, std::uint32_t v) {
      for (int i = 0; i < 4; ++i) image[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    auto put16 = [&](std::size_t at, std::uint16_t v) {
      image[at] = static_cast<unsigned char>(v);
      image[at + 1] = static_cast<unsigned char>(v >> 8);
    };
    std::memcpy(&image[0], "RIFF", 4);
    put32(4, static_cast<std::uint32_t>(image.size() - 8));
    std::memcpy(&image[8], "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, rate);
    put32(28, rate * 2);
    put16(32, 2);
    put16(34, 16);
    std::memcpy(&image[36], "data", 4);
    put32(40, static_cast<std::uint32_t>(2 * frames));
    for (int i = 0; i < frames; ++i) {
      const double v = 8192 * std::sin(2 * kPi * 600 * i / rate);
      put16(44 + 2 * static_cast<std::size_t>(i),
            static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v))));
    }
    return image;
  }

  std::string folder_;
  std::string output_;
  std::vector<std::string> files_;
  std::unique_ptr<Audio> audio_;
};

TEST_F(DiskOutput, TheMixerRendersAPeriodAtATimeAndAsksTheServerForMore) {
  unsetenv("PULSE_LATENCY_MSEC");
  Open(100, 100);
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  ASSERT_NE(Mix_QuerySpec(&frequency, &format, &channels), 0);
  EXPECT_EQ(frequency, OutputBuffer::kFrequency);
  EXPECT_EQ(format, AUDIO_F32SYS);
  EXPECT_EQ(channels, 2);
  const char* latency = std::getenv("PULSE_LATENCY_MSEC");
  EXPECT_STREQ(latency != nullptr ? latency : "", std::to_string(OutputBuffer::kLatencyMs).c_str());
  EXPECT_GT(OutputBuffer::kLatencyMs * kRate / 1000, 2 * OutputBuffer::kPeriodFrames)
      << "more than a period of margin is queued when the mixer renders the next one";

  // What the mixer hands its post-processing at a time: one period.
  static int bytes = 0;
  Mix_RegisterEffect(
      MIX_CHANNEL_POST, [](int, void*, int len, void*) { bytes = len; }, nullptr, nullptr);
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (bytes == 0 && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  Mix_UnregisterAllEffects(MIX_CHANNEL_POST);
  EXPECT_EQ(bytes, OutputBuffer::kPeriodFrames * 2 * static_cast<int>(sizeof(float)));

  // A player's own setting for the server stays.
  setenv("PULSE_LATENCY_MSEC", "60", 1);
  Open(100, 100);
  EXPECT_STREQ(std::getenv("PULSE_LATENCY_MSEC"), "60");
  unsetenv("PULSE_LATENCY_MSEC");
}

TEST_F(DiskOutput, EffectsVolumeScalesTheEffects) {
  const std::vector<unsigned char> image = ToneImage();
  host::WavSound tone;
  tone.channels = 1;
  tone.sampleRate = 22050;
  tone.bitsPerSample = 16;
  tone.samples = image.data() + 44;
  tone.sampleBytes = image.size() - 44;

  struct Case {
    int volume;
    double share;  // of the loudness at 100
  };
  const Case cases[] = {{100, 1.0}, {50, 0.5}, {25, 0.25}, {0, 0.0}, {150, 1.0}, {-5, 0.0}};
  float full = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("effects volume " + std::to_string(c.volume));
    Audio& audio = Open(100, c.volume);
    const long buffer = audio.CreateEffect(tone);
    ASSERT_GT(buffer, 0);
    audio.PlayEffect(buffer);
    const float loudest = Loudest(Finish(0.5));
    if (c.volume == 100) {
      full = loudest;
      EXPECT_NEAR(full, 0.25, 0.01) << "the tone as it was made";
    }
    EXPECT_NEAR(loudest, c.share * full, 0.005);
  }
}

// The mixer's periods as they are mixed, counted by an effect on the whole mix.
std::atomic<long> gPeriodsMixed{0};

void CountPeriods() {
  Mix_RegisterEffect(
      MIX_CHANNEL_POST, [](int, void*, int, void*) { ++gPeriodsMixed; }, nullptr, nullptr);
}

// Waits until the mixer has mixed `periods` more periods.
void AwaitPeriods(long periods) {
  const long until = gPeriodsMixed.load() + periods;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (gPeriodsMixed.load() < until && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

TEST_F(DiskOutput, AnEffectPlayedAgainWhileItSoundsLeavesNoSilence) {
  // As the game plays an effect again: the old buffer freed, a new one made from the same sound
  // (which may take a while: a file is read) and played. Made slow on purpose here: the mixer
  // mixes two periods between the free and the new play. The tone lasts 0.2 s and starts over
  // every few periods, so from its first sample to its last nothing is silent.
  const std::vector<unsigned char> image = ToneImage();
  host::WavSound tone;
  tone.channels = 1;
  tone.sampleRate = 22050;
  tone.bitsPerSample = 16;
  tone.samples = image.data() + 44;
  tone.sampleBytes = image.size() - 44;
  Audio& audio = Open(100, 100);
  CountPeriods();
  // Beside it, another effect freed as it sounds and not made again: it stops at the next play.
  long other = audio.CreateEffect(tone);
  long buffer = audio.CreateEffect(tone);
  ASSERT_GT(buffer, 0);
  audio.PlayEffect(other);
  audio.PlayEffect(buffer);
  for (int i = 0; i < 30; ++i) {
    AwaitPeriods(1);
    audio.FreeEffect(buffer);
    if (i == 10) audio.FreeEffect(other);
    AwaitPeriods(2);
    buffer = audio.CreateEffect(tone);
    ASSERT_GT(buffer, 0);
    audio.PlayEffect(buffer);
    if (i == 10) {
      EXPECT_EQ(Mix_Playing(-1), 1) << "the freed effect stopped";
    }
  }
  const std::vector<float> out = Finish(0.5);
  Mix_UnregisterAllEffects(MIX_CHANNEL_POST);
  const int frames = static_cast<int>(out.size() / 2);
  auto silent = [&](int frame) { return out[2 * frame] == 0.0f && out[2 * frame + 1] == 0.0f; };
  int first = 0;
  while (first < frames && silent(first)) ++first;
  int last = frames - 1;
  while (last > first && silent(last)) --last;
  ASSERT_GT(last - first, kRate / 2) << "the tone was heard for the whole time";
  // Runs of exact zeros (a sine crosses zero between samples; a stopped channel gives a period
  // of them).
  int runs = 0, run = 0, longest = 0;
  for (int i = first; i <= last; ++i) {
    run = silent(i) ? run + 1 : 0;
    if (run == 8) ++runs;
    longest = std::max(longest, run);
  }
  EXPECT_EQ(runs, 0) << "the longest silence lasted " << longest << " frames";
}

// The state of the one device the mixer opened.
SDL_AudioStatus DeviceState() {
  for (SDL_AudioDeviceID id = 2; id < 32; ++id) {
    const SDL_AudioStatus state = SDL_GetAudioDeviceStatus(id);
    if (state != SDL_AUDIO_STOPPED) return state;
  }
  return SDL_AUDIO_STOPPED;
}

// Waits until the device is in `state`, or a minute has gone.
bool AwaitDeviceState(SDL_AudioStatus state) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (DeviceState() != state && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return DeviceState() == state;
}

TEST_F(DiskOutput, TheDeviceRestsWhileNothingSoundsAndEverySoundWakesIt) {
  const std::vector<unsigned char> image = ToneImage();
  host::WavSound tone;
  tone.channels = 1;
  tone.sampleRate = 22050;
  tone.bitsPerSample = 16;
  tone.samples = image.data() + 44;
  tone.sampleBytes = image.size() - 44;
  const std::string wav = folder_ + "/piece.wav";
  files_.push_back(wav);
  std::FILE* f = std::fopen(wav.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite(image.data(), 1, image.size(), f), image.size());
  std::fclose(f);

  Audio& audio = Open(100, 100);
  CountPeriods();
  ASSERT_TRUE(AwaitDeviceState(SDL_AUDIO_PAUSED)) << "at rest after a silent start";
  // At rest, SDL's thread still writes a period of silence every 12 ms, until the event pump
  // holds it; then it writes nothing more (a period may be under way, and one buffered).
  constexpr long kPeriodBytes = 512 * 8;
  const auto awaitWritten = [&](long bytes) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Written() < bytes && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return Written() >= bytes;
  };
  ASSERT_TRUE(awaitWritten(Written() + 3 * kPeriodBytes)) << "a resting device sends silence";
  const auto holdAndCheckQuiet = [&] {
    audio.HoldRestingDevice();
    const long held = Written();
    // Time for about 17 periods of a device that were not held.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_LE(Written() - held, 2 * kPeriodBytes) << "a held device writes nothing";
  };
  holdAndCheckQuiet();
  // Each way a sound starts wakes it, and it rests again once the sound is over.
  const std::string midi = std::string(BELLFIRE_BIN_DIR) + "/Music1.mid";
  struct Way {
    const char* name;
    std::function<void()> start;
    std::function<void()> stop;
  };
  long buffer = 0;
  const Way ways[] = {
      {"an effect", [&] { buffer = audio.CreateEffect(tone); audio.PlayEffect(buffer); },
       [&] { audio.FreeEffect(buffer); audio.PlayEffect(0); }},
      {"WAV music", [&] { audio.Open(wav); audio.PlayFromStart(); }, [&] { audio.Close(); }},
      {"MIDI music", [&] { audio.Open(midi); audio.PlayFromStart(); }, [&] { audio.Close(); }},
      {"the end of a pause",
       [&] {
         // An effect held half-way through, beside the piece.
         buffer = audio.CreateEffect(tone);
         audio.PlayEffect(buffer);
         audio.Open(midi);
         audio.PlayFromStart();
         audio.Pause();
       },
       [&] { audio.Close(); audio.FreeEffect(buffer); audio.PlayEffect(0); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    way.start();
    if (std::string(way.name) == "the end of a pause") {
      ASSERT_TRUE(AwaitDeviceState(SDL_AUDIO_PAUSED)) << "a paused game's sound rests too";
      audio.Resume();
    }
    EXPECT_EQ(DeviceState(), SDL_AUDIO_PLAYING);
    const long before = gPeriodsMixed.load();
    AwaitPeriods(3);
    EXPECT_GE(gPeriodsMixed.load(), before + 3) << "the mixer mixes again";
    way.stop();
    ASSERT_TRUE(AwaitDeviceState(SDL_AUDIO_PAUSED)) << "at rest again";
    holdAndCheckQuiet();  // and the next way wakes it from there
  }
  Mix_UnregisterAllEffects(MIX_CHANNEL_POST);
}

TEST_F(DiskOutput, MusicVolumeScalesWavMusicAndTheSynthesiser) {
  // A WAV piece behind the MCI service (as the title's speed measurement plays one).
  const std::vector<unsigned char> image = ToneImage();
  const std::string wav = folder_ + "/piece.wav";
  files_.push_back(wav);
  std::FILE* f = std::fopen(wav.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite(image.data(), 1, image.size(), f), image.size());
  std::fclose(f);
  float full = 0;
  for (int volume : {100, 50, 0}) {
    SCOPED_TRACE("music volume " + std::to_string(volume) + ", WAV");
    Audio& audio = Open(volume, 100);
    audio.Open(wav);
    audio.PlayFromStart();
    ASSERT_TRUE(audio.MusicPlaying());
    const float loudest = Loudest(Finish(0.5));
    if (volume == 100) full = loudest;
    EXPECT_NEAR(loudest, full * volume / 100, 0.005);
  }
  EXPECT_NEAR(full, 0.25, 0.01);

  // The stage music, through the synthesiser: the same samples at a share of the level. Quiet
  // enough for the limiter to leave both alone.
  const std::string midi = std::string(BELLFIRE_BIN_DIR) + "/Music1.mid";
  std::vector<float> heard[2];
  const int volumes[2] = {40, 20};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE("music volume " + std::to_string(volumes[i]) + ", MIDI");
    Audio& audio = Open(volumes[i], 100);
    audio.Open(midi);
    audio.PlayFromStart();
    ASSERT_TRUE(audio.MusicPlaying()) << "the synthesiser and its sound font are there";
    const std::vector<float> out = Finish(3.0);
    const auto onset = std::find_if(out.begin(), out.end(), [](float s) { return s != 0.0f; });
    ASSERT_NE(onset, out.end()) << "the music is heard";
    heard[i].assign(onset, onset + std::min<long>(out.end() - onset, 2 * kRate * 2));
  }
  ASSERT_EQ(heard[1].size(), static_cast<std::size_t>(2 * kRate * 2)) << "two seconds of music";
  ASSERT_EQ(heard[0].size(), heard[1].size());
  EXPECT_LT(Loudest(heard[0]), 0.9f * Limiter::kCeiling);
  EXPECT_GT(Loudest(heard[0]), 0.05f);
  float largest = 0;
  for (std::size_t i = 0; i < heard[0].size(); ++i) {
    largest = std::max(largest, std::fabs(heard[0][i] - 2 * heard[1][i]));
  }
  EXPECT_LT(largest, 1e-4f) << "volume 40 is twice volume 20, sample for sample";
}

TEST_F(DiskOutput, APieceTooDenseToPlayInTimeIsNotPlayed) {
  // 20,000 note events at one tick, the end of the track a quarter note later: the synthesiser
  // would spend seconds on that one moment, holding the mixer (and the game) up.
  std::vector<unsigned char> track;
  for (int i = 0; i < 20000; ++i) {
    const unsigned char event[] = {0x00, static_cast<unsigned char>(i % 2 ? 0x80 : 0x90),
                                   static_cast<unsigned char>(36 + i % 48), 100};
    track.insert(track.end(), std::begin(event), std::end(event));
  }
  for (unsigned char b : {0x83, 0x60, 0xFF, 0x2F, 0x00}) track.push_back(b);
  const std::size_t n = track.size();
  std::vector<unsigned char> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0,
                                     'M', 'T', 'r', 'k', static_cast<unsigned char>(n >> 24),
                                     static_cast<unsigned char>(n >> 16),
                                     static_cast<unsigned char>(n >> 8),
                                     static_cast<unsigned char>(n)};
  file.insert(file.end(), track.begin(), track.end());
  const std::string dense = folder_ + "/dense.mid";
  files_.push_back(dense);
  std::FILE* f = std::fopen(dense.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite(file.data(), 1, file.size(), f), file.size());
  std::fclose(f);

  Audio& audio = Open(100, 100);
  audio.Open(dense);
  audio.PlayFromStart();
  EXPECT_FALSE(audio.MusicPlaying());
  // The game's own piece still plays after it.
  audio.Open(std::string(BELLFIRE_BIN_DIR) + "/Music1.mid");
  audio.PlayFromStart();
  EXPECT_TRUE(audio.MusicPlaying());
  audio.Stop();
}

TEST_F(DiskOutput, LoadingTheSoundFontStartsNoCrowdOfThreads) {
  const int before = ThreadsStarted();
  Audio& audio = Open(100, 100);
  // Opening a MIDI piece waits for the synthesiser's start-up, which loads the sound font.
  audio.Open(std::string(BELLFIRE_BIN_DIR) + "/Music1.mid");
  audio.PlayFromStart();
  ASSERT_TRUE(audio.MusicPlaying());
  // The driver's thread and the loader: no thread per core to read the font's samples.
  EXPECT_LE(ThreadsStarted() - before, 2);
}

}  // namespace
