/*
 * Loads and plays sound effects through the host, with the device and buffer handles kept in
 * GameState. InitSound has to come first: while SoundDevice is 0, LoadSoundBuffer returns 0
 * without looking at the file.
 */
#include "platform/sound.h"

#include "host/host.h"

namespace bellfire {

namespace {

// Points into the caller's GameState, so a handle written through it lands in the record.
struct EffectFields {
  std::string* file;
  long* buffer;
};

EffectFields FieldsOf(GameState& game, Effect effect) {
  switch (effect) {
    case Effect::Missile: return {&game.MissileSoundFile, &game.MissileBuffer};
    case Effect::Crash1: return {&game.CrashSound1File, &game.CrashBuffer1};
    case Effect::Crash2: return {&game.CrashSound2File, &game.CrashBuffer2};
    case Effect::Crash3: return {&game.CrashSound3File, &game.CrashBuffer3};
    case Effect::Get: break;
  }
  return {&game.GetSoundFile, &game.GetBuffer};
}

}  // namespace

namespace Module1 {

void InitSound(GameState& game, long windowHandle) {
  game.SoundDevice = host::dsInitialize(windowHandle);
  if (game.SoundDevice == 0) {
    ShowSoundError("Direct Soundインターフェースが作成できません。");
  }
}

void ShowSoundError(const std::string& text) { host::MsgBoxWarning(text, "VbDSnd.Dll"); }

long LoadSoundBuffer(GameState& game, const std::string& path, long flags) {
  if (game.SoundDevice == 0) return 0;
  // A missing file gives 0 silently; one that exists but cannot be read also brings up the box.
  if (!host::FileExists(path)) return 0;
  // The whole file as it is now (the host reads it from the disk again only when it changed).
  host::FileImage bytes;
  std::string error;
  if (!host::ReadFileImage(path, bytes, error)) {
    ShowSoundError(error);
    return 0;
  }
  return host::dsCreateDSB(game.SoundDevice, bytes.data, bytes.size, flags);
}

void TerminateSound(GameState& game) {
  if (game.SoundDevice != 0) host::dsTerminate(game.SoundDevice);
}

}  // namespace Module1

void PlayEffect(GameState& game, Effect effect) {
  EffectFields fields = FieldsOf(game, effect);
  // The old handle is freed first because the next line overwrites it. A failed load stores 0,
  // which then goes to dsPlay, and to dsFree at the next call.
  host::dsFree(*fields.buffer);
  *fields.buffer = Module1::LoadSoundBuffer(game, *fields.file, 1);
  host::dsPlay(*fields.buffer);
}

}  // namespace bellfire
