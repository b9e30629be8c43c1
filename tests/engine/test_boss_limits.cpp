// A boss that the sideways shift has carried beyond its roaming box heads back inside it, on a
// spray stage and on a fan stage, and then stays inside for good.
#include "tests/engine/stage_fixture.h"

namespace bellfire::testing {
namespace {

using engine::Alive;
using engine::BossKind;

class BossLimits : public StageFixture {
 protected:
  // The boss of group 0 roaming from (x, y) in the directions (dx, dy); the ship out of harm's
  // way and standing still, so nothing shifts the world.
  engine::EnemySlot& Roaming(ScreenId id, double x, double y, int dx, int dy) {
    engine::StageScreen& s = Load(id);
    Quiet();
    s.Invulnerability = -1000000;
    engine::EnemySlot& e = s.Enemy[0][0];
    e = {};
    e.EnemyState = Alive;
    e.EnemyKind = BossKind;
    e.EnemyX = x;
    e.EnemyY = y;
    e.EnemyHP = 200;
    e.EnemyParamA = dx;
    e.EnemyParamB = dy;
    e.EnemyParamD = id == ScreenId::Form2 ? -60 : 0;
    return e;
  }
};

TEST_F(BossLimits, CarriedOutsideComesBackAndStays) {
  struct Case {
    ScreenId stage;
    double x, y;
    int dx, dy;
  } cases[] = {
      {ScreenId::Form2, 600, 100, 1, 1},  {ScreenId::Form2, 600, 100, -1, 1},
      {ScreenId::Form2, 0, 100, -1, -1},  {ScreenId::Form2, 0, 100, 1, 1},
      {ScreenId::Form2, 300, 420, 1, 1},  {ScreenId::Form4, 600, 100, 1, 1},
      {ScreenId::Form4, 0, 100, -1, 1},   {ScreenId::Form4, 300, -200, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "stage screen " << static_cast<int>(c.stage) << " from ("
                                    << c.x << ", " << c.y << ") heading (" << c.dx << ", "
                                    << c.dy << ")");
    const engine::EnemySlot& e = Roaming(c.stage, c.x, c.y, c.dx, c.dy);
    auto inside = [&] {
      return e.EnemyX >= 85 && e.EnemyX <= 515 && e.EnemyY >= -95 && e.EnemyY <= 295;
    };
    int back = -1;
    for (int f = 1; f <= 30 && back < 0; f++) {
      Frame();
      if (inside()) back = f;
    }
    ASSERT_GE(back, 1) << "still at (" << e.EnemyX << ", " << e.EnemyY << ") after 30 frames";
    // Several roaming and attacking turns: it never leaves again.
    for (int f = 0; f < 600; f++) {
      Frame();
      ASSERT_EQ(e.EnemyState, Alive);
      ASSERT_TRUE(inside()) << "left again at (" << e.EnemyX << ", " << e.EnemyY << ")";
    }
    TearDown();
    SetUp();
  }
}

}  // namespace
}  // namespace bellfire::testing
