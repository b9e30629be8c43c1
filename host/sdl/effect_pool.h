// The sound effects' buffers, as the mixer's chunks, kept in a pool of slots.
#pragma once

#include <SDL_mixer.h>

#include <array>
#include <cstddef>
#include <memory>

#include "host/backend.h"

namespace host::sdl {

// The effect buffers are slots of a pool that keep their storage when freed: the game frees
// and makes a buffer again from the same file for every shot, hit and explosion, and a slot
// freed that held the same sound is taken again without converting it anew. Storage only grows,
// when a slot is given a larger sound than it held before. Buffers are numbered from 1; 0 is
// none.
class EffectPool {
 public:
  static constexpr int kMaxEffects = 64;

  // The mixer's format, which every sound is converted to. Set once the mixer is open, before
  // the first buffer is made.
  void SetFormat(int frequency, Uint16 format, int channels);

  // A buffer holding `sound`; 0 when it cannot be made or every slot is in use.
  long Create(const WavSound& sound);
  // Gives the buffer's slot back. Where it still plays it is stopped at the next Play (of any
  // buffer, or of none), so that the game's way of playing an effect again (free the buffer,
  // make it anew from the file, play it) stops the old sound and starts the new one on its
  // channel in one step of the mixer, with no silence between them however long making the
  // buffer takes. A slot given another sound is stopped first.
  void Free(long buffer);
  // Plays the buffer, over again on the same channel when it still sounds, or on the channel of
  // the buffer freed last that still sounded; false when there is no such buffer. Stops what the
  // buffers freed since the last Play still play.
  bool Play(long buffer);
  // Frees every buffer and stops them all at once.
  void FreeAll();

 private:
  struct Effect {
    bool inUse = false;
    Mix_Chunk chunk{};  // points into `samples`, which it does not own (allocated is 0)
    int channel = -1;   // the channel it last played on
    bool stopPending = false;  // freed while it played there: stopped at the next Play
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

  // A free slot for `sound`: one that held the same sound (the chunk is then ready), else the one
  // least recently used, taking slots that have storage before new ones. Null when all are in use.
  Effect* FreeSlotFor(const WavSound& sound, std::size_t bytes, bool& same);
  // Converts `sound` into `effect`'s storage; false when it cannot be made.
  bool Convert(Effect& effect, const WavSound& sound, std::size_t bytes);
  Effect* Find(long buffer);
  // True while `effect` still sounds on its channel.
  static bool Sounding(const Effect& effect);
  // Stops `effect` where it still sounds (its samples may be changed after this).
  void Stop(Effect& effect);

  int frequency_ = 0;
  Uint16 format_ = 0;
  int channels_ = 0;
  std::array<Effect, kMaxEffects> effects_{};
  unsigned long uses_ = 0;
  Effect* lastFreedSounding_ = nullptr;  // its channel is taken over by the next Play
};

}  // namespace host::sdl
