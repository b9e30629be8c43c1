// Stage 7: the final stage. Until its enemies arrive: the common engine with its pictures, no
// ordinary kinds, its boss variant, and the hand-over to the next screen.
#include "stages/stage7.h"

#include "engine/stage_screen.h"

namespace bellfire::stages {

namespace {

using engine::BossAttack;
using engine::StageData;

const StageData kStage7 = {ScreenId::Form8, ScreenId::Form7, ScreenId::End, "stage2",
                           "自由の女神.JPG", "ボス２.JPG", {80, 150},
                           {}, {}, false, BossAttack::Spray, false};

}  // namespace

std::unique_ptr<Screen> MakeForm8(Screens& screens) {
  return std::make_unique<engine::StageScreen>(kStage7, screens);
}

}  // namespace bellfire::stages
