#include "host/sdl/effect_pool.h"

#include <SDL.h>

#include <climits>
#include <cstring>
#include <new>
#include <utility>

namespace host::sdl {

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

void EffectPool::SetFormat(int frequency, Uint16 format, int channels) {
  frequency_ = frequency;
  format_ = format;
  channels_ = channels;
}

long EffectPool::Create(const WavSound& sound) {
  if (sound.samples == nullptr) return 0;
  const std::size_t frameBytes =
      static_cast<std::size_t>(sound.channels) * static_cast<std::size_t>(sound.bitsPerSample / 8);
  if (frameBytes == 0) return 0;
  const std::size_t bytes = sound.sampleBytes - sound.sampleBytes % frameBytes;
  if (bytes == 0) return 0;

  bool same = false;
  Effect* effect = FreeSlotFor(sound, bytes, same);
  if (effect == nullptr) return 0;
  if (!same) {
    // Its samples change: the mixer must be done with them first.
    if (effect->stopPending) Stop(*effect);
    if (!Convert(*effect, sound, bytes)) return 0;
  }
  effect->inUse = true;
  effect->lastUse = ++uses_;
  return static_cast<long>(effect - effects_.data()) + 1;
}

EffectPool::Effect* EffectPool::FreeSlotFor(const WavSound& sound, std::size_t bytes, bool& same) {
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

bool EffectPool::Convert(Effect& effect, const WavSound& sound, std::size_t bytes) {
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

EffectPool::Effect* EffectPool::Find(long buffer) {
  if (buffer < 1 || buffer > kMaxEffects) return nullptr;
  Effect& effect = effects_[buffer - 1];
  return effect.inUse ? &effect : nullptr;
}

bool EffectPool::Sounding(const Effect& effect) {
  return effect.channel >= 0 && Mix_Playing(effect.channel) != 0 &&
         Mix_GetChunk(effect.channel) == &effect.chunk;
}

void EffectPool::Stop(Effect& effect) {
  if (Sounding(effect)) Mix_HaltChannel(effect.channel);
  effect.stopPending = false;
  effect.channel = -1;
  if (lastFreedSounding_ == &effect) lastFreedSounding_ = nullptr;
}

void EffectPool::Free(long buffer) {
  Effect* effect = Find(buffer);
  if (effect == nullptr) return;
  effect->inUse = false;
  if (Sounding(*effect)) {
    effect->stopPending = true;
    lastFreedSounding_ = effect;
  } else {
    effect->channel = -1;
  }
}

bool EffectPool::Play(long buffer) {
  Effect* effect = Find(buffer);
  // The channel it takes: its own where it still sounds (made again from the same sound in the
  // slot it was freed from), else that of the buffer freed last that still sounds.
  int channel = -1;
  if (effect != nullptr && Sounding(*effect)) {
    channel = effect->channel;
  } else if (effect != nullptr && lastFreedSounding_ != nullptr && Sounding(*lastFreedSounding_)) {
    channel = lastFreedSounding_->channel;
  }
  // The other buffers freed while they sounded stop now.
  for (Effect& freed : effects_) {
    if (!freed.stopPending) continue;
    if (freed.channel == channel) {
      freed.stopPending = false;  // the new sound takes the channel over, in the same step
      if (&freed != effect) freed.channel = -1;
    } else {
      Stop(freed);
    }
  }
  lastFreedSounding_ = nullptr;
  if (effect == nullptr) return false;
  // Stops what sounds on the channel and starts the buffer there, under one lock of the mixer.
  effect->channel = Mix_PlayChannel(channel, &effect->chunk, 0);
  return true;
}

void EffectPool::FreeAll() {
  for (int i = 0; i < kMaxEffects; ++i) Free(i + 1);
  for (Effect& effect : effects_) {
    if (effect.stopPending) Stop(effect);
  }
}

}  // namespace host::sdl
