// Stage 6: the daruma dolls. Until its enemies arrive: the common engine with its pictures, no
// ordinary kinds, its boss variant, and the hand-over to the next screen.
#include "stages/stage6.h"

#include "engine/stage_screen.h"

namespace bellfire::stages {

namespace {

using engine::BossAttack;
using engine::StageData;

const StageData kStage6 = {ScreenId::Form7, ScreenId::Form6, ScreenId::Form8, "stage6",
                           "ダルマ.JPG", "ボス６.JPG", {},
                           {}, {}, true, BossAttack::Fan, true};

}  // namespace

std::unique_ptr<Screen> MakeForm7(Screens& screens) {
  return std::make_unique<engine::StageScreen>(kStage6, screens);
}

}  // namespace bellfire::stages
