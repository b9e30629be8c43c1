// Clean drawing: frames in which the original look cuts a picture with another object's black
// box, run once as they are and once with clean drawing. The game runs the same both times; only
// the clean look shows the picture whole, and a picture taken off on purpose stays off in both.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/clean_drawing.h"
#include "engine/random.h"
#include "stages/stage7.h"
#include "tests/engine/stage_fixture.h"

namespace bellfire::testing {
namespace {

using engine::Alive;
using engine::BossKind;
using engine::Exploding;
using engine::StageScreen;

// A picture and where its top-left corner goes.
struct Seen {
  const host::Picture* picture = nullptr;
  int x = 0;
  int y = 0;
};

struct Case {
  const char* name;
  ScreenId screen;
  void (*setUp)(StageScreen& s, GameState& game);
  int frames;
  // Cut in the original look, whole in the clean one (after the last frame).
  Seen (*cut)(StageScreen& s, GameState& game);
  // Taken off on purpose in this frame: seen in neither look.
  Seen (*gone)(StageScreen& s, GameState& game);
  // Drawn over `cut` later in the frame: in the clean look only its object covers `cut`, never
  // the black around it.
  Seen (*over)(StageScreen& s, GameState& game) = nullptr;
};

void ShipAt(GameState& game, int x, int y) {
  game.PlayerX = x;
  game.PlayerY = y;
}

Seen Ship(StageScreen& s, GameState& game) {
  return {&s.Picture2, game.PlayerX - 30, game.PlayerY - 30};
}

Seen GameOverPicture(StageScreen& s, GameState&) { return {&s.Picture17, 150, 200}; }

// Member (g, m) at (x, y) in its explosion, `frames` frames before the end of picture `frame`.
void ExplosionAt(StageScreen& s, int g, int m, double x, double y, int frame, int frames) {
  engine::EnemySlot& e = s.Enemy[g][m];
  e.EnemyState = Exploding;
  e.EnemyKind = 0;
  e.EnemyX = x;
  e.EnemyY = y;
  e.EnemyFrame = frame;
  e.EnemyHP = 10 - frames;
}

const Case kCases[] = {
    {"stage 1: a bullet flying off cuts the ship with the box of its old place", ScreenId::Form2,
     [](StageScreen& s, GameState& game) {
       ShipAt(game, 300, 400);
       s.Bullet[5] = {1, 300, 360, 0, -10};
     },
     1, Ship, nullptr},
    {"stage 1: a missile that hits takes its box out of the enemy it hit", ScreenId::Form2,
     [](StageScreen& s, GameState& game) {
       ShipAt(game, 500, 450);
       engine::EnemySlot& e = s.Enemy[0][1];
       e.EnemyState = Alive;
       e.EnemyKind = 0;
       e.EnemyX = 200;
       e.EnemyY = 200;
       e.EnemyFrame = 3;  // flies right
       e.EnemyHP = 5;
       e.EnemyTimer = 100;
       game.MissileActive[0] = 1;
       game.MissileX[0] = 220;
       game.MissileY[0] = 235 + 18;
     },
     1,
     [](StageScreen& s, GameState&) {
       const engine::EnemySlot& e = s.Enemy[0][1];
       return Seen{&s.PictureKind[0][e.EnemyFrame], engine::CInt(e.EnemyX - 30),
                   engine::CInt(e.EnemyY - 30)};
     },
     [](StageScreen& s, GameState& game) {
       return Seen{&s.Picture3, game.MissileX[0] - 30, game.MissileY[0] - 30};
     }},
    {"stage 2: a bullet that hits the ship is taken off, with its box", ScreenId::Form3,
     [](StageScreen& s, GameState& game) {
       ShipAt(game, 300, 400);
       s.Bullet[7] = {1, 310, 380, 0, 1};
     },
     1, Ship,
     [](StageScreen& s, GameState&) {
       return Seen{&s.Picture5, engine::CInt(s.Bullet[7].BulletX - 15),
                   engine::CInt(s.Bullet[7].BulletY - 15)};
     }},
    {"stage 2: a landmark whose explosion ends blacks out an enemy's explosion", ScreenId::Form3,
     [](StageScreen& s, GameState& game) {
       ShipAt(game, 500, 450);
       ExplosionAt(s, 0, 1, 200, 200, 2, 5);
       engine::Landmark& mark = s.Landmarks[0];
       mark.LandmarkX = 200;
       mark.LandmarkY = 199;
       mark.LandmarkState = 11;
       mark.LandmarkTimer = 14;
     },
     1,
     [](StageScreen& s, GameState&) { return Seen{&s.Picture4[2], 170, 170}; }, nullptr},
    {"stage 3: the boss shot down blacks out a missile beside the one that hit it",
     ScreenId::Form4,
     [](StageScreen& s, GameState& game) {
       ShipAt(game, 300, 450);
       engine::EnemySlot& boss = s.Enemy[0][0];
       boss.EnemyState = Alive;
       boss.EnemyKind = BossKind;
       boss.EnemyX = 300;
       boss.EnemyY = 150;
       boss.EnemyHP = 1;
       boss.EnemyParamA = 1;
       boss.EnemyParamB = 1;
       for (int k : {0, 1}) game.MissileActive[k] = 1;
       game.MissileX[0] = 300;
       game.MissileY[0] = 200 + 18;
       game.MissileX[1] = 340;
       game.MissileY[1] = 180 + 18;
     },
     1,
     [](StageScreen& s, GameState& game) {
       return Seen{&s.Picture3, game.MissileX[1] - 30, game.MissileY[1] - 30};
     },
     [](StageScreen& s, GameState& game) {
       return Seen{&s.Picture3, game.MissileX[0] - 30, game.MissileY[0] - 30};
     }},
    {"stage 4: a bell caught leaves the box of its old place in the ship", ScreenId::Form5,
     [](StageScreen&, GameState& game) {
       ShipAt(game, 300, 400);
       game.BellState[0] = 1;
       game.BellX[0] = 300;
       game.BellY[0] = 380;
     },
     1, Ship, nullptr},
    {"stage 5: the last explosion frame of an enemy cuts the game-over picture", ScreenId::Form6,
     [](StageScreen& s, GameState&) {
       s.GameOver = 1;
       s.GameOverCountdown = 100;
       ExplosionAt(s, 1, 2, 300, 225, 5, 1);
     },
     1, GameOverPicture, nullptr},
    {"stage 6: a continue takes the game-over picture off", ScreenId::Form7,
     [](StageScreen& s, GameState&) {
       s.GameOver = 1;
       s.GameOverCountdown = 100;
       s.Input.ActionKey = ActionEnter;
     },
     1, nullptr, GameOverPicture},
    {"stage 3: an enemy bullet's black square cuts into the boss", ScreenId::Form4,
     [](StageScreen& s, GameState& game) {
       ShipAt(game, 300, 450);
       engine::EnemySlot& boss = s.Enemy[0][0];
       boss.EnemyState = Alive;
       boss.EnemyKind = BossKind;
       boss.EnemyX = 300;
       boss.EnemyY = 150;
       boss.EnemyHP = 100;
       boss.EnemyParamA = 1;
       boss.EnemyParamB = 1;
       s.Bullet[3] = {1, 310, 160, 0, 1};
     },
     1,
     [](StageScreen& s, GameState&) {
       const engine::EnemySlot& boss = s.Enemy[0][0];
       return Seen{&s.Picture16, engine::CInt(boss.EnemyX - 90), engine::CInt(boss.EnemyY - 90)};
     },
     nullptr,
     [](StageScreen& s, GameState&) {
       return Seen{&s.Picture5, engine::CInt(s.Bullet[3].BulletX - 15),
                   engine::CInt(s.Bullet[3].BulletY - 15)};
     }},
    {"stage 7: an airliner's black rectangle cuts the barrier band", ScreenId::Form8,
     [](StageScreen& screen, GameState& game) {
       auto& s = static_cast<stages::Form8&>(screen);
       ShipAt(game, 300, 450);
       s.BarrierState = 0;
       s.BarrierY = 150;
       s.BarrierScroll = 0;
       engine::Landmark& mark = s.Landmarks[0];
       mark.LandmarkX = 270;
       mark.LandmarkY = 150;
       mark.LandmarkState = 0;
       mark.LandmarkHP = 100;
     },
     1,
     [](StageScreen& screen, GameState&) {
       auto& s = static_cast<stages::Form8&>(screen);
       // The tile under the airliner's left half.
       return Seen{&s.Picture16, 240 - s.BarrierScroll, s.BarrierY - 30};
     },
     nullptr,
     [](StageScreen& s, GameState&) {
       const engine::Landmark& mark = s.Landmarks[0];
       return Seen{&s.Picture6, mark.LandmarkX - 60, mark.LandmarkY - 60};
     }},
    {"stage 7: the last explosion frame of an enemy cuts the all-clear picture", ScreenId::Form8,
     [](StageScreen& screen, GameState&) {
       auto& s = static_cast<stages::Form8&>(screen);
       s.BarrierState = 2;
       s.BarrierY = 500;
       s.Boss.CorePhase = 20;  // its explosion is over
       for (stages::FinalBossPart& p : s.Boss.Parts) p.PartState = 0;
       s.EndingStage = 2;
       s.EndingCounter = 100;
       s.AllClearY = 300;
       ExplosionAt(s, 0, 0, 300, 330, 5, 1);
     },
     1,
     [](StageScreen& screen, GameState&) {
       auto& s = static_cast<stages::Form8&>(screen);
       return Seen{&s.Picture19, 80, s.AllClearY};
     },
     nullptr},
};

class CleanDrawing : public StageFixture {
 protected:
  void TearDown() override {
    engine::SetCleanDrawing(false);
    StageFixture::TearDown();
  }

  struct Run {
    std::vector<std::string> frames;  // values, effects, music commands and boxes of each frame
    bool cutShows = false;
    bool goneShows = false;
  };

  // The screen loaded from scratch: a new back end (its effect buffers are numbered afresh), a
  // new game, and the generator as it was (the final stage draws at its set-up, before the stage
  // seeds it).
  StageScreen& Restart(ScreenId screen, bool clean) {
    engine::SetCleanDrawing(clean);
    screens.reset();
    backend = host::headless::HeadlessBackend();
    host::ResetHostState();
    Randomize(1);
    game = GameState{};
    ResetForNewGame(game);
    game.SoundSwitch = "ON";
    game.WaitSetting = 0;
    screens = std::make_unique<Screens>(game);
    return Load(screen);
  }

  Run Play(const Case& c, bool clean) {
    StageScreen& s = Restart(c.screen, clean);
    Quiet();
    c.setUp(s, game);
    Run run;
    for (int f = 0; f < c.frames; f++) {
      Frame();
      Digest d;
      VisitGameState(game, d);
      s.VisitState(d);
      for (const std::string& e : backend.played) d.out << "effect " << e << ';';
      for (const std::string& m : backend.mci) d.out << "mci " << m << ';';
      for (const auto& b : backend.boxes) d.out << "box " << b.message << ';';
      run.frames.push_back(d.out.str());
      backend.ClearRecords();
    }
    if (c.cut != nullptr) {
      const Seen seen = c.cut(s, game);
      run.cutShows = c.over != nullptr ? ShowsBeneath(seen, c.over(s, game))
                                       : Shows(*seen.picture, seen.x, seen.y);
    }
    if (c.gone != nullptr) {
      const Seen seen = c.gone(s, game);
      run.goneShows = Shows(*seen.picture, seen.x, seen.y);
    }
    return run;
  }

  // The object of `lower` shows wherever the object of `upper` does not cover it.
  bool ShowsBeneath(const Seen& lower, const Seen& upper) const {
    const host::Picture& field = stage->Picture1.Image;
    for (int py = 0; py < lower.picture->Height(); py++) {
      for (int px = 0; px < lower.picture->Width(); px++) {
        const int fx = lower.x + px;
        const int fy = lower.y + py;
        if (fx < 0 || fy < 0 || fx >= field.Width() || fy >= field.Height()) continue;
        if (!lower.picture->IsObject(px, py)) continue;
        const int ux = fx - upper.x;
        const int uy = fy - upper.y;
        if (ux >= 0 && uy >= 0 && ux < upper.picture->Width() && uy < upper.picture->Height() &&
            upper.picture->IsObject(ux, uy)) {
          continue;
        }
        if (field.At(fx, fy) != lower.picture->At(px, py)) return false;
      }
    }
    return true;
  }
};

TEST_F(CleanDrawing, ShowsWholeWhatTheOriginalLookCutsAndChangesNothingElse) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Run plain = Play(c, false);
    const Run clean = Play(c, true);
    ASSERT_EQ(plain.frames.size(), static_cast<std::size_t>(c.frames));
    ASSERT_EQ(clean.frames.size(), plain.frames.size());
    for (std::size_t f = 0; f < plain.frames.size(); f++) {
      const std::string& a = plain.frames[f];
      const std::string& b = clean.frames[f];
      const std::size_t at = std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin();
      EXPECT_EQ(a, b) << "frame " << f + 1 << " differs from: " << a.substr(at > 40 ? at - 40 : 0, 80);
    }
    if (c.cut != nullptr) {
      EXPECT_FALSE(plain.cutShows) << "the original look has no cut here";
      EXPECT_TRUE(clean.cutShows);
    }
    if (c.gone != nullptr) {
      EXPECT_FALSE(plain.goneShows);
      EXPECT_FALSE(clean.goneShows) << "taken off, yet shown";
    }
  }
}

// Each frame is painted on the empty playfield: nothing of earlier frames stays, a coloured box
// (the red part of the speed bar) is a picture like the sprites, and a black box draws nothing, so
// the ship shows whole in the black part of the bar, which covers it in the original look.
TEST_F(CleanDrawing, EachFrameIsPaintedOnTheEmptyPlayfield) {
  engine::SetCleanDrawing(true);
  StageScreen& s = Load(ScreenId::Form3);
  Quiet();
  ShipAt(game, 300, 420);
  s.Picture1.Image.FillBox(0, 0, 599, 479, host::QBColor(7));
  s.Input.ActionKey = ActionX;
  Frame();
  EXPECT_EQ(s.Picture1.Image.At(5, 5), host::QBColor(0));
  EXPECT_EQ(s.Picture1.Image.At(100, 400), host::QBColor(12));
  EXPECT_TRUE(Shows(s.Picture2, 270, 390));
}

// A frame blacks out only what the frame before painted, unless something else drew on the
// playfield since: each stage played with its enemies, bullets, bells, bosses and explosions
// looks, frame after frame, exactly as when every frame is painted on a playfield blacked out
// whole (which a dot drawn on it before each frame forces).
TEST_F(CleanDrawing, PaintsEachFrameAsOnAPlayfieldBlackedOutWhole) {
  struct Stage {
    ScreenId screen;
    int clock;  // where the stage starts (its boss near the end)
  };
  const Stage stages[] = {{ScreenId::Form2, 0},    {ScreenId::Form3, 2950}, {ScreenId::Form4, 0},
                          {ScreenId::Form5, 2950}, {ScreenId::Form6, 0},    {ScreenId::Form7, 2950},
                          {ScreenId::Form8, 0}};
  constexpr int kFrames = 400;
  for (const Stage& st : stages) {
    SCOPED_TRACE(static_cast<int>(st.screen));
    std::vector<std::uint64_t> looks[2];
    for (int whole = 0; whole < 2; whole++) {
      StageScreen& s = Restart(st.screen, true);
      s.StageClock = st.clock;
      for (int f = 0; f < kFrames; f++) {
        s.Input.ActionKey = ActionSpace;
        s.Input.MoveX = (f / 40) % 2 == 0 ? 1 : -1;
        s.Input.MoveY = (f / 100) % 3 == 0 ? -1 : ((f / 100) % 3 == 1 ? 1 : 0);
        if (game.Lives < 3) game.Lives = 5;
        if (whole == 1) s.Picture1.Image.FillBox(0, 0, 0, 0, host::QBColor(7));
        if (!Frame()) break;
        looks[whole].push_back(s.Picture1.Image.Hash());
      }
    }
    ASSERT_EQ(looks[0].size(), looks[1].size());
    EXPECT_GT(looks[0].size(), 100u);
    for (std::size_t f = 0; f < looks[0].size(); f++) {
      ASSERT_EQ(looks[0][f], looks[1][f]) << "frame " << f + 1;
    }
  }
}

// The same, picture by picture: sprites at the edges and past them, a picture taken back, a
// coloured box, frames with nothing, and a second playfield.
TEST(FramePictures, BlacksOutWhatTheFrameBeforePaintedAndNothingMore) {
  host::Picture sprite(12, 10, host::Rgb(90, 200, 30));
  sprite.FillBox(0, 0, 11, 1, 0);
  sprite.FillBox(0, 0, 2, 9, 0);
  sprite.FindBackground();
  struct Drawn {
    char kind;  // 's' a sprite, 'b' a box, 't' the sprite before taken back
    int x, y;
  };
  const std::vector<std::vector<Drawn>> frames = {
      {{'s', 10, 10}, {'s', 594, 475}, {'s', -5, -4}, {'b', 100, 200}},
      {{'s', 12, 10}, {'s', 598, 478}, {'s', -11, 30}},
      {{'s', 14, 12}, {'t', 14, 12}, {'b', 590, 470}},
      {},
      {{'s', 600, 480}, {'s', -12, -10}, {'s', 2000000000, -2000000000}},
      {{'s', 300, 240}},
      {},
  };
  engine::FramePictures pictures;
  engine::FramePictures whole;
  host::Picture playfield(600, 480, host::QBColor(0));
  host::Picture other(600, 480, host::QBColor(0));
  host::Picture expected(600, 480);
  for (int pass = 0; pass < 2; pass++) {
    for (std::size_t f = 0; f < frames.size(); f++) {
      SCOPED_TRACE(std::to_string(pass) + " frame " + std::to_string(f));
      // The second pass takes turns between two playfields.
      host::Picture& field = pass == 1 && f % 2 == 1 ? other : playfield;
      for (engine::FramePictures* p : {&pictures, &whole}) {
        for (const Drawn& d : frames[f]) {
          if (d.kind == 'b') {
            p->Box(d.x, d.y, d.x + 20, d.y + 8, host::QBColor(12));
          } else {
            p->Sprite(sprite, d.x, d.y);
            if (d.kind == 't') p->TakeBack(sprite, d.x, d.y);
          }
        }
      }
      pictures.Show(field);
      expected.FillBox(0, 0, 0, 0, host::QBColor(7));
      whole.Show(expected);
      ASSERT_EQ(field.Hash(), expected.Hash());
    }
  }
}

}  // namespace
}  // namespace bellfire::testing
