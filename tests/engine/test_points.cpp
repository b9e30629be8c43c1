// Points by kind, for every stage: destroying a member pays its kind's points, requests a bell
// where the group was wiped out, and plays Crash1. On stages 2 and 3 the member is also launched
// by its own spawner and destroyed by a missile in a frame, through its kind's handler.
#include <gtest/gtest.h>

#include <vector>

#include "stages/stages.h"
#include "tests/engine/stage_fixture.h"

namespace bellfire::testing {
namespace {

using engine::Alive;
using engine::Exploding;

struct StagePoints {
  ScreenId screen;
  int kinds;  // kinds 0 .. kinds − 1 exist, and waves draw from them
  int points[engine::kKindSlots];
  // The kinds (a bit each) that are also launched and destroyed through their handlers, and the
  // draws that launch each kind through its spawner.
  int viaHandlers;
  std::vector<double> launchDraws[engine::kKindSlots];
};

const StagePoints kPoints[] = {
    {ScreenId::Form2, 6, {30, 30, 40, 40, 30, 50}, 0, {}},
    {ScreenId::Form3, 6, {120, 100, 150, 180, 220, 80}, 0b111111,
     {{}, {}, {0.9, 0.0, 0.5}, {}, {}, {0.5, 0.0}}},
    {ScreenId::Form4, 6, {50, 40, 120, 150, 300, 180}, 0b101111,
     {{}, {}, {0.0, 0.5}, {}, {}, {0.5}}},
    {ScreenId::Form5, 6, {60, 250, 180, 150, 200, 40}, 0, {}},
    {ScreenId::Form6, 6, {80, 120, 400, 250, 300, 180}, 0, {}},
    {ScreenId::Form7, 6, {180, 220, 60, 150, 300, 120}, 0, {}},
    {ScreenId::Form8, 2, {80, 150, 0, 0, 0, 0}, 0, {}},
};

// A kind with a handler that waves never draw never appears, and a drawn kind without one launches
// members that do nothing: the kinds that exist are exactly the kinds drawn.
TEST(StageKinds, TheKindsThatExistAreTheKindsDrawn) {
  for (const StagePoints& row : kPoints) {
    const engine::StageData* data = nullptr;
    for (int stage = 1; stage <= 7; stage++) {
      if (stages::StageDataOf(stage)->screen == row.screen) data = stages::StageDataOf(stage);
    }
    ASSERT_NE(data, nullptr);
    SCOPED_TRACE(data->folder);
    EXPECT_EQ(data->kindsDrawn, row.kinds);
    for (int k = 0; k < engine::kKindSlots; k++) {
      EXPECT_EQ(data->kindHandler[k] != nullptr, k < data->kindsDrawn) << "kind " << k;
      EXPECT_EQ(data->spawner[k] != nullptr, k < data->kindsDrawn) << "kind " << k;
    }
  }
}

// Played from its start, each stage launches every kind it has: a kind that the data gives a
// handler but the waves never draw would pass every test of the kind itself and never appear.
// Which kinds a game meets is chance, so each stage is played with a few seeds, through the
// ordinary waves (3000 frames), until all of its kinds have come.
class KindsInPlay : public StageFixture {};

TEST_F(KindsInPlay, EveryStageLaunchesEachOfItsKinds) {
  for (int stage = 1; stage <= 7; stage++) {
    const engine::StageData& data = *stages::StageDataOf(stage);
    SCOPED_TRACE(data.folder);
    bool seen[engine::kKindSlots] = {};
    int missing = data.kindsDrawn;
    for (std::uint32_t seed = 1; seed <= 4 && missing > 0; seed++) {
      SetUp();
      engine::StageScreen& s = Load(data.screen, seed);
      s.Invulnerability = -1000000;
      for (int f = 0; f < 3000 && missing > 0 && Frame(); f++) {
        for (int g = 0; g < engine::kGroups; g++) {
          for (int m = 0; m < engine::kMembers; m++) {
            const engine::EnemySlot& e = s.Enemy[g][m];
            if (e.EnemyState != Alive || e.EnemyKind < 0 || e.EnemyKind >= engine::kKindSlots) continue;
            EXPECT_NE(data.kindHandler[e.EnemyKind], nullptr) << "kind " << e.EnemyKind;
            if (!seen[e.EnemyKind]) missing--;
            seen[e.EnemyKind] = true;
          }
        }
      }
      TearDown();
    }
    for (int k = 0; k < engine::kKindSlots; k++) {
      if (data.kindHandler[k] != nullptr) {
        EXPECT_TRUE(seen[k]) << "kind " << k << " never launched";
      }
    }
  }
}

class PointsByKind : public StageFixture {
 protected:
  engine::StageScreen& StillFromZero(ScreenId screen) {
    engine::StageScreen& s = Still(screen);
    game.Score = 0;
    return s;
  }
};

TEST_F(PointsByKind, EveryStageEveryKind) {
  for (const StagePoints& row : kPoints) {
    for (int k = 0; k < row.kinds; k++) {
      SCOPED_TRACE(::testing::Message() << ScreenName(row.screen) << " kind " << k);
      // The hit test itself, on a member placed by hand.
      engine::StageScreen& s = StillFromZero(row.screen);
      EXPECT_EQ(s.ScoreByKind[k], row.points[k]);
      engine::EnemySlot& e = s.Enemy[0][0];
      e = {};
      e.EnemyState = Alive;
      e.EnemyKind = k;
      e.EnemyX = 300;
      e.EnemyY = 200;
      e.EnemyHP = 1;
      game.MissileActive[0] = 1;
      game.MissileX[0] = 300;
      game.MissileY[0] = 200;
      s.CheckMemberHits(0, 0);
      EXPECT_EQ(e.EnemyState, Exploding);
      EXPECT_EQ(game.Score, row.points[k]);
      EXPECT_EQ(game.MissileActive[0], 0);
      EXPECT_EQ(s.BellRequest, 1);
      EXPECT_EQ(s.BellSpawnX, 300);
      EXPECT_EQ(s.BellSpawnY, 200);
      EXPECT_EQ(Played("Crash1"), 1);

      if ((row.viaHandlers & (1 << k)) == 0) continue;
      // Launched by its spawner and met by a missile in the next frame: each of these kinds'
      // first move stays within 30 pixels of where it was launched.
      engine::StageScreen& t = StillFromZero(row.screen);
      LaunchKind(0, 0, k, 300, 200, 0, row.launchDraws[k]);
      t.Enemy[0][0].EnemyHP = 1;
      MissileAt(0, static_cast<int>(t.Enemy[0][0].EnemyX), static_cast<int>(t.Enemy[0][0].EnemyY));
      Frame();
      EXPECT_EQ(t.Enemy[0][0].EnemyState, Exploding);
      EXPECT_EQ(game.Score, row.points[k]);
    }
  }
}

}  // namespace
}  // namespace bellfire::testing
