// Stage 2: the torch-bearing statue. Until its enemies arrive: the common engine with its pictures, no
// ordinary kinds, its boss variant, and the hand-over to the next screen.
#include "stages/stage2.h"

#include "engine/stage_screen.h"

namespace bellfire::stages {

namespace {

using engine::BossAttack;
using engine::StageData;

const StageData kStage2 = {ScreenId::Form3, ScreenId::Form2, ScreenId::Form4, "stage2",
                           "自由の女神.JPG", "ボス２.JPG", {120, 100, 150, 180, 220, 80},
                           {}, {}, true, BossAttack::Spray, false};

}  // namespace

std::unique_ptr<Screen> MakeForm3(Screens& screens) {
  return std::make_unique<engine::StageScreen>(kStage2, screens);
}

}  // namespace bellfire::stages
