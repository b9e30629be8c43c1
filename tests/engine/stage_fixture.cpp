/*
 * Test support that builds a game on a headless host, puts one stage into a known state and reads
 * back the result. SetUp installs the back end before it creates the screens; Load then sets the
 * stage pointer that the quieting, launching, frame and drawing helpers go through, so it has to
 * come first. Calm builds on Load, and Still on Calm.
 */
#include "tests/engine/stage_fixture.h"

#include <algorithm>
#include <cmath>

#include "engine/random.h"
#include "platform/program_failure.h"

namespace bellfire::testing {

void StageFixture::SetUp() {
  host::SetProgramFolder(BELLFIRE_BIN_DIR);
  host::Install(&backend);
  host::ResetHostState();
  ClearProgramFailure();
  SetScriptedDraws(nullptr, 0);
  ResetForNewGame(game);
  game.SoundSwitch = "ON";
  game.WaitSetting = 0;
  screens = std::make_unique<Screens>(game);
}

void StageFixture::TearDown() {
  // The screens hold a reference to the game and go while the back end is still installed; the
  // stage pointer dangles from here until the next Load.
  screens.reset();
  host::Install(nullptr);
}

engine::StageScreen& StageFixture::Load(ScreenId id, std::uint32_t seed) {
  backend.SetSeed(seed);
  // The cast is unchecked, so id must name a stage screen.
  stage = static_cast<engine::StageScreen*>(&screens->Create(id));
  EXPECT_TRUE(stage->SetUpScreen()) << ProgramFailureMessage();
  stage->StartStage();
  backend.ClearRecords();
  return *stage;
}

void StageFixture::Quiet() {
  for (auto& group : stage->Group) group.GroupTick = -1000000;
  for (auto& mark : stage->Landmarks) mark.LandmarkY = -1000000;
}

engine::StageScreen& StageFixture::Calm(ScreenId id, std::uint32_t seed) {
  engine::StageScreen& s = Load(id, seed);
  Quiet();
  s.Invulnerability = -1000000;
  return s;
}

engine::StageScreen& StageFixture::Still(ScreenId id, std::uint32_t seed) {
  engine::StageScreen& s = Calm(id, seed);
  for (auto& group : s.Enemy) {
    for (auto& member : group) member.EnemyUsedInWave = 1;
  }
  return s;
}

void StageFixture::MissileAt(int k, int x, int y) {
  game.MissileActive[k] = 1;
  game.MissileX[k] = x;
  // A missile climbs 18 in its move: for y = 200 it is stored at 218 and stands at 200 in the next
  // frame.
  game.MissileY[k] = y + 18;
}

int StageFixture::Frames(int n) {
  for (int i = 0; i < n; i++) {
    // The frame that ends the stage counts too: if the third of 10 returns false, the result is 3.
    if (!Frame()) return i + 1;
  }
  return n;
}

void StageFixture::LaunchKind(int g, int m, int k, double groupX, double groupY, int side,
                              const std::vector<double>& draws) {
  engine::StageScreen& s = *stage;
  engine::EnemyGroup& group = s.Group[g];
  group.GroupX = groupX;
  group.GroupY = groupY;
  group.GroupSide = side;
  group.GroupSpawnReady = 1;
  engine::EnemySlot& e = s.Enemy[g][m];
  e = {};
  e.EnemyKind = k;
  SetScriptedDraws(draws.data(), static_cast<int>(draws.size()));
  const long before = RndDrawCount();
  s.Data.spawner[k](s, g, m);
  // Too few or too many draws both fail here, so a changed spawner cannot go unnoticed.
  EXPECT_EQ(RndDrawCount() - before, static_cast<long>(draws.size()));
  SetScriptedDraws(nullptr, 0);
  EXPECT_EQ(e.EnemyState, engine::Alive);
}

void StageFixture::LaunchParked(int g, int m, int k, double groupX, double groupY, int side,
                                const std::vector<double>& draws) {
  LaunchKind(g, m, k, groupX, groupY, side, draws);
  stage->Group[g].GroupTick = -1000000;
}

void StageFixture::Aim(int g, int m, int slot) {
  const engine::EnemySlot& e = stage->Enemy[g][m];
  MissileAt(slot, static_cast<int>(std::lround(e.EnemyX)),
            static_cast<int>(std::lround(e.EnemyY)));
}

int StageFixture::UntilGone(int g, int m, int limit) {
  int f = 0;
  // A member already gone gives 0; one that outlasts the run gives limit.
  while (stage->Enemy[g][m].EnemyState == engine::Alive && f < limit) {
    Frame();
    f++;
  }
  return f;
}

int StageFixture::Played(const std::string& stem) const {
  return static_cast<int>(std::count(backend.played.begin(), backend.played.end(), stem));
}

bool StageFixture::Shows(const host::Picture& picture, int x, int y) const {
  const host::Picture& field = stage->Picture1.Image;
  for (int py = 0; py < picture.Height(); py++) {
    for (int px = 0; px < picture.Width(); px++) {
      const int fx = x + px;
      const int fy = y + py;
      // Parts beyond the playfield's edge are skipped, so a picture wholly outside counts as
      // shown.
      if (fx < 0 || fy < 0 || fx >= field.Width() || fy >= field.Height()) continue;
      if (!picture.IsObject(px, py)) continue;
      if (field.At(fx, fy) != picture.At(px, py)) return false;
    }
  }
  return true;
}

}  // namespace bellfire::testing
