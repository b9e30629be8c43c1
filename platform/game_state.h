// The record shared by every screen for the whole run: score, lives, energy, the ship and its
// missiles, the bells, the speed setting, the music switch and the sound-effect resources.
#pragma once

#include <string>

namespace bellfire {

struct GameState {
  int Score = 0;
  int Lives = 0;
  int Energy = 0;
  int BellState[3] = {};
  double BellX[3] = {};
  double BellY[3] = {};
  int BellDX[3] = {};
  double BellDY[3] = {};
  int BellCounter[3] = {};
  int PlayerX = 0;
  int PlayerY = 0;
  int MissileActive[4] = {};
  int MissileX[4] = {};
  int MissileY[4] = {};
  int WaitSetting = 0;
  int WaitBarTimer = 0;
  std::string CrashSound1File;
  std::string CrashSound2File;
  std::string MissileSoundFile;
  std::string CrashSound3File;
  std::string GetSoundFile;
  long CrashBuffer1 = 0;
  long CrashBuffer2 = 0;
  long MissileBuffer = 0;
  long CrashBuffer3 = 0;
  long GetBuffer = 0;
  std::string SoundSwitch;
  std::string CalibrationDone;
  long SoundDevice = 0;
};

// Space on the title screen: bells and missiles freed, the ship below the playfield, a fresh score.
void ResetForNewGame(GameState& game);
// End of a death sequence: one ship fewer, the next one at the respawn point with full energy.
void Respawn(GameState& game);

}  // namespace bellfire
