// Module1: the sound effects, played through the sound-effect wrapper library.
#pragma once

#include <string>

#include "platform/game_state.h"

namespace bellfire {

enum class Effect { Missile, Crash1, Crash2, Crash3, Get };

namespace Module1 {

// SoundDevice := dsInitialize(window); a warning box when there is no device.
void InitSound(GameState& game, long windowHandle);
// The modal "VbDSnd.Dll" warning box.
void ShowSoundError(const std::string& text);
// A buffer made from the whole file at `path`, or 0 (no device, no file, or a failure that is
// reported with ShowSoundError).
long LoadSoundBuffer(GameState& game, const std::string& path, long flags);
void TerminateSound(GameState& game);

}  // namespace Module1

// The one way an effect is played: free its old buffer, read the file again, play the new buffer.
void PlayEffect(GameState& game, Effect effect);

}  // namespace bellfire
