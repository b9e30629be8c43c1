/*
 * Gives the shared record its values at the start of a game and after a lost ship, and hands its
 * fields to a visitor by name. The functions work on the caller's record and keep nothing
 * themselves.
 */
#include "platform/game_state.h"

namespace bellfire {

// Bell and missile positions, WaitSetting and the sound fields are not touched, so they carry over
// from the last game.
void ResetForNewGame(GameState& game) {
  for (int& state : game.BellState) state = 0;
  for (int& active : game.MissileActive) active = 0;
  game.PlayerX = 300;
  game.PlayerY = 540;
  game.Score = 0;
  game.Lives = 5;
  game.Energy = 100;
}

// Lives has no lower limit here: 1 becomes 0 and 0 becomes -1, so ending the game is up to the
// caller.
void Respawn(GameState& game) {
  game.Lives = game.Lives - 1;
  game.PlayerX = 300;
  game.PlayerY = 400;
  game.Energy = 100;
}

}  // namespace bellfire

#include "platform/state_visitor.h"

namespace bellfire {

// The visitor gets references, so it can write fields as well as read them. The counts must match
// the array sizes in GameState, and a new field needs its own line here to be visited.
void VisitGameState(GameState& game, StateVisitor& v) {
  v.Int("Score", game.Score);
  v.Int("Lives", game.Lives);
  v.Int("Energy", game.Energy);
  v.IntArray("BellState", game.BellState, 3);
  v.RealArray("BellX", game.BellX, 3);
  v.RealArray("BellY", game.BellY, 3);
  v.IntArray("BellDX", game.BellDX, 3);
  v.RealArray("BellDY", game.BellDY, 3);
  v.IntArray("BellCounter", game.BellCounter, 3);
  v.Int("PlayerX", game.PlayerX);
  v.Int("PlayerY", game.PlayerY);
  v.IntArray("MissileActive", game.MissileActive, 4);
  v.IntArray("MissileX", game.MissileX, 4);
  v.IntArray("MissileY", game.MissileY, 4);
  v.Int("WaitSetting", game.WaitSetting);
  v.Int("WaitBarTimer", game.WaitBarTimer);
  v.Text("CrashSound1File", game.CrashSound1File);
  v.Text("CrashSound2File", game.CrashSound2File);
  v.Text("MissileSoundFile", game.MissileSoundFile);
  v.Text("CrashSound3File", game.CrashSound3File);
  v.Text("GetSoundFile", game.GetSoundFile);
  v.Long("CrashBuffer1", game.CrashBuffer1);
  v.Long("CrashBuffer2", game.CrashBuffer2);
  v.Long("MissileBuffer", game.MissileBuffer);
  v.Long("CrashBuffer3", game.CrashBuffer3);
  v.Long("GetBuffer", game.GetBuffer);
  v.Text("SoundSwitch", game.SoundSwitch);
  v.Text("CalibrationDone", game.CalibrationDone);
  v.Long("SoundDevice", game.SoundDevice);
}

}  // namespace bellfire
