// Stage 5: the great buddhas. Until its enemies arrive: the common engine with its pictures, no
// ordinary kinds, its boss variant, and the hand-over to the next screen.
#include "stages/stage5.h"

#include "engine/stage_screen.h"

namespace bellfire::stages {

namespace {

using engine::BossAttack;
using engine::StageData;

const StageData kStage5 = {ScreenId::Form6, ScreenId::Form5, ScreenId::Form7, "stage5",
                           "大仏.JPG", "ボス５.JPG", {},
                           {}, {}, true, BossAttack::Spray, true};

}  // namespace

std::unique_ptr<Screen> MakeForm6(Screens& screens) {
  return std::make_unique<engine::StageScreen>(kStage5, screens);
}

}  // namespace bellfire::stages
