// The flow of a stage: the order of the phases, the death sequence, respawn, game over, continue,
// the speed keys, the hand-over to the next stage and a replay.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/random.h"
#include "platform/program_failure.h"
#include "platform/state_visitor.h"
#include "tests/engine/stage_fixture.h"

namespace bellfire::testing {
namespace {

using engine::Alive;

class Flow : public StageFixture {};

// What a later phase draws covers what an earlier one drew, at the same place.
TEST_F(Flow, LaterPhasesDrawOverEarlierOnes) {
  engine::StageScreen& s = Load(ScreenId::Form3);
  Quiet();
  s.Invulnerability = -1000;  // nothing may hit the ship here
  const int px = game.PlayerX, py = game.PlayerY;

  // Phase 7 (missile) over phase 6 (ship): a missile launched the frame before sits on the ship.
  game.MissileActive[0] = 1;
  game.MissileX[0] = px;
  game.MissileY[0] = py + 18;
  Frame();
  EXPECT_TRUE(Shows(s.Picture3, px - 30, py - 30));

  // Phase 11 (landmark) over phase 9 (enemy) and phase 6 (ship).
  game.MissileActive[0] = 0;
  s.Landmarks[0] = {px, py - 1, 5, 0, 0};
  Frame();
  EXPECT_TRUE(Shows(s.Picture6, px - 60, py - 60));

  // Phase 12 (bullet) over phase 11 (landmark).
  s.Landmarks[0].LandmarkY = py - 1;
  s.Bullet[7] = {1, double(px), double(py), 0, 0};
  Frame();
  EXPECT_TRUE(Shows(s.Picture5, px - 15, py - 15));

  // Phase 14 (bell) over phase 12 (bullet), with the ship out of the bell's reach.
  s.Landmarks[0].LandmarkY = -100000;
  game.BellState[1] = 1;
  game.BellX[1] = 100;
  game.BellY[1] = 195;
  game.BellDX[1] = 0;
  game.BellDY[1] = 5;
  s.Bullet[8] = {1, 100, 200, 0, 0};
  Frame();
  EXPECT_TRUE(Shows(s.Picture9, 70, 170));

  // Phase 1 (game-over picture) is covered by later phases and restored the next frame.
  s.GameOver = 1;
  s.GameOverCountdown = 100;
  s.Bullet[9] = {1, 200, 210, 0, 0};
  Frame();
  EXPECT_TRUE(Shows(s.Picture5, 185, 195));
  s.Bullet[9].BulletActive = 0;
  s.EraseBox(200, 210, 16);
  Frame();
  EXPECT_TRUE(Shows(s.Picture17, 150, 200));
}

// A fatal hit found in frame F: small explosion frame 0 in F+1..F+9, then frames 1..5 for ten
// frames each, Crash1 at every change and at the end, and in F+60 the ship is back at (300,400).
TEST_F(Flow, DeathSequenceTimingAndRespawn) {
  engine::StageScreen& s = Load(ScreenId::Form3);
  Quiet();
  game.PlayerX = 120;
  game.PlayerY = 300;
  s.PlayerHit = 1;  // found in frame F = 0
  std::vector<int> steps;
  for (int f = 1; f <= 60; f++) {
    Frame();
    steps.push_back(s.DeathStep);
    if (f < 60) {
      EXPECT_EQ(game.PlayerX, 120) << f;
      EXPECT_EQ(s.DeathStep, 1 + f / 10) << f;
      EXPECT_TRUE(Shows(s.Picture4[s.DeathStep - 1], 90, 270)) << f;
    }
    EXPECT_EQ(Played("Crash1"), f / 10) << f;
  }
  EXPECT_EQ(s.DeathStep, 0);
  EXPECT_EQ(game.Lives, 4);
  EXPECT_EQ(game.PlayerX, 300);
  EXPECT_EQ(game.PlayerY, 400);
  EXPECT_EQ(game.Energy, 100);
  EXPECT_EQ(s.Label2.Caption, "4");
  // Controlled again in that same frame: it was drawn at the respawn point.
  EXPECT_TRUE(Shows(s.Picture2, 270, 370));
}

// After a respawn the ship is protected in the respawn frame and the 98 after it; the 100th
// frame is the first in which a hit counts. Holding fire launches from (300,370) meanwhile.
TEST_F(Flow, ProtectedFramesAfterRespawn) {
  engine::StageScreen& s = Load(ScreenId::Form3);
  Quiet();
  s.PlayerHit = 1;
  Frames(59);
  s.Input.ActionKey = ActionSpace;
  Frame();  // the respawn frame
  ASSERT_EQ(s.DeathStep, 0);
  EXPECT_EQ(game.MissileActive[0], 1);
  EXPECT_EQ(game.MissileY[0], 370);
  s.Input.ActionKey = 0;
  int firstHit = 0;
  for (int f = 0; f < 120 && firstHit == 0; f++) {
    s.Bullet[10] = {1, 300, 400, 0, 0};  // a bullet on the ship every frame
    Frame();
    if (game.Energy < 100) firstHit = f + 1;  // frames counted from the respawn frame = 0
  }
  EXPECT_EQ(firstHit, 99);  // frames 0..98 protected, frame 99 is the 100th
  EXPECT_EQ(game.Energy, 90);
}

TEST_F(Flow, EnergyAtZeroKillsOnlyWithTheNextDamage) {
  engine::StageScreen& s = Load(ScreenId::Form3);
  game.Energy = 5;
  s.ChangeEnergy(10);
  EXPECT_EQ(game.Energy, 0);
  EXPECT_EQ(s.PlayerHit, 0);
  s.ChangeEnergy(-3);  // gains never kill
  s.ChangeEnergy(3);
  EXPECT_EQ(s.PlayerHit, 0);
  s.ChangeEnergy(1);
  EXPECT_EQ(s.PlayerHit, 1);
  game.Energy = 199;
  s.ChangeEnergy(-5);
  EXPECT_EQ(game.Energy, 200);
}

// Losing the last ship: the picture every frame, the countdown of 200 and back to the title with
// the music stopped; Enter continues with a fresh score while the stage carries on.
TEST_F(Flow, GameOverCountdownAndContinue) {
  for (bool pressEnter : {false, true}) {
    SCOPED_TRACE(pressEnter ? "continue" : "countdown");
    engine::StageScreen& s = Load(ScreenId::Form3);
    Quiet();
    game.Lives = 1;
    game.Score = 1234;
    s.PlayerHit = 1;
    Frames(60);
    ASSERT_EQ(s.GameOver, 1);
    EXPECT_EQ(s.GameOverCountdown, 200);
    EXPECT_EQ(game.Lives, 0);
    const int clock = s.StageClock;
    if (pressEnter) {
      Frames(50);
      s.Input.ActionKey = ActionEnter;
      ASSERT_TRUE(Frame());
      EXPECT_EQ(s.GameOver, 0);
      EXPECT_EQ(game.Lives, 5);
      EXPECT_EQ(game.Score, 0);
      EXPECT_EQ(s.Label1.Caption, "0");
      EXPECT_EQ(game.Energy, 100);
      EXPECT_EQ(s.StageClock, clock + 51);
      EXPECT_LT(s.Invulnerability, 0);
      EXPECT_TRUE(Shows(s.Picture2, 270, 370));
    } else {
      EXPECT_EQ(Frames(199), 199);
      backend.ClearRecords();
      EXPECT_FALSE(Frame());
      EXPECT_TRUE(s.Leaving());
      EXPECT_EQ(s.LeavingTo(), ScreenId::Form1);
      EXPECT_EQ(backend.mci, (std::vector<std::string>{"stop Media", "close Media"}));
    }
  }
}

// Enter in the frame in which the countdown runs out is not looked at.
TEST_F(Flow, CountdownEndingBeatsEnter) {
  engine::StageScreen& s = Load(ScreenId::Form3);
  s.GameOver = 1;
  s.GameOverCountdown = 1;
  s.Input.ActionKey = ActionEnter;
  EXPECT_FALSE(Frame());
  EXPECT_EQ(s.LeavingTo(), ScreenId::Form1);
  EXPECT_EQ(s.GameOver, 1);
}

// The stage end waits while the game-over picture is up: the next stage never starts without
// ships. Enter continues and hands over in that frame; the countdown still leads to the title.
TEST_F(Flow, StageEndDuringGameOverWaitsForTheAnswer) {
  for (bool pressEnter : {false, true}) {
    SCOPED_TRACE(pressEnter ? "continue" : "countdown");
    engine::StageScreen& s = Load(ScreenId::Form3);
    Quiet();
    s.GameOver = 1;
    s.GameOverCountdown = 150;
    game.Lives = 0;
    s.StageClock = -110;
    EXPECT_EQ(Frames(100), 100);
    EXPECT_EQ(s.StageClock, -101);
    if (pressEnter) {
      s.Input.ActionKey = ActionEnter;
      EXPECT_FALSE(Frame());
      EXPECT_EQ(s.LeavingTo(), ScreenId::Form4);
      EXPECT_EQ(game.Lives, 5);
    } else {
      EXPECT_EQ(Frames(100), 50);
      EXPECT_EQ(s.LeavingTo(), ScreenId::Form1);
    }
  }
}

TEST_F(Flow, SpeedKeysAndWaitBar) {
  engine::StageScreen& s = Load(ScreenId::Form3);
  Quiet();
  game.WaitSetting = 300;
  s.Input.ActionKey = ActionX;
  Frames(5);
  EXPECT_EQ(game.WaitSetting, 305);
  EXPECT_EQ(game.WaitBarTimer, 49);
  s.Input.ActionKey = 0;
  Frames(47);
  EXPECT_EQ(game.WaitBarTimer, 2);
  EXPECT_EQ(s.Picture1.Image.At(300, 420), host::QBColor(12));
  Frame();
  EXPECT_EQ(game.WaitBarTimer, 1);
  EXPECT_EQ(s.Picture1.Image.At(300, 420), host::QBColor(0));
  game.WaitSetting = 1;
  s.Input.ActionKey = ActionZ;
  Frames(3);
  EXPECT_EQ(game.WaitSetting, 0);
  game.WaitSetting = 400;
  game.WaitBarTimer = 0;
  s.Input.ActionKey = ActionX;
  Frame();
  EXPECT_EQ(game.WaitSetting, 400);
  EXPECT_EQ(game.WaitBarTimer, 0);
}

// Both busy counts really run: the reference clock is charged 100 ns a count.
TEST_F(Flow, FramePauseAndFreeSlotDelayAreCounted) {
  engine::StageScreen& s = Load(ScreenId::Form3);
  Quiet();
  game.SoundSwitch = "OFF";  // no MCI cost
  game.WaitSetting = 3;
  s.Enemy[0][1].EnemyState = engine::Exploding;  // 7 free members
  s.Bullet[2].BulletActive = 1;                 // 4 free low bullet slots
  s.Bullet[2].BulletY = 100;
  s.Bullet[15].BulletActive = 1;                // high slots do not count
  s.Bullet[15].BulletY = 100;
  const std::int64_t before = host::ReferenceNanos();
  Frame();
  const std::int64_t counts = 3001 + 501 * (7 + 4);
  EXPECT_EQ(host::ReferenceNanos() - before, counts * host::kBusyCountCostNs + host::kEventPumpCostNs);
}

// Every slot of stages 1 to 6 holds its own stage's file (a picture of another stage in its place
// is a fault), with the stage's score table, kinds and boss.
TEST_F(Flow, EveryStageLoadsItsOwnPicturesScoresAndBoss) {
  struct Case {
    ScreenId screen;
    const char* folder;
    const char* landmark;
    const char* boss;
    std::vector<int> scores;
    engine::BossAttack attack;
    bool bossLasers;
  };
  const Case cases[] = {
      {ScreenId::Form2, "stage1", "モアイ像.JPG", "ボス1.JPG", {30, 30, 40, 40, 30, 50},
       engine::BossAttack::Spray, false},
      {ScreenId::Form3, "stage2", "自由の女神.JPG", "ボス２.JPG", {120, 100, 150, 180, 220, 80},
       engine::BossAttack::Spray, false},
      {ScreenId::Form4, "stage3", "バラの花.JPG", "ボス３.JPG", {50, 40, 120, 150, 300, 180},
       engine::BossAttack::Fan, false},
      {ScreenId::Form5, "stage4", "アリジゴク.JPG", "ボス４.JPG", {60, 250, 180, 150, 200, 40},
       engine::BossAttack::Fan, false},
      {ScreenId::Form6, "stage5", "大仏.JPG", "ボス５.JPG", {80, 120, 400, 250, 300, 180},
       engine::BossAttack::Spray, true},
      {ScreenId::Form7, "stage6", "ダルマ.JPG", "ボス６.JPG", {180, 220, 60, 150, 300, 120},
       engine::BossAttack::Fan, true},
  };
  for (const Case& c : cases) {
    SetUp();
    engine::StageScreen& s = Load(c.screen);
    const std::string folder = c.folder;
    std::vector<std::pair<const host::Picture*, std::string>> slots = {
        {&s.Picture6, folder + "/" + c.landmark}, {&s.Picture16, folder + "/" + c.boss}};
    for (int k = 0; k < engine::kKindSlots; k++) {
      for (int f = 0; f < 4; f++) {
        slots.push_back({&s.PictureKind[k][f], folder + "/敵" + std::to_string(k + 1) + "-" +
                                                   std::to_string(f) + ".JPG"});
      }
      EXPECT_NE(s.Data.kindHandler[k], nullptr) << folder << " kind " << k;
      EXPECT_NE(s.Data.spawner[k], nullptr) << folder << " kind " << k;
    }
    for (const auto& [slot, file] : slots) {
      host::Picture expected;
      std::string error;
      ASSERT_TRUE(host::LoadPicture(file, expected, error)) << error;
      EXPECT_EQ(slot->Pixels(), expected.Pixels()) << file;
    }
    EXPECT_EQ(std::vector<int>(s.ScoreByKind, s.ScoreByKind + engine::kKindSlots), c.scores) << folder;
    EXPECT_EQ(s.Data.bossAttack, c.attack) << folder;
    EXPECT_EQ(s.Data.bossLasers, c.bossLasers) << folder;
    TearDown();
  }
}

// Form2 hands over to Form3: the music stops, Form3's set-up closes Form2, and the missiles and
// bells in flight fly on at the same place.
TEST_F(Flow, HandOverToTheNextStage) {
  struct Case {
    ScreenId from, to;
  };
  for (const Case& c : {Case{ScreenId::Form2, ScreenId::Form3}, Case{ScreenId::Form3, ScreenId::Form4},
                        Case{ScreenId::Form4, ScreenId::Form5}, Case{ScreenId::Form5, ScreenId::Form6},
                        Case{ScreenId::Form6, ScreenId::Form7}, Case{ScreenId::Form7, ScreenId::Form8}}) {
    SetUp();
    struct Observer : ScreenObserver {
      ScreenId to;
      std::vector<std::string> loaded;
      bool HandedOver(Screen&, ScreenId next) override {
        loaded.push_back(ScreenName(next));
        return next == to;
      }
    } observer;
    observer.to = c.to;
    bool previousOpenAtNext = true;
    int missileYAtStart = 0;
    std::vector<std::string> mciBeforeNext;
    backend.loopStarting = [&](host::Form& form) {
      auto& s = static_cast<engine::StageScreen&>(form);
      if (s.Id() == c.from) {
        s.StageClock = -102;
        game.MissileActive[2] = 1;
        game.MissileX[2] = 200;
        game.MissileY[2] = 300;
        game.BellState[0] = 1;
        game.BellX[0] = 500;
        game.BellY[0] = 100;
        game.BellDX[0] = 0;
        game.BellDY[0] = 0;
      } else {
        previousOpenAtNext = screens->IsOpen(c.from);
        missileYAtStart = game.MissileY[2];
        mciBeforeNext = backend.mci;
        backend.SetScript({{backend.nextFrame + 3, host::headless::ScriptedEvent::Type::Click, 0}});
      }
    };
    RunProgram(*screens, c.from, &observer);
    const std::string to = ScreenName(c.to);
    EXPECT_EQ(observer.loaded, (std::vector<std::string>{to, "End"})) << to;
    EXPECT_FALSE(previousOpenAtNext) << to;
    EXPECT_EQ(missileYAtStart, 300 - 2 * 18) << to;  // two frames before, then straight on
    // The last frame stops the music, then the next screen's start opens the stage music again.
    const std::vector<std::string> tail = {"stop Media", "close Media", "close media",
                                           "Open Music1.mid alias Media", "play Media"};
    ASSERT_GE(mciBeforeNext.size(), tail.size()) << to;
    EXPECT_EQ(std::vector<std::string>(mciBeforeNext.end() - 5, mciBeforeNext.end()), tail) << to;
    EXPECT_EQ(game.BellState[0], 1) << to;
    TearDown();
  }
}

// A picture that cannot be loaded stops the screen at its load with a box naming the file.
TEST_F(Flow, MissingPictureStopsTheLoad) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / "bellfire-missing-picture";
  fs::remove_all(folder);
  for (const auto& entry : fs::recursive_directory_iterator(BELLFIRE_BIN_DIR)) {
    std::string ext = entry.path().extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!entry.is_regular_file() || ext != ".jpg") continue;
    const fs::path to = folder / fs::relative(entry.path(), BELLFIRE_BIN_DIR);
    fs::create_directories(to.parent_path());
    fs::copy_file(entry.path(), to);
  }
  fs::remove(folder / "stage1" / "敵3-2.JPG");
  host::SetProgramFolder(folder.string());
  Screen& screen = screens->Create(ScreenId::Form2);
  EXPECT_EQ(screen.Form_Load(), ScreenId::End);
  EXPECT_TRUE(ProgramFailed());
  ASSERT_EQ(backend.boxes.size(), 1u);
  EXPECT_NE(backend.boxes[0].message.find("敵3-2.JPG"), std::string::npos);
  // A picture that is not a JPEG at all is refused the same way.
  ClearProgramFailure();
  backend.ClearRecords();
  { std::ofstream(folder / "stage1" / "敵3-2.JPG") << "not a picture"; }
  Screen& again = screens->Create(ScreenId::Form2);
  EXPECT_EQ(again.Form_Load(), ScreenId::End);
  EXPECT_TRUE(ProgramFailed());
  ASSERT_EQ(backend.boxes.size(), 1u);
  EXPECT_NE(backend.boxes[0].message.find("敵3-2.JPG"), std::string::npos);
  fs::remove_all(folder);
}

// Sprites and boxes far outside the playfield are clipped, never written out of bounds.
TEST_F(Flow, DrawingFarOutsideIsClipped) {
  engine::StageScreen& s = Load(ScreenId::Form3);
  const std::uint64_t before = s.Picture1.Image.Hash();
  s.DrawSprite(s.Picture16, -1e6, 1e6, 90);
  s.DrawSprite(s.Picture16, 1e6, -1e6, 90);
  s.EraseBox(1e6, 1e6, 61);
  EXPECT_EQ(s.Picture1.Image.Hash(), before);
  s.DrawSprite(s.Picture16, -80, -80, 90);  // partly inside: its lower right corner shows
  EXPECT_EQ(s.Picture1.Image.At(0, 0), s.Picture16.At(170, 170));
}

// Round half to even when a centre is converted for drawing.
TEST_F(Flow, PositionsRoundHalfToEven) {
  engine::StageScreen& s = Load(ScreenId::Form3);
  EXPECT_EQ(engine::CInt(2.5), 2);
  EXPECT_EQ(engine::CInt(3.5), 4);
  EXPECT_EQ(engine::CInt(-12.5), -12);
  s.Picture1.Image.FillBox(0, 0, 599, 479, 0);
  s.DrawSprite(s.Picture5, 17.5, 40, 15);  // corner 2.5 → 2
  EXPECT_TRUE(Shows(s.Picture5, 2, 25));
  s.Picture1.Image.FillBox(0, 0, 599, 479, 0);
  s.DrawSprite(s.Picture5, 18.5, 40, 15);  // corner 3.5 → 4
  EXPECT_TRUE(Shows(s.Picture5, 4, 25));
}

// Same seed and same keys give the same frames, values and pixels.
std::vector<std::string> Replay(host::headless::HeadlessBackend& backend) {
  host::Install(&backend);
  host::ResetHostState();
  GameState game;
  ResetForNewGame(game);
  game.SoundSwitch = "ON";
  game.Lives = 50;  // no game over within the run
  Screens screens(game);
  std::vector<std::string> frames;
  using Event = host::headless::ScriptedEvent;
  std::vector<Event> keys = {{5, Event::Type::KeyDown, 32},  {40, Event::Type::KeyDown, 37},
                             {90, Event::Type::KeyDown, 39}, {200, Event::Type::KeyUp, 39},
                             {260, Event::Type::KeyDown, 38}, {900, Event::Type::Click, 0}};
  backend.SetScript(keys);
  backend.nextFrame = 1;
  backend.SetSeed(4242);
  backend.afterPump = [&](long) {
    Digest d;
    VisitGameState(game, d);
    screens.Current()->VisitState(d);
    d.out << "rnd" << RndDrawCount() << "pix" << backend.Playfield()->Hash();
    frames.push_back(d.out.str());
  };
  RunProgram(screens, ScreenId::Form2, nullptr);
  backend.afterPump = nullptr;
  return frames;
}

TEST_F(Flow, DeterministicReplay) {
  screens.reset();
  host::headless::HeadlessBackend firstBackend, secondBackend;
  const std::vector<std::string> first = Replay(firstBackend);
  const long drawsBefore = RndDrawCount();
  const std::vector<std::string> second = Replay(secondBackend);
  host::Install(&backend);
  ASSERT_EQ(first.size(), 900u);
  ASSERT_EQ(second.size(), first.size());
  for (std::size_t i = 0; i < first.size(); i++) {
    // The draw counter runs on over the whole program; compare everything but its offset.
    auto strip = [](const std::string& text) { return text.substr(0, text.rfind("rnd")) + text.substr(text.rfind("pix")); };
    ASSERT_EQ(strip(first[i]), strip(second[i])) << "frame " << i + 1;
  }
  EXPECT_GT(RndDrawCount(), drawsBefore);
}

}  // namespace
}  // namespace bellfire::testing
