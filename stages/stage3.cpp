// Stage 3: the roses. Until its enemies arrive: the common engine with its pictures, no
// ordinary kinds, its boss variant, and the hand-over to the next screen.
#include "stages/stage3.h"

#include "engine/stage_screen.h"

namespace bellfire::stages {

namespace {

using engine::BossAttack;
using engine::StageData;

const StageData kStage3 = {ScreenId::Form4, ScreenId::Form3, ScreenId::Form5, "stage3",
                           "バラの花.JPG", "ボス３.JPG", {50, 40, 120, 150, 300, 180},
                           {}, {}, true, BossAttack::Fan, false};

}  // namespace

std::unique_ptr<Screen> MakeForm4(Screens& screens) {
  return std::make_unique<engine::StageScreen>(kStage3, screens);
}

}  // namespace bellfire::stages
