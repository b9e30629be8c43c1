// A stage screen on the headless back end, driven frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/game_state.h"
#include "engine/stage_screen.h"
#include "platform/state_visitor.h"
#include "host/headless/headless.h"
#include "shell/screens.h"

namespace bellfire::testing {

// Every value a walk visits, with its name, as one line of text.
class Digest : public StateVisitor {
 public:
  Digest() { out.precision(17); }
  std::ostringstream out;
  void Int(const char* n, int& v) override { out << n << v << ';'; }
  void Long(const char* n, long& v) override { out << n << v << ';'; }
  void Real(const char* n, double& v) override { out << n << v << ';'; }
  void Text(const char* n, std::string& v) override { out << n << v << ';'; }
  void IntArray(const char* n, int* v, int c) override {
    for (int i = 0; i < c; i++) out << n << v[i] << ';';
  }
  void RealArray(const char* n, double* v, int c) override {
    for (int i = 0; i < c; i++) out << n << v[i] << ';';
  }
  void BeginTable(const char* n, int, int) override { out << n; }
  void BeginRecord(int i, int j) override { out << '(' << i << ',' << j << ')'; }
  void EndRecord() override {}
  void EndTable() override {}
  void BeginObject(const char* n) override { out << n; }
  void EndObject() override {}
};

class StageFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates the screen, runs its set-up and the start of the stage (fly-in included) with the
  // given seed, then forgets what was recorded so far.
  engine::StageScreen& Load(ScreenId id, std::uint32_t seed = 7);
  // Nothing launches and no landmark is in sight unless a test puts it there.
  void Quiet();
  // Loaded and Quiet, with the ship out of harm's way (nothing rams or shoots it).
  engine::StageScreen& Calm(ScreenId id, std::uint32_t seed = 7);
  // As Calm, and no member launches by itself even when a spawner raises the permission again.
  engine::StageScreen& Still(ScreenId id, std::uint32_t seed = 7);
  // Missile k placed so that after its move in the next frame it stands at (x, y).
  void MissileAt(int k, int x, int y);
  // Missile `slot` placed to reach member (g, m) where it stands, in the next frame.
  void Aim(int g, int m, int slot = 0);
  // One frame; false once the stage has been left or the program is to end.
  bool Frame() { return stage->RunFrame(); }
  // Runs n frames (stops early when the stage is left); returns the frames run.
  int Frames(int n);
  int Played(const std::string& stem) const;
  // Launches member (g, m) as kind k through the stage's own spawner, with the group's values and
  // the given draws, all of which the launch must use.
  void LaunchKind(int g, int m, int k, double groupX = 300, double groupY = 200, int side = 0,
                  const std::vector<double>& draws = {});
  // The same, and the group then launches nothing more by itself unless a test asks.
  void LaunchParked(int g, int m, int k, double groupX = 300, double groupY = 200, int side = 0,
                    const std::vector<double>& draws = {});
  // Frames run until member (g, m) is no longer Alive, at most `limit`.
  int UntilGone(int g, int m, int limit);
  // True when the playfield shows the object of `picture` (all of it, when its background is
  // not known) with its top-left corner at (x, y).
  bool Shows(const host::Picture& picture, int x, int y) const;

  host::headless::HeadlessBackend backend;
  GameState game;
  std::unique_ptr<Screens> screens;
  engine::StageScreen* stage = nullptr;
};

}  // namespace bellfire::testing
