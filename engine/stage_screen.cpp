#include "engine/stage_screen.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/random.h"
#include "engine/state_visitor.h"
#include "platform/sound.h"

namespace bellfire {

namespace {

struct Failure {
  bool failed = false;
  std::string message;
};

Failure& TheFailure() {
  static Failure failure;
  return failure;
}

void FailProgram(const std::string& message) {
  TheFailure().failed = true;
  TheFailure().message = message;
  host::MsgBoxWarning(message, "Bellfire");
}

// Index-checked access to a picture array: a frame number out of range draws nothing.
template <int N>
const host::Picture* Frame(const host::Picture (&pictures)[N], int index) {
  if (index < 0 || index >= N) return nullptr;
  return &pictures[index];
}

}  // namespace

bool ProgramFailed() { return TheFailure().failed; }
const std::string& ProgramFailureMessage() { return TheFailure().message; }
void ClearProgramFailure() {
  TheFailure().failed = false;
  TheFailure().message.clear();
}

namespace engine {

int CInt(double value) { return static_cast<int>(std::nearbyint(value)); }

bool OutsidePlayfield(const EnemySlot& e) {
  return e.EnemyX < -30 || e.EnemyX > 630 || e.EnemyY < -30 || e.EnemyY > 510;
}

// =============================================================================================
// Screen and controls

StageScreen::StageScreen(const StageData& data, Screens& screens)
    : Screen(data.screen, screens), Data(data), Game(screens.Game()),
      cleanDrawing_(CleanDrawing()) {
  Picture1.Image.Resize(600, 480, host::QBColor(0));
  Picture1.SizeToPicture();
  Command1.Caption = "終了";
  Command1.Left = 570;
  Command1.Top = 0;
  Command1.Width = 25;
  Command1.Height = 41;
  Label1.Width = 177;
  Label1.Height = 33;
  Label1.Font = host::FontFace::MsGothic;
  Label2.Width = 57;
  Label2.Height = 33;
  Label2.Font = host::FontFace::MsPGothic;
  Picture18.Image.Resize(217, 33, host::QBColor(0));
  Picture18.SizeToPicture();
  AddPictureBox(Picture1);
  AddButton(Command1, &Picture1);
  AddLabel(Label1);
  AddLabel(Label2);
  AddPictureBox(Picture18);
}

void StageScreen::picture1_keydown(int keycode, int /*shift*/) { StageKeyDown(Input, keycode); }
void StageScreen::picture1_keyup(int keycode, int /*shift*/) { StageKeyUp(Input, keycode); }

void StageScreen::Command1_Click() {
  StopMusic(Game);
  endProgram_ = true;
}

bool StageScreen::LoadSprite(const std::string& file, host::Picture& slot) {
  std::string error;
  if (host::LoadPicture(file, slot, error)) return true;
  FailProgram(error.empty() ? file : error);
  return false;
}

bool StageScreen::LoadSpriteBank() {
  const std::string folder = std::string(Data.folder) + "/";
  if (!LoadSprite("自分の飛行機.JPG", Picture2)) return false;
  if (!LoadSprite("自分のミサイル.JPG", Picture3)) return false;
  for (int i = 0; i < 6; i++) {
    if (!LoadSprite("爆発" + std::to_string(i) + ".JPG", Picture4[i])) return false;
  }
  for (int i = 0; i < 6; i++) {
    if (!LoadSprite("爆発" + std::to_string(i + 6) + ".JPG", Picture7[i])) return false;
  }
  if (!LoadSprite("敵弾.JPG", Picture5)) return false;
  if (!LoadSprite("敵レーザー1.JPG", Picture8[0])) return false;
  if (!LoadSprite("敵レーザー2.JPG", Picture8[1])) return false;
  if (!LoadSprite(folder + Data.landmarkFile, Picture6)) return false;
  if (!LoadSprite("ベル.JPG", Picture9)) return false;
  for (int k = 0; k < 6; k++) {
    for (int f = 0; f < 4; f++) {
      const std::string file =
          folder + "敵" + std::to_string(k + 1) + "-" + std::to_string(f) + ".JPG";
      if (!LoadSprite(file, PictureKind[k][f])) return false;
    }
  }
  if (!LoadSprite(folder + Data.bossFile, Picture16)) return false;
  if (!LoadSprite("game over.JPG", Picture17)) return false;
  return true;
}

// =============================================================================================
// Set-up, start of the stage and the frame loop

ScreenId StageScreen::Form_Load() {
  if (!SetUpScreen()) return ScreenId::End;
  StartStage();
  host::LoopStarting(*this);
  while (RunFrame()) {
  }
  if (leaving_) return leavingTo_;
  return ScreenId::End;
}

bool StageScreen::SetUpScreen() {
  // 1. Close the screen before this one.
  screens_.Unload(Data.previous);
  // 2. The sprite bank.
  if (!LoadSpriteBank()) return false;
  // 3. Sound names.
  Game.CrashSound1File = "Crash1.wav";
  Game.CrashSound2File = "Crash2.wav";
  Game.MissileSoundFile = "Missile.wav";
  Game.CrashSound3File = "Crash3.wav";
  Game.GetSoundFile = "Get.wav";
  // 4. Music files.
  StageMusicFile = "Music1.mid";
  BossMusicFile = "Music2.mid";
  // 5. Sound effects.
  Module1::InitSound(Game, host::WindowHandle(*this));
  // 6. Table sizes and the score table.
  GroupMax = kGroups - 1;
  MemberMax = kMembers - 1;
  SetUpStageValues();
  for (int k = 0; k < 6; k++) ScoreByKind[k] = Data.scoreByKind[k];
  // 7. The window, placed as the title screen places it.
  host::Show(*this);
  PlaceWindow(*this);
  // 8. The playfield and the status line.
  Picture1.Left = 0;
  Picture1.Top = 0;
  Label1.Left = 100;
  Label1.Top = 480;
  Label2.Left = 300;
  Label2.Top = 480;
  Picture18.Left = 380;
  Picture18.Top = 480;
  // 9. Score and lives.
  ShowScore();
  ShowLives();
  return true;
}

void StageScreen::StartStage() {
  DrawEnergyBar();
  Randomize(host::TimeOfDaySeed());
  PlaceLandmarks();
  StartMusic(Game, StageMusicFile);
  EntrySequence();
}

bool StageScreen::RunFrame() {
  GameOverPicture();  // 1
  if (leaving_) return false;
  ContinueGame();       // 2
  ConsumeHit();         // 3
  DeathSequenceStep();  // 4
  DeathExplosion();     // 5
  ShipPhase();          // 6
  if (leaving_) return false;
  MissilePhase();       // 7
  AdvanceStageClock();  // 8
  if (leaving_) return false;
  UpdateEnemies();      // 9
  FramePause();         // 10
  UpdateLandmarks();    // 11
  UpdateBullets();      // 12
  UpdateLasers();       // 13
  UpdateBells();        // 14
  BellRequest = 0;      // 15
  FreeSlotDelay();
  SpeedKeys();          // 16
  LoopMusic(Game, MusicReply);  // 17
  ShowFrame();          // the clean look, when it is on
  host::DoEvents();     // 18
  return !endProgram_ && !leaving_;
}

// =============================================================================================
// Drawing

void StageScreen::DrawSprite(const host::Picture& picture, double x, double y, int half) {
  DrawAt(picture, x - half, y - half);
}

void StageScreen::DrawAt(const host::Picture& picture, double left, double top) {
  if (cleanDrawing_) {
    framePictures_.Sprite(picture, CInt(left), CInt(top));
    return;
  }
  Picture1.Image.BitBlt(picture, CInt(left), CInt(top));
}

void StageScreen::EraseBox(double x, double y, int reach) {
  FillPlayfield(CInt(x - reach), CInt(y - reach), CInt(x + reach), CInt(y + reach), 0);
}

void StageScreen::FillPlayfield(int x1, int y1, int x2, int y2, int colour) {
  if (cleanDrawing_) {
    if (colour != 0) framePictures_.Box(x1, y1, x2, y2, host::QBColor(colour));
    return;
  }
  Picture1.Image.FillBox(x1, y1, x2, y2, host::QBColor(colour));
}

void StageScreen::TakeBack(const host::Picture& picture, double left, double top) {
  if (cleanDrawing_) framePictures_.TakeBack(picture, CInt(left), CInt(top));
}

void StageScreen::ShowFrame() {
  if (cleanDrawing_) framePictures_.Show(Picture1.Image);
}

// =============================================================================================
// Status line, energy, pacing and leaving

void StageScreen::ShowScore() { Label1.Caption = std::to_string(Game.Score); }
void StageScreen::ShowLives() { Label2.Caption = std::to_string(Game.Lives); }

void StageScreen::DrawEnergyBar() {
  Picture18.Image.FillBox(0, 5, 200, 25, host::QBColor(0));
  Picture18.Image.FillBox(0, 5, Game.Energy, 25, host::QBColor(12));
}

void StageScreen::ChangeEnergy(int amount) {
  if (amount > 0 && Game.Energy == 0) PlayerHit = 1;
  Game.Energy = Game.Energy - amount;
  if (Game.Energy < 0) {
    Game.Energy = 0;
  } else if (Game.Energy > 200) {
    Game.Energy = 200;
  }
  DrawEnergyBar();
}

void StageScreen::LeaveStage(ScreenId destination) {
  StopMusic(Game);
  leavingTo_ = destination;
  leaving_ = true;
}

void StageScreen::FramePause() { host::BusyCount(1000L * Game.WaitSetting + 1); }

void StageScreen::FreeSlotDelay() {
  for (int g = 0; g <= GroupMax; g++) {
    for (int m = 0; m <= MemberMax; m++) {
      if (Enemy[g][m].EnemyState == Free) host::BusyCount(501);
    }
  }
  for (int b = 0; b <= 4; b++) {
    if (Bullet[b].BulletActive == 0) host::BusyCount(501);
  }
}

// =============================================================================================
// Phases 1 to 5: game over, continue, the death sequence

void StageScreen::GameOverPicture() {
  if (GameOver == 1) DrawAt(Picture17, 150, 200);
  if (GameOver == 1) {
    const int before = GameOverCountdown;
    GameOverCountdown = GameOverCountdown - 1;
    if (before == 1) LeaveStage(ScreenId::Form1);
  }
}

void StageScreen::ContinueGame() {
  if (GameOver == 1 && Input.ActionKey == ActionEnter) {
    GameOver = 0;
    Game.Lives = 5;
    Game.PlayerX = 300;
    Game.PlayerY = 400;
    Game.Energy = 100;
    DrawEnergyBar();
    TakeBack(Picture17, 150, 200);
    FillPlayfield(150, 200, 450, 250, 0);
    Game.Score = 0;
    ShowScore();
    ShowLives();
  }
}

void StageScreen::ConsumeHit() {
  ParallaxShift = 0;
  if (PlayerHit == 1) {
    Invulnerability = -100;
    PlayerHit = 0;
    DeathStep = 1;
    DeathStepFrames = 0;
  }
}

void StageScreen::DeathSequenceStep() {
  if (DeathStep == 0) return;
  DeathStepFrames = DeathStepFrames + 1;
  if (DeathStepFrames == 10) {
    DeathStepFrames = 0;
    DeathStep = DeathStep + 1;
    PlayEffect(Game, Effect::Crash1);
  }
  if (DeathStep == 7) {
    EraseBox(Game.PlayerX, Game.PlayerY, 30);
    Game.Lives = Game.Lives - 1;
    ShowLives();
    if (Game.Lives == 0) {
      GameOverCountdown = 200;
      GameOver = 1;
    }
    Game.PlayerX = 300;
    Game.PlayerY = 400;
    DeathStep = 0;
    Game.Energy = 100;
    DrawEnergyBar();
  }
}

void StageScreen::DeathExplosion() {
  if (DeathStep == 0) return;
  if (const host::Picture* picture = Frame(Picture4, DeathStep - 1)) {
    DrawSprite(*picture, Game.PlayerX, Game.PlayerY, 30);
  }
}

// =============================================================================================
// Phase 6 and 7: the ship and its missiles

void StageScreen::UpdateShip() {
  if (GameOver != 0 || DeathStep != 0) return;
  if (Invulnerability < 0) Invulnerability = Invulnerability + 1;
  EraseBox(Game.PlayerX, Game.PlayerY, 30);
  if (Input.MoveX == 1 && Game.PlayerX < 580) {
    Game.PlayerX = Game.PlayerX + 6;
    ParallaxShift = -1;
  }
  if (Input.MoveX == -1 && Game.PlayerX > 20) {
    Game.PlayerX = Game.PlayerX - 6;
    ParallaxShift = 1;
  }
  if (Input.MoveY == 1 && Game.PlayerY < 460) Game.PlayerY = Game.PlayerY + 6;
  if (Input.MoveY == -1 && Game.PlayerY > 100) Game.PlayerY = Game.PlayerY - 6;
  DrawSprite(Picture2, Game.PlayerX, Game.PlayerY, 30);
}

void StageScreen::UpdateMissiles(bool mayLaunch) {
  MissileLaunched = 0;
  for (int i = 0; i <= 3; i++) {
    if (Game.MissileActive[i] == 1) {
      EraseBox(Game.MissileX[i], Game.MissileY[i], 30);
      Game.MissileY[i] = Game.MissileY[i] - 18;
      if (Game.MissileY[i] < -60) Game.MissileActive[i] = 0;
      DrawSprite(Picture3, Game.MissileX[i], Game.MissileY[i], 30);
    }
    if (mayLaunch && MissileLaunched == 0 && Input.ActionKey == ActionSpace && DeathStep == 0 &&
        GameOver == 0 && Game.MissileActive[i] == 0) {
      Game.MissileX[i] = Game.PlayerX;
      Game.MissileY[i] = Game.PlayerY - 30;
      Game.MissileActive[i] = 1;
      MissileLaunched = 1;
      PlayEffect(Game, Effect::Missile);
    }
  }
}

void StageScreen::RemoveMissile(int k) {
  Game.MissileActive[k] = 0;
  TakeBack(Picture3, Game.MissileX[k] - 30, Game.MissileY[k] - 30);
  EraseBox(Game.MissileX[k], Game.MissileY[k], 30);
}

// =============================================================================================
// Phase 8: the stage clock

void StageScreen::AdvanceStageClock() {
  StageClock = StageClock + 1;
  if (StageClock == -100) {
    // A stage that ends while the game-over picture is up waits for the player's answer: Enter
    // continues and the next stage follows in that frame, the countdown returns to the title.
    // The next stage never starts without ships.
    if (GameOver == 1) {
      StageClock = -101;
      return;
    }
    LeaveStage(Data.next);
  }
}

// =============================================================================================
// Phase 9: enemies

void StageScreen::UpdateEnemies() {
  for (int g = 0; g <= GroupMax; g++) {
    GroupTickStep(g);
    for (int m = 0; m <= MemberMax; m++) MemberStep(g, m);
  }
}

void StageScreen::GroupTickStep(int g) {
  EnemyGroup& group = Group[g];
  group.GroupTick = group.GroupTick + 1;
  group.GroupX = group.GroupX + ParallaxShift;
  if (group.GroupTick == 8) {
    group.GroupTick = 0;
    group.GroupSpawnReady = 1;
    bool allFree = true;
    for (int m = 0; m <= MemberMax; m++) {
      if (Enemy[g][m].EnemyState != Free) allFree = false;
    }
    if (allFree) {
      for (int m = 0; m <= MemberMax; m++) Enemy[g][m].EnemyUsedInWave = 0;
      group.GroupX = 50 + RandomBelow(500);
      group.GroupY = 40 + RandomBelow(400);
      group.GroupSide = RandomBelow(2);
      group.GroupNextKind = RandomBelow(6);
    }
  }
}

void StageScreen::MemberStep(int g, int m) {
  EnemySlot& e = Enemy[g][m];
  if (e.EnemyState > 1) MemberExplosionStep(g, m);
  for (int k = 0; k <= 5; k++) {
    if (e.EnemyKind == k && e.EnemyState == Alive && Data.kindHandler[k] != nullptr) {
      Data.kindHandler[k](*this, g, m);
    }
  }
  if (Data.hasBoss && e.EnemyKind == BossKind && e.EnemyState == Alive) BossHandler(g, m);
  for (int k = 0; k <= 5; k++) {
    if (Data.spawner[k] != nullptr) Data.spawner[k](*this, g, m);
  }
  if (Data.hasBoss) BossSpawner(g, m);
}

void StageScreen::MemberExplosionStep(int g, int m) {
  EnemySlot& e = Enemy[g][m];
  e.EnemyX = e.EnemyX + ParallaxShift;
  FillPlayfield(CInt(e.EnemyX - 31), CInt(e.EnemyY - 31), CInt(e.EnemyX + 30),
                CInt(e.EnemyY + 30), 0);
  e.EnemyHP = e.EnemyHP + 1;
  if (e.EnemyHP == 10) {
    e.EnemyHP = 0;
    e.EnemyFrame = e.EnemyFrame + 1;
  }
  if (e.EnemyFrame == 6) {
    e.EnemyState = Free;
    EraseBox(e.EnemyX, e.EnemyY, 30);
  } else if (const host::Picture* picture = Frame(Picture4, e.EnemyFrame)) {
    DrawSprite(*picture, e.EnemyX, e.EnemyY, 30);
  }
}

void StageScreen::ReleaseMember(int g, int m) {
  EnemySlot& e = Enemy[g][m];
  e.EnemyKind = Group[g].GroupNextKind;
  if (StageClock > 3000) {
    e.EnemyKind = BossKind;
    if (BossMusicStarted == 0) {
      BossMusicStarted = 1;
      SwitchMusic(Game, BossMusicFile);
    }
  }
}

bool StageScreen::MayLaunch(int g, int m, int k) const {
  const EnemySlot& e = Enemy[g][m];
  return e.EnemyKind == k && e.EnemyState == Free && Group[g].GroupSpawnReady == 1 &&
         e.EnemyUsedInWave == 0;
}

void StageScreen::LaunchMember(int g, int m) {
  Enemy[g][m].EnemyState = Alive;
  Group[g].GroupSpawnReady = 0;
  Enemy[g][m].EnemyUsedInWave = 1;
}

void StageScreen::LeavePlayfield(int g, int m) {
  Enemy[g][m].EnemyState = Free;
  ReleaseMember(g, m);
}

void StageScreen::StepAnimation(int g, int m, int every) {
  EnemySlot& e = Enemy[g][m];
  e.EnemyTimer = e.EnemyTimer + 1;
  if (e.EnemyTimer == every) {
    e.EnemyTimer = 0;
    e.EnemyFrame = e.EnemyFrame + 1;
    if (e.EnemyFrame == 4) e.EnemyFrame = 0;
  }
}

int StageScreen::LaserTowardsShip(const EnemySlot& e) const {
  const int px = Game.PlayerX;
  const int py = Game.PlayerY;
  if (e.EnemyX == px || e.EnemyY == py) return LastLaserType;
  const bool vertical = RandomBelow(2) != 0;
  if (vertical) return e.EnemyY < py ? 2 : 3;  // down or up
  return e.EnemyX < px ? 0 : 1;                // right or left
}

void StageScreen::EraseMember(int g, int m, int reach) {
  EraseBox(Enemy[g][m].EnemyX, Enemy[g][m].EnemyY, reach);
}

void StageScreen::DrawMember(int g, int m) {
  const EnemySlot& e = Enemy[g][m];
  if (e.EnemyKind < 0 || e.EnemyKind > 5) return;
  if (const host::Picture* picture = Frame(PictureKind[e.EnemyKind], e.EnemyFrame)) {
    DrawSprite(*picture, e.EnemyX, e.EnemyY, 30);
  }
}

void StageScreen::AimVelocity(double x, double y, double base, double& dx, double& dy) const {
  const int px = Game.PlayerX;
  const int py = Game.PlayerY;
  double d = base;
  if (px - 400 < x && x < px + 400 && py - 320 < y && y < py + 320) d = base / 1.5;
  if (px - 200 < x && x < px + 200 && py - 160 < y && y < py + 160) d = base / 3;
  dx = (px - x) / d;
  dy = (py - y) / d;
}

bool StageScreen::AnyMemberAlive(int g) const {
  for (int m = 0; m <= MemberMax; m++) {
    if (Enemy[g][m].EnemyState == Alive) return true;
  }
  return false;
}

void StageScreen::CheckMemberHits(int g, int m) {
  EnemySlot& e = Enemy[g][m];
  // Test 1: the missiles, in slot order, at most one per frame.
  MissileTaken = 0;
  for (int k = 0; k <= 3; k++) {
    if (Game.MissileActive[k] == 1 && MissileTaken == 0 && Game.MissileX[k] - 60 < e.EnemyX &&
        e.EnemyX < Game.MissileX[k] + 60 && Game.MissileY[k] - 60 < e.EnemyY &&
        e.EnemyY < Game.MissileY[k] + 60) {
      MissileTaken = 1;
      RemoveMissile(k);
      e.EnemyHP = e.EnemyHP - 1;
      if (e.EnemyHP == 0) {
        e.EnemyState = Exploding;
        e.EnemyFrame = 0;
        e.EnemyHP = 0;
        if (e.EnemyKind >= 0 && e.EnemyKind <= 5) Game.Score = Game.Score + ScoreByKind[e.EnemyKind];
        ReleaseMember(g, m);
        if (!AnyMemberAlive(g)) {
          BellRequest = 1;
          BellSpawnX = e.EnemyX;
          BellSpawnY = e.EnemyY;
        }
        ShowScore();
        PlayEffect(Game, Effect::Crash1);
      } else {
        PlayEffect(Game, Effect::Crash3);
      }
    }
  }
  // Test 2: the member rams the ship.
  const int px = Game.PlayerX;
  const int py = Game.PlayerY;
  if (px - 50 < e.EnemyX && e.EnemyX < px + 50 && py - 50 < e.EnemyY && e.EnemyY < py + 50 &&
      30 < e.EnemyX && e.EnemyX < 570 && 30 < e.EnemyY && e.EnemyY < 450 &&
      e.EnemyState == Alive && Invulnerability == 0 && PlayerHit == 0 && DeathStep == 0) {
    ChangeEnergy(10 * e.EnemyHP);
    e.EnemyState = Exploding;
    e.EnemyFrame = 0;
    e.EnemyHP = 0;
    ReleaseMember(g, m);
    PlayEffect(Game, Effect::Crash1);
  }
}

// =============================================================================================
// Phase 12 and 13: enemy bullets and lasers

void StageScreen::UpdateBullets() {
  for (int b = 0; b <= 20; b++) {
    EnemyBullet& bullet = Bullet[b];
    if (bullet.BulletActive == 1) {
      EraseBox(bullet.BulletX, bullet.BulletY, 16);
      bullet.BulletX = bullet.BulletX + ParallaxShift;
      bullet.BulletX = bullet.BulletX + bullet.BulletDX;
      bullet.BulletY = bullet.BulletY + bullet.BulletDY;
      if (bullet.BulletX < -15 || bullet.BulletX > 615 || bullet.BulletY < -15 ||
          bullet.BulletY > 495) {
        bullet.BulletActive = 0;
      }
      if (bullet.BulletActive == 1) DrawSprite(Picture5, bullet.BulletX, bullet.BulletY, 15);
    }
    FireAtPlayer(b);
    const int px = Game.PlayerX;
    const int py = Game.PlayerY;
    if (bullet.BulletActive == 1 && px - 30 < bullet.BulletX && bullet.BulletX < px + 30 &&
        py - 30 < bullet.BulletY && bullet.BulletY < py + 30 && Invulnerability == 0 &&
        DeathStep == 0) {
      ChangeEnergy(10);
      bullet.BulletActive = 0;
      TakeBack(Picture5, bullet.BulletX - 15, bullet.BulletY - 15);
      EraseBox(bullet.BulletX, bullet.BulletY, 16);
    }
  }
}

void StageScreen::FireAtPlayer(int b) {
  const int chance = RandomBelow(2);
  if (chance != 0 || Bullet[b].BulletActive != 0 || b >= 5) return;
  const int g = RandomBelow(GroupMax + 1);
  const int m = RandomBelow(MemberMax + 1);
  const EnemySlot& e = Enemy[g][m];
  if (!(e.EnemyState == Alive && 30 < e.EnemyX && e.EnemyX < 570 && 30 < e.EnemyY &&
        e.EnemyY < 450 && e.EnemyKind != BossKind)) {
    return;
  }
  EnemyBullet& bullet = Bullet[b];
  bullet.BulletActive = 1;
  bullet.BulletX = e.EnemyX;
  bullet.BulletY = e.EnemyY;
  AimVelocity(bullet.BulletX, bullet.BulletY, 60, bullet.BulletDX, bullet.BulletDY);
}

void StageScreen::UpdateLasers() {
  for (int l = 0; l <= 3; l++) {
    EnemyLaser& laser = Laser[l];
    if (laser.LaserActive != 1) continue;
    EraseBox(laser.LaserX, laser.LaserY, 30);
    laser.LaserX = laser.LaserX + ParallaxShift;
    switch (laser.LaserDirection) {
      case 0:
        laser.LaserX = laser.LaserX + 10;
        laser.LaserWide = 1;
        laser.LaserTall = 0;
        if (laser.LaserX > 630) laser.LaserActive = 0;
        break;
      case 1:
        laser.LaserX = laser.LaserX - 10;
        laser.LaserWide = 1;
        laser.LaserTall = 0;
        if (laser.LaserX < -30) laser.LaserActive = 0;
        break;
      case 2:
        laser.LaserY = laser.LaserY + 10;
        laser.LaserWide = 0;
        laser.LaserTall = 1;
        if (laser.LaserY > 510) laser.LaserActive = 0;
        break;
      case 3:
        laser.LaserY = laser.LaserY - 10;
        laser.LaserWide = 0;
        laser.LaserTall = 1;
        if (laser.LaserY < -30) laser.LaserActive = 0;
        break;
      default:
        break;
    }
    const int h = 35 + 15 * laser.LaserWide;
    const int v = 35 + 15 * laser.LaserTall;
    const int px = Game.PlayerX;
    const int py = Game.PlayerY;
    // The ship test runs also for a laser that has just passed its limit.
    if (px - h < laser.LaserX && laser.LaserX < px + h && py - v < laser.LaserY &&
        laser.LaserY < py + v && Invulnerability == 0 && DeathStep == 0) {
      ChangeEnergy(15);
      laser.LaserActive = 0;
    }
    if (laser.LaserActive == 1) {
      if (const host::Picture* picture = Frame(Picture8, laser.LaserWide)) {
        DrawSprite(*picture, laser.LaserX, laser.LaserY, 30);
      }
    }
  }
}

void StageScreen::LaunchLaser(int g, int m, int type) {
  LaunchLaserAt(Enemy[g][m].EnemyX, Enemy[g][m].EnemyY, type);
}

void StageScreen::LaunchLaserAt(double x, double y, int type) {
  for (int l = 0; l <= 3; l++) {
    EnemyLaser& laser = Laser[l];
    if (laser.LaserActive != 0) continue;
    laser.LaserActive = 1;
    laser.LaserX = static_cast<int>(std::floor(x));
    laser.LaserY = static_cast<int>(std::floor(y));
    laser.LaserDirection = type;
    laser.LaserWide = (type == 0 || type == 1) ? 1 : 0;
    laser.LaserTall = (type == 2 || type == 3) ? 1 : 0;
    break;
  }
  LastLaserType = type;
}

void StageScreen::FireBossBullet(double x, double y, double dx, double dy) {
  for (int b = 0; b <= 20; b++) {
    EnemyBullet& bullet = Bullet[b];
    if (bullet.BulletActive != 0) continue;
    bullet.BulletActive = 1;
    bullet.BulletX = x;
    bullet.BulletY = y;
    bullet.BulletDX = dx;
    bullet.BulletDY = dy;
    return;
  }
}

// =============================================================================================
// Phase 14: bells

void StageScreen::UpdateBells() {
  GameState& s = Game;
  BellPlaced = 0;
  for (int i = 0; i <= 2; i++) {
    // Bursting.
    if (s.BellState[i] > 1) {
      EraseBox(s.BellX[i], s.BellY[i], 30);
      s.BellX[i] = s.BellX[i] + ParallaxShift;
      s.BellCounter[i] = s.BellCounter[i] + 1;
      if (s.BellCounter[i] == 10) {
        s.BellCounter[i] = 0;
        s.BellState[i] = s.BellState[i] + 1;
        if (s.BellState[i] == 8) s.BellState[i] = 0;
      }
      if (s.BellState[i] != 0) {
        if (const host::Picture* picture = Frame(Picture4, s.BellState[i] - 2)) {
          DrawSprite(*picture, s.BellX[i], s.BellY[i], 30);
        }
      }
    } else if (s.BellState[i] == 1) {
      // Floating.
      EraseBox(s.BellX[i], s.BellY[i], 31);
      s.BellX[i] = s.BellX[i] + s.BellDX[i] + ParallaxShift;
      s.BellY[i] = s.BellY[i] + s.BellDY[i];
      if (s.BellDY[i] < 5) s.BellDY[i] = s.BellDY[i] + 0.5;
      if (s.PlayerX - 60 < s.BellX[i] && s.BellX[i] < s.PlayerX + 60 &&
          s.PlayerY - 60 < s.BellY[i] && s.BellY[i] < s.PlayerY + 60) {
        s.BellState[i] = 0;
        s.Score = s.Score + 500;
        ShowScore();
        ChangeEnergy(-3);
        PlayEffect(s, Effect::Get);
      }
      if (s.BellX[i] < -30 || s.BellX[i] > 630 || s.BellY[i] > 510) s.BellState[i] = 0;
      MissileTaken = 0;
      for (int k = 0; k <= 3; k++) {
        if (s.MissileActive[k] == 1 && MissileTaken == 0 && s.MissileX[k] - 60 < s.BellX[i] &&
            s.BellX[i] < s.MissileX[k] + 60 && s.MissileY[k] < s.BellY[i] &&
            s.BellY[i] < s.MissileY[k] + 60) {
          MissileTaken = 1;
          s.BellDX[i] = 0;
          s.BellDY[i] = -5;
          s.BellCounter[i] = s.BellCounter[i] + 1;
          RemoveMissile(k);
          if (s.BellCounter[i] == 30) {
            s.BellState[i] = 2;
            s.BellCounter[i] = 0;
            s.Score = s.Score + 5000;
            ShowScore();
            ChangeEnergy(-5);
            PlayEffect(s, Effect::Get);
          }
          if (s.MissileX[k] + 40 < s.BellX[i] && s.BellX[i] < s.MissileX[k] + 60) s.BellDX[i] = 3;
          if (s.MissileX[k] - 60 < s.BellX[i] && s.BellX[i] < s.MissileX[k] - 40) s.BellDX[i] = -3;
        }
      }
      if (s.BellState[i] == 1) DrawSprite(Picture9, s.BellX[i], s.BellY[i], 30);
    }
    // Release.
    if (s.BellState[i] == 0 && BellRequest == 1 && BellPlaced == 0) {
      BellPlaced = 1;
      s.BellState[i] = 1;
      s.BellX[i] = BellSpawnX;
      s.BellY[i] = BellSpawnY;
      s.BellDX[i] = 0;
      s.BellDY[i] = 5;
      s.BellCounter[i] = 0;
    }
  }
}

// =============================================================================================
// Phase 11: landmarks

void StageScreen::PlaceLandmarks() {
  for (int i = 0; i <= 4; i++) {
    LandmarkTries = 0;
    LandmarkBand = 0;
    PlaceLandmark(i);
  }
}

void StageScreen::PlaceLandmark(int i) {
  Landmark& mark = Landmarks[i];
  for (;;) {
    mark.LandmarkHP = 5;
    mark.LandmarkX = RandomBelow(600);
    mark.LandmarkY = RandomBelow(100) - 220 + LandmarkBand;
    bool overlaps = false;
    for (int j = 0; j <= 4; j++) {
      if (j == i) continue;
      if (std::abs(mark.LandmarkX - Landmarks[j].LandmarkX) < 120 &&
          std::abs(mark.LandmarkY - Landmarks[j].LandmarkY) < 120) {
        overlaps = true;
      }
    }
    LandmarkTries = LandmarkTries + 1;
    if (overlaps && LandmarkTries < 10) continue;
    if (LandmarkTries > 9) {
      LandmarkBand = LandmarkBand - 200;
      LandmarkTries = 0;
      continue;
    }
    return;
  }
}

bool StageScreen::IntactLandmarksScroll() const { return StageClock < -400 || StageClock > -1; }

void StageScreen::UpdateLandmarks() {
  for (int i = 0; i <= 4; i++) {
    Landmark& mark = Landmarks[i];
    EraseBox(mark.LandmarkX, mark.LandmarkY, 61);
    if (mark.LandmarkState == 0) {
      mark.LandmarkX = mark.LandmarkX + ParallaxShift;
      if (IntactLandmarksScroll()) mark.LandmarkY = mark.LandmarkY + 1;
      if (mark.LandmarkY > 540) PlaceLandmark(i);
      DrawSprite(Picture6, mark.LandmarkX, mark.LandmarkY, 60);
      MissileTaken = 0;
      for (int k = 0; k <= 3; k++) {
        if (Game.MissileActive[k] == 1 && MissileTaken == 0 &&
            std::abs(mark.LandmarkX - Game.MissileX[k]) < 60 &&
            std::abs(mark.LandmarkY - Game.MissileY[k]) < 60) {
          MissileTaken = 1;
          RemoveMissile(k);
          mark.LandmarkHP = mark.LandmarkHP - 1;
          if (mark.LandmarkHP == 0) {
            mark.LandmarkState = 6;
            Game.Score = Game.Score + 100;
            ShowScore();
            PlayEffect(Game, Effect::Crash2);
          }
        }
      }
    } else {
      mark.LandmarkX = mark.LandmarkX + ParallaxShift;
      mark.LandmarkY = mark.LandmarkY + 1;
      mark.LandmarkTimer = mark.LandmarkTimer + 1;
      if (mark.LandmarkTimer == 15) {
        mark.LandmarkTimer = 0;
        mark.LandmarkState = mark.LandmarkState + 1;
        if (mark.LandmarkState == 12) {
          mark.LandmarkState = 0;
          LandmarkTries = 0;
          LandmarkBand = 0;
          PlaceLandmark(i);
        }
      }
      if (mark.LandmarkState != 0) {
        if (const host::Picture* picture = Frame(Picture7, mark.LandmarkState - 6)) {
          DrawSprite(*picture, mark.LandmarkX, mark.LandmarkY, 60);
        }
      }
    }
  }
}

void StageScreen::ExplodeIntactLandmarks() {
  for (int i = 0; i <= 4; i++) {
    if (Landmarks[i].LandmarkState == 0) Landmarks[i].LandmarkState = 6;
  }
}

// =============================================================================================
// The boss

void StageScreen::BossSpawner(int g, int m) {
  EnemySlot& e = Enemy[g][m];
  if (m != 0 || e.EnemyKind != BossKind || e.EnemyState != Free) return;
  for (int h = 0; h <= GroupMax; h++) {
    if (Enemy[h][0].EnemyState == Alive) return;
  }
  e.EnemyState = Alive;
  e.EnemyX = 300;
  e.EnemyY = -90;
  e.EnemyFrame = 0;
  e.EnemyHP = 200;
  e.EnemyTimer = 0;
  e.EnemyParamA = RandomBelow(2) * 2 - 1;
  e.EnemyParamB = 1;
  if (Data.bossAttack == BossAttack::Spray) {
    e.EnemyParamC = 0;
    e.EnemyParamD = -60;
    e.EnemyParamE = 0;
    e.EnemyParamF = 0;
  } else {
    e.EnemyParamC = 0;
    e.EnemyParamD = 0;
  }
  e.BossDestroyed = 0;
  e.EnemyFireCount = 0;
}

void StageScreen::BossHandler(int g, int m) {
  if (Enemy[g][m].BossDestroyed == 0) {
    BossFight(g, m);
  } else {
    BossWreck(g, m);
  }
}

void StageScreen::BossFight(int g, int m) {
  EnemySlot& e = Enemy[g][m];
  EraseBox(e.EnemyX, e.EnemyY, 90);
  e.EnemyX = e.EnemyX + ParallaxShift;
  e.EnemyTimer = e.EnemyTimer + 1;
  if (e.EnemyTimer > 100 && e.EnemyY > 0) {
    e.EnemyTimer = 0;
    e.EnemyFrame = e.EnemyFrame == 0 ? 1 : 0;
  }
  if (e.EnemyFrame == 0) {
    // Beyond a limit the boss heads back inside its box. Turning back by a flip alone would
    // trap a boss that the sideways shift has carried further out than one step: it would
    // flip every frame and jitter there for good, out of the missiles' reach.
    e.EnemyX = e.EnemyX + 5 * e.EnemyParamA;
    if (e.EnemyX > 510) {
      e.EnemyParamA = -1;
    } else if (e.EnemyX < 90) {
      e.EnemyParamA = 1;
    }
    e.EnemyY = e.EnemyY + 5 * e.EnemyParamB;
    if (e.EnemyY > 290) {
      e.EnemyParamB = -1;
    } else if (e.EnemyY < -90) {
      e.EnemyParamB = 1;
    }
  } else if (Data.bossAttack == BossAttack::Spray) {
    SprayAttack(g, m);
  } else {
    FanAttack(g, m);
  }
  if (Data.bossLasers) {
    e.BossLaserTimer = e.BossLaserTimer + 1;
    if (e.BossLaserTimer == 10) {
      e.BossLaserTimer = 0;
      LaunchLaser(g, m, RandomBelow(4));
    }
  }
  // Test 3: one missile a frame.
  MissileTaken = 0;
  for (int k = 0; k <= 3; k++) {
    if (Game.MissileActive[k] == 1 && MissileTaken == 0 && Game.MissileX[k] - 90 < e.EnemyX &&
        e.EnemyX < Game.MissileX[k] + 90 && Game.MissileY[k] - 90 < e.EnemyY &&
        e.EnemyY < Game.MissileY[k] + 90) {
      MissileTaken = 1;
      RemoveMissile(k);
      e.EnemyHP = e.EnemyHP - 1;
      if (e.EnemyHP == 0) {
        e.BossDestroyed = 1;
        e.EnemyFrame = 6;
        e.EnemyHP = 0;
        Game.Score = Game.Score + 10000;
        ExplosionCentre(g, m);
        ShowScore();
      } else {
        PlayEffect(Game, Effect::Crash3);
      }
    }
  }
  // Test 4: touching the boss costs the life, whatever the energy.
  const int px = Game.PlayerX;
  const int py = Game.PlayerY;
  if (px - 80 < e.EnemyX && e.EnemyX < px + 80 && py - 80 < e.EnemyY && e.EnemyY < py + 80 &&
      -80 < e.EnemyX && e.EnemyX < 680 && -80 < e.EnemyY && e.EnemyY < 530 &&
      e.EnemyState == Alive && Invulnerability == 0 && PlayerHit == 0 && DeathStep == 0) {
    PlayerHit = 1;
    Game.Energy = 0;
    DrawEnergyBar();
  }
  if (e.BossDestroyed == 0) DrawSprite(Picture16, e.EnemyX, e.EnemyY, 90);
}

void StageScreen::SprayAttack(int g, int m) {
  EnemySlot& e = Enemy[g][m];
  if (e.EnemyParamC == 0) {
    e.EnemyParamD = e.EnemyParamD + 3;
    if (e.EnemyParamD == 60) e.EnemyParamC = 1;
  } else {
    e.EnemyParamD = e.EnemyParamD - 3;
    if (e.EnemyParamD == -60) e.EnemyParamC = 0;
  }
  if (e.EnemyParamE == 0) {
    e.EnemyParamF = e.EnemyParamF + 3;
    if (e.EnemyParamF == 60) e.EnemyParamE = 1;
  } else {
    e.EnemyParamF = e.EnemyParamF - 3;
    if (e.EnemyParamF == -60) e.EnemyParamE = 0;
  }
  e.EnemyFireCount = e.EnemyFireCount + 1;
  if (e.EnemyFireCount >= 3) {
    e.EnemyFireCount = 0;
    FireBossBullet(e.EnemyX, e.EnemyY, e.EnemyParamD / 6, e.EnemyParamF / 6);
  }
}

void StageScreen::FanAttack(int g, int m) {
  EnemySlot& e = Enemy[g][m];
  if (e.EnemyParamC == 0) {
    e.EnemyParamD = e.EnemyParamD + 1;
    if (e.EnemyParamD == 20) e.EnemyParamC = 1;
  } else {
    e.EnemyParamD = e.EnemyParamD - 1;
    if (e.EnemyParamD == -20) e.EnemyParamC = 0;
  }
  e.EnemyParamE = std::fabs(e.EnemyParamD);
  e.EnemyFireCount = e.EnemyFireCount + 1;
  if (e.EnemyFireCount >= 3) {
    e.EnemyFireCount = 0;
    FireBossBullet(e.EnemyX, e.EnemyY, e.EnemyParamD / 2, 10 - e.EnemyParamE / 2);
  }
}

void StageScreen::ExplosionCentre(int g, int m) {
  const int r1 = RandomBelow(100);
  const int r2 = RandomBelow(100);
  Enemy[g][m].EnemyParamA = Enemy[g][0].EnemyX + r1 - 50;
  Enemy[g][m].EnemyParamB = CInt(Enemy[g][0].EnemyY + r2 - 50);
}

void StageScreen::BossWreck(int g, int m) {
  EnemySlot& e = Enemy[g][m];
  EraseBox(e.EnemyParamA, e.EnemyParamB, 60);
  e.EnemyParamA = e.EnemyParamA + ParallaxShift;
  e.EnemyHP = e.EnemyHP + 1;
  if (e.EnemyHP == 10) {
    e.EnemyHP = 0;
    e.EnemyFrame = e.EnemyFrame + 1;
    PlayEffect(Game, Effect::Crash1);
  }
  if (e.EnemyFrame == 12) {
    e.EnemyState = Free;
    e.EnemyKind = RemovedKind;
    bool allRemoved = true;
    for (int h = 0; h <= GroupMax; h++) {
      if (Enemy[h][0].EnemyKind != RemovedKind) allRemoved = false;
    }
    if (allRemoved) {
      ExplodeIntactLandmarks();
      // The chain ends with member 3, or earlier where it could not take the next member (a
      // member still busy with an ordinary enemy when its turn came): that last explosion ends it.
      bool chainGoesOn = false;
      if (m < MemberMax) {
        const EnemySlot& next = Enemy[g][m + 1];
        chainGoesOn = (next.EnemyKind == BossKind && next.BossDestroyed == 1 &&
                       next.EnemyState == Alive) ||
                      next.EnemyKind == RemovedKind;
      }
      if (m == MemberMax || !chainGoesOn) StageClock = -300;
    }
  } else if (e.EnemyFrame == 8 && m < MemberMax && Enemy[g][m + 1].EnemyState == Free) {
    EnemySlot& next = Enemy[g][m + 1];
    next.EnemyKind = BossKind;
    next.EnemyState = Alive;
    next.BossDestroyed = 1;
    next.EnemyFrame = 6;
    next.EnemyHP = 0;
    ExplosionCentre(g, m + 1);
  }
  if (e.EnemyFrame != 12) {
    if (const host::Picture* picture = Frame(Picture7, e.EnemyFrame - 6)) {
      DrawSprite(*picture, e.EnemyParamA, e.EnemyParamB, 60);
    }
  }
}

// =============================================================================================
// Phase 16: the speed keys and WaitBar

void StageScreen::SpeedKeys() {
  if (Input.ActionKey == ActionX && Game.WaitSetting < 400) {
    Game.WaitSetting = Game.WaitSetting + 1;
    Game.WaitBarTimer = 50;
  }
  if (Input.ActionKey == ActionZ && Game.WaitSetting > 0) {
    Game.WaitSetting = Game.WaitSetting - 1;
    Game.WaitBarTimer = 50;
  }
  if (Game.WaitBarTimer > 0) Game.WaitBarTimer = Game.WaitBarTimer - 1;
  if (Game.WaitBarTimer == 1) {
    FillPlayfield(100, 400, 500, 450, 0);
  } else if (Game.WaitBarTimer > 1) {
    FillPlayfield(100, 400, 100 + Game.WaitSetting, 450, 12);
    FillPlayfield(101 + Game.WaitSetting, 400, 500, 450, 0);
  }
}

// =============================================================================================
// Values by name

void StageScreen::VisitState(StateVisitor& v) {
  v.Int("GroupMax", GroupMax);
  v.Int("MemberMax", MemberMax);
  v.IntArray("ScoreByKind", ScoreByKind, 6);
  v.Text("StageMusicFile", StageMusicFile);
  v.Text("BossMusicFile", BossMusicFile);
  v.Int("BossMusicStarted", BossMusicStarted);
  std::string reply(MusicReply.text);
  v.Text("MusicReply", reply);
  if (reply != MusicReply.text) {
    reply.resize(255, ' ');
    for (int i = 0; i < 255; i++) MusicReply.text[i] = reply[static_cast<std::size_t>(i)];
    MusicReply.text[255] = 0;
  }
  v.Int("StageClock", StageClock);
  v.Int("ParallaxShift", ParallaxShift);
  v.Int("PlayerHit", PlayerHit);
  v.Int("Invulnerability", Invulnerability);
  v.Int("DeathStep", DeathStep);
  v.Int("DeathStepFrames", DeathStepFrames);
  v.Int("GameOver", GameOver);
  v.Int("GameOverCountdown", GameOverCountdown);
  v.Int("BellRequest", BellRequest);
  v.Real("BellSpawnX", BellSpawnX);
  v.Real("BellSpawnY", BellSpawnY);
  v.Int("BellPlaced", BellPlaced);
  v.Int("MissileTaken", MissileTaken);
  v.Int("LastLaserType", LastLaserType);
  v.Int("LandmarkTries", LandmarkTries);
  v.Int("LandmarkBand", LandmarkBand);
  v.Int("MoveX", Input.MoveX);
  v.Int("MoveY", Input.MoveY);
  v.Int("ActionKey", Input.ActionKey);

  v.BeginTable("enemies", kGroups, kMembers);
  for (int g = 0; g < kGroups; g++) {
    for (int m = 0; m < kMembers; m++) {
      EnemySlot& e = Enemy[g][m];
      v.BeginRecord(g, m);
      v.Int("EnemyState", e.EnemyState);
      v.Int("EnemyKind", e.EnemyKind);
      v.Real("EnemyX", e.EnemyX);
      v.Real("EnemyY", e.EnemyY);
      v.Int("EnemyFrame", e.EnemyFrame);
      v.Int("EnemyHP", e.EnemyHP);
      v.Real("EnemyTimer", e.EnemyTimer);
      v.Real("EnemyParamA", e.EnemyParamA);
      v.Int("EnemyParamB", e.EnemyParamB);
      v.Real("EnemyParamC", e.EnemyParamC);
      v.Real("EnemyParamD", e.EnemyParamD);
      v.Real("EnemyParamE", e.EnemyParamE);
      v.Real("EnemyParamF", e.EnemyParamF);
      v.Int("EnemyFireCount", e.EnemyFireCount);
      v.Real("BossDestroyed", e.BossDestroyed);
      v.Int("EnemyUsedInWave", e.EnemyUsedInWave);
      if (Data.bossLasers) v.Int("BossLaserTimer", e.BossLaserTimer);
      v.EndRecord();
    }
  }
  v.EndTable();

  v.BeginTable("groups", kGroups, -1);
  for (int g = 0; g < kGroups; g++) {
    EnemyGroup& group = Group[g];
    v.BeginRecord(g, -1);
    v.Int("GroupTick", group.GroupTick);
    v.Int("GroupSpawnReady", group.GroupSpawnReady);
    v.Real("GroupX", group.GroupX);
    v.Real("GroupY", group.GroupY);
    v.Int("GroupSide", group.GroupSide);
    v.Int("GroupNextKind", group.GroupNextKind);
    v.EndRecord();
  }
  v.EndTable();

  v.BeginTable("bullets", kBullets, -1);
  for (int b = 0; b < kBullets; b++) {
    EnemyBullet& bullet = Bullet[b];
    v.BeginRecord(b, -1);
    v.Int("BulletActive", bullet.BulletActive);
    v.Real("BulletX", bullet.BulletX);
    v.Real("BulletY", bullet.BulletY);
    v.Real("BulletDX", bullet.BulletDX);
    v.Real("BulletDY", bullet.BulletDY);
    v.EndRecord();
  }
  v.EndTable();

  v.BeginTable("lasers", kLasers, -1);
  for (int l = 0; l < kLasers; l++) {
    EnemyLaser& laser = Laser[l];
    v.BeginRecord(l, -1);
    v.Int("LaserActive", laser.LaserActive);
    v.Int("LaserX", laser.LaserX);
    v.Int("LaserY", laser.LaserY);
    v.Int("LaserDirection", laser.LaserDirection);
    v.Int("LaserWide", laser.LaserWide);
    v.Int("LaserTall", laser.LaserTall);
    v.EndRecord();
  }
  v.EndTable();

  v.BeginTable("landmarks", kLandmarks, -1);
  for (int i = 0; i < kLandmarks; i++) {
    Landmark& mark = Landmarks[i];
    v.BeginRecord(i, -1);
    v.Int("LandmarkX", mark.LandmarkX);
    v.Int("LandmarkY", mark.LandmarkY);
    v.Int("LandmarkHP", mark.LandmarkHP);
    v.Int("LandmarkState", mark.LandmarkState);
    v.Int("LandmarkTimer", mark.LandmarkTimer);
    v.EndRecord();
  }
  v.EndTable();
}

}  // namespace engine
}  // namespace bellfire
