// Stage 4: the antlion pits. Until its enemies arrive: the common engine with its pictures, no
// ordinary kinds, its boss variant, and the hand-over to the next screen.
#include "stages/stage4.h"

#include "engine/stage_screen.h"

namespace bellfire::stages {

namespace {

using engine::BossAttack;
using engine::StageData;

const StageData kStage4 = {ScreenId::Form5, ScreenId::Form4, ScreenId::Form6, "stage4",
                           "アリジゴク.JPG", "ボス４.JPG", {},
                           {}, {}, true, BossAttack::Fan, false};

}  // namespace

std::unique_ptr<Screen> MakeForm5(Screens& screens) {
  return std::make_unique<engine::StageScreen>(kStage4, screens);
}

}  // namespace bellfire::stages
