// The stage screen: everything the stage screens Form2 ... Form8 share.
//
// A stage screen loads its sprite bank, places its window and status line, starts the stage and
// then runs frames until it hands over. Each frame is the same 18 phases in the same order; objects
// erase their old place, move, test their contacts and draw themselves within their own phase, so
// later phases draw over earlier ones.
//
// What differs from stage to stage is data (pictures, score table, boss variant) and the small kind
// handlers and spawners of its enemy kinds (six at most), given in a StageData table. Everything here works on
// the screen's own tables and on GameState; the routines keep nothing of their own.
#pragma once

#include <memory>
#include <string>

#include "engine/clean_drawing.h"
#include "engine/screen.h"
#include "engine/stage_tables.h"
#include "host/host.h"
#include "platform/game_state.h"
#include "platform/input.h"
#include "platform/music.h"

namespace bellfire::engine {

class StageScreen;

// A kind handler or spawner of a stage, given the member (g, m).
using KindRoutine = void (*)(StageScreen& s, int g, int m);

enum class BossAttack { Spray, Fan };

struct StageData;
// Makes a stage's screen from its data: the common StageScreen, or a stage's own screen class.
using ScreenMaker = std::unique_ptr<Screen> (*)(const StageData& data, ScreenSet& screens);

template <class StageScreenClass>
std::unique_ptr<Screen> MakeStageScreenOf(const StageData& data, ScreenSet& screens) {
  return std::make_unique<StageScreenClass>(data, screens);
}

// What a stage screen brings of its own.
struct StageData {
  ScreenId screen;            // this screen
  ScreenId previous;          // the screen its set-up closes
  ScreenId next;              // where the end of the stage leads
  const char* folder;         // "stage1" ...: the enemy pictures 敵k-f.JPG lie in it
  const char* landmarkFile;   // Picture6
  const char* bossFile;       // Picture16
  int scoreByKind[kKindSlots];
  KindRoutine kindHandler[kKindSlots];  // null: the kind does not exist on this screen
  KindRoutine spawner[kKindSlots];
  // A wave's kind is drawn from kinds 0 .. kindsDrawn - 1 (RandomBelow(kindsDrawn)): a kind with a
  // handler at or above it never launches.
  int kindsDrawn;
  bool hasBoss;
  BossAttack bossAttack;
  bool bossLasers;  // a laser every 10 frames (BossLaserTimer)
  ScreenMaker make;  // MakeStageScreenOf<StageScreen>, or of the stage's own class
};

// Index-checked access to a picture array: a frame number out of range draws nothing.
template <int N>
const host::Picture* Frame(const host::Picture (&pictures)[N], int index) {
  if (index < 0 || index >= N) return nullptr;
  return &pictures[index];
}

class StageScreen : public Screen {
 public:
  StageScreen(const StageData& data, ScreenSet& screens);

  ScreenId Form_Load() override;
  void VisitState(StateVisitor& visitor) override;

  void picture1_keydown(int keycode, int shift) override;
  void picture1_keyup(int keycode, int shift) override;
  void Command1_Click() override;

  // ---- controls ----
  host::PictureBox Picture1;   // the playfield
  host::CommandButton Command1;
  host::Label Label1;          // score
  host::Label Label2;          // lives
  host::PictureBox Picture18;  // energy bar

  // ---- sprite bank ----
  host::Picture Picture2;      // ship
  host::Picture Picture3;      // missile
  host::Picture Picture4[6];   // small explosion
  host::Picture Picture7[6];   // large explosion
  host::Picture Picture5;      // enemy bullet
  host::Picture Picture8[2];   // lasers: 0 vertical, 1 horizontal
  host::Picture Picture6;      // landmark
  host::Picture Picture9;      // bell
  host::Picture PictureKind[kKindSlots][4];  // Picture10 ... Picture15
  host::Picture Picture16;     // boss
  host::Picture Picture17;     // game over

  // ---- stage values ----
  const StageData& Data;
  GameState& Game;
  InputState Input;
  int GroupMax = 0;
  int MemberMax = 0;
  int ScoreByKind[kKindSlots] = {};
  std::string StageMusicFile;
  std::string BossMusicFile;
  int BossMusicStarted = 0;
  MusicReplyText MusicReply;
  int StageClock = 0;
  int ParallaxShift = 0;
  int PlayerHit = 0;
  int Invulnerability = 0;
  int DeathStep = 0;
  int DeathStepFrames = 0;
  int GameOver = 0;
  int GameOverCountdown = 0;
  int BellRequest = 0;
  double BellSpawnX = 0;
  double BellSpawnY = 0;
  int BellPlaced = 0;
  int MissileTaken = 0;
  int MissileLaunched = 0;  // a missile was launched in this frame's missile phase
  int LastLaserType = 0;
  int LandmarkTries = 0;
  int LandmarkBand = 0;

  EnemySlot Enemy[kGroups][kMembers];
  EnemyGroup Group[kGroups];
  EnemyBullet Bullet[kBullets];
  EnemyLaser Laser[kLasers];
  Landmark Landmarks[kLandmarks];

  // ---- drawing ----
  void DrawSprite(const host::Picture& picture, double x, double y, int half);
  // A picture with its top-left corner at (left, top).
  void DrawAt(const host::Picture& picture, double left, double top);
  void EraseBox(double x, double y, int reach);
  // A filled box in a palette colour (both corners included).
  void FillPlayfield(int x1, int y1, int x2, int y2, int colour);
  // A picture drawn at (left, top) earlier in this frame is taken off again on purpose (a missile
  // or bullet that hit, the game-over picture on a continue). The original look does it with the
  // black box that goes with it; the clean look drops the picture from the frame.
  void TakeBack(const host::Picture& picture, double left, double top);
  // End of the frame's work, before the event pump: the clean look paints the frame's pictures.
  void ShowFrame();

  // ---- flow ----
  void DrawEnergyBar();
  void ChangeEnergy(int amount);
  void LeaveStage(ScreenId destination);
  void FramePause();
  void FreeSlotDelay();
  void ShowScore();
  void ShowLives();
  // Set-up steps 1 to 9 (false when a picture cannot be loaded; the message has been shown), the
  // start of the stage up to its entry sequence, and one frame of the 18 phases (false once the
  // stage has been left or the program is to end). Form_Load runs them in turn.
  bool SetUpScreen();
  void StartStage();
  bool RunFrame();
  bool Leaving() const { return leaving_; }
  ScreenId LeavingTo() const { return leavingTo_; }

  // ---- ship and missiles ----
  void UpdateShip();
  // mayLaunch false: missiles in flight move on, no new one is launched (the final ending).
  void UpdateMissiles(bool mayLaunch = true);
  void RemoveMissile(int k);

  // ---- enemies ----
  virtual void UpdateEnemies();
  virtual void GroupTickStep(int g);
  void MemberStep(int g, int m);
  void MemberExplosionStep(int g, int m);
  virtual void ReleaseMember(int g, int m);
  // The common spawner condition of kind k, and the start of a launch.
  bool MayLaunch(int g, int m, int k) const;
  void LaunchMember(int g, int m);
  // A member that has left the playfield: Free, then ReleaseMember.
  void LeavePlayfield(int g, int m);
  // The common animation: the next of the four pictures every `every` frames (5 for most kinds).
  void StepAnimation(int g, int m, int every = 5);
  // The laser type towards the ship's quarter: one draw picks vertical or horizontal, where the
  // ship is picks the direction; level with the ship on an axis, no draw and the last type again.
  int LaserTowardsShip(const EnemySlot& e) const;
  void EraseMember(int g, int m, int reach = 31);
  void DrawMember(int g, int m);
  void AimVelocity(double x, double y, double base, double& dx, double& dy) const;
  bool AnyMemberAlive(int g) const;
  void CheckMemberHits(int g, int m);
  // The end of most kinds' step: drawn while still alive, then the hit tests.
  void DrawAndCheckMember(int g, int m);

  // ---- bullets and lasers ----
  void UpdateBullets();
  void FireAtPlayer(int b);
  void UpdateLasers();
  void LaunchLaser(int g, int m, int type);
  // The same from any point (the final boss's core and guns).
  void LaunchLaserAt(double x, double y, int type);
  void FireBossBullet(double x, double y, double dx, double dy);

  // ---- bells ----
  void UpdateBells();

  // ---- landmarks ----
  void PlaceLandmarks();
  void PlaceLandmark(int i);
  void UpdateLandmarks();
  void ExplodeIntactLandmarks();

  // ---- boss ----
  void BossSpawner(int g, int m);
  void BossHandler(int g, int m);
  void BossFight(int g, int m);
  void BossWreck(int g, int m);
  void ExplosionCentre(int g, int m);
  void SprayAttack(int g, int m);
  void FanAttack(int g, int m);

 protected:
  // Set-up step 2: the sprite bank in its order. False (with the message shown) on a bad file.
  // The common slots come first, the stage's boss pictures take their place before the game-over
  // picture, and a stage's own pictures follow it.
  bool LoadSpriteBank();
  // The boss picture Picture16 (the final stage: the final boss's pictures and its barrier).
  virtual bool LoadBossSprites();
  virtual bool LoadOwnSprites() { return true; }
  bool LoadSprite(const std::string& file, host::Picture& slot);
  // Set-up step 6, after the table sizes: a stage's own start values (the final boss).
  virtual void SetUpStageValues() {}
  // Start of the stage, step 5.
  virtual void EntrySequence() {}
  // Phase 6 and 7 (stage 7 changes them for its ending), phase 8 and the landmarks' scrolling.
  virtual void ShipPhase() { UpdateShip(); }
  virtual void MissilePhase() { UpdateMissiles(); }
  virtual void AdvanceStageClock();
  virtual bool IntactLandmarksScroll() const;

  // Phases 1..5, 8, 15, 16 of the frame.
  void GameOverPicture();
  void ContinueGame();
  void ConsumeHit();
  void DeathSequenceStep();
  void DeathExplosion();
  void SpeedKeys();

  ScreenId leavingTo_ = ScreenId::End;
  bool leaving_ = false;

 private:
  // Clean drawing (the option): on for this screen, and the pictures of the running frame.
  const bool cleanDrawing_;
  FramePictures framePictures_;
};

}  // namespace bellfire::engine
