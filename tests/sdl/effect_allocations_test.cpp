// The real back end's sound effects in steady state: the game frees, makes again and plays an
// effect buffer for every shot, hit and explosion, and once each of its five effects has been
// heard, none of that allocates. Played on SDL's disk driver (into /dev/null), so that the mixer
// really runs. Allocations are counted at malloc (tests/support/allocation_counter.h).
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/common/wav.h"
#include "host/read_file.h"
#include "host/sdl/audio.h"
#include "tests/support/allocation_counter.h"

using bellfire::testing::AllocationCount;
using bellfire::testing::AllocationCounterWorks;


namespace {

std::vector<unsigned char> ReadImage(const std::string& path) {
  std::vector<unsigned char> bytes;
  if (host::ReadFileAt(path.c_str(), bytes) != host::ReadResult::Read) bytes.clear();
  return bytes;
}

class SdlEffects : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AllocationCounterWorks());

    for (std::size_t i = 0; i < kFiles.size(); ++i) {
      images_[i] = ReadImage(std::string(BELLFIRE_BIN_DIR) + "/" + kFiles[i]);
      std::string why;
      ASSERT_TRUE(host::ParseWav(images_[i].data(), images_[i].size(), sounds_[i], why))
          << kFiles[i] << ": " << why;
    }
    audio_ = std::make_unique<host::sdl::Audio>();
    const char* driver = SDL_GetCurrentAudioDriver();
    ASSERT_STREQ(driver != nullptr ? driver : "", "disk");
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_NE(Mix_QuerySpec(&frequency, &format, &channels), 0) << "the mixer is open";
    // Opening a MIDI piece waits for the synthesiser's start-up, which allocates a great deal.
    audio_->Open("/nonexistent/piece.mid");
  }
  void TearDown() override { audio_.reset(); }

  // As the game plays an effect: the old buffer freed, a new one made from the file's image.
  void PlayAll() {
    for (std::size_t i = 0; i < kFiles.size(); ++i) {
      audio_->FreeEffect(buffers_[i]);
      host::WavSound sound;
      std::string why;
      buffers_[i] = host::ParseWav(images_[i].data(), images_[i].size(), sound, why)
                        ? audio_->CreateEffect(sound)
                        : 0;
      audio_->PlayEffect(buffers_[i]);
    }
  }

  static constexpr std::array<const char*, 5> kFiles = {"Missile.wav", "Crash1.wav", "Crash2.wav",
                                                        "Crash3.wav", "Get.wav"};
  std::array<std::vector<unsigned char>, 5> images_;
  std::array<host::WavSound, 5> sounds_;
  std::array<long, 5> buffers_{};
  std::unique_ptr<host::sdl::Audio> audio_;
};

TEST_F(SdlEffects, PlayingAnEffectAgainAllocatesNothing) {
  for (int round = 0; round < 3; ++round) PlayAll();
  long made = 0;
  long playing = 0;
  for (int round = 0; round < 200; ++round) {
    const long before = AllocationCount();
    PlayAll();
    made += AllocationCount() - before;
    playing += Mix_Playing(-1);
    if (round % 20 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(made, 0) << "allocations in 200 plays of each effect";
  for (long buffer : buffers_) EXPECT_GT(buffer, 0);
  EXPECT_EQ(playing, 200 * 5) << "every effect sounds after its play";
}

TEST_F(SdlEffects, FreedWhilePlayingStopsAtTheNextPlayAndAChangedFileSoundsNew) {
  const host::WavSound& crash = sounds_[2];
  const long first = audio_->CreateEffect(crash);
  ASSERT_GT(first, 0);
  audio_->PlayEffect(first);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));  // the mixer is reading it
  ASSERT_EQ(Mix_Playing(-1), 1);
  // Freeing a playing buffer stops it at the next play, which the game makes at once: here of no
  // buffer (as when the effect's file has gone).
  audio_->FreeEffect(first);
  audio_->PlayEffect(0);
  EXPECT_EQ(Mix_Playing(-1), 0) << "freeing a playing buffer stops it";

  // The same file, silenced while the game runs: its buffer plays the new samples.
  std::vector<unsigned char> silent(crash.samples, crash.samples + crash.sampleBytes);
  std::memset(silent.data(), 0, silent.size());
  host::WavSound replaced = crash;
  replaced.samples = silent.data();
  const long second = audio_->CreateEffect(replaced);
  ASSERT_GT(second, 0);
  audio_->PlayEffect(second);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  int channel = 0;
  while (channel < Mix_AllocateChannels(-1) && Mix_Playing(channel) == 0) ++channel;
  ASSERT_LT(channel, Mix_AllocateChannels(-1));
  const Mix_Chunk* chunk = Mix_GetChunk(channel);
  bool quiet = true;
  for (Uint32 i = 0; i < chunk->alen; ++i) quiet &= chunk->abuf[i] == 0;
  EXPECT_TRUE(quiet);
  audio_->FreeEffect(second);
  audio_->PlayEffect(0);
  EXPECT_EQ(Mix_Playing(-1), 0);
}

}  // namespace
