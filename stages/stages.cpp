// The stage screens Form2 ... Form8.
#include "stages/stages.h"

#include "engine/stage_screen.h"
#include "stages/stage1.h"

namespace bellfire {

namespace {

using engine::BossAttack;
using engine::StageData;

// Stages 2 to 7 until their enemies arrive: the common engine with their pictures, no ordinary
// kinds, their boss variant, and the hand-over to the next screen.
const StageData kStage2 = {ScreenId::Form3, ScreenId::Form2, ScreenId::Form4, "stage2",
                           "自由の女神.JPG", "ボス２.JPG", {120, 100, 150, 180, 220, 80},
                           {}, {}, true, BossAttack::Spray, false};
const StageData kStage3 = {ScreenId::Form4, ScreenId::Form3, ScreenId::Form5, "stage3",
                           "バラの花.JPG", "ボス３.JPG", {50, 40, 120, 150, 300, 180},
                           {}, {}, true, BossAttack::Fan, false};
const StageData kStage4 = {ScreenId::Form5, ScreenId::Form4, ScreenId::Form6, "stage4",
                           "アリジゴク.JPG", "ボス４.JPG", {}, {}, {}, true, BossAttack::Fan,
                           false};
const StageData kStage5 = {ScreenId::Form6, ScreenId::Form5, ScreenId::Form7, "stage5",
                           "大仏.JPG", "ボス５.JPG", {}, {}, {}, true, BossAttack::Spray, true};
const StageData kStage6 = {ScreenId::Form7, ScreenId::Form6, ScreenId::Form8, "stage6",
                           "ダルマ.JPG", "ボス６.JPG", {}, {}, {}, true, BossAttack::Fan, true};
// The final stage keeps stage 2's pictures until its own screen exists.
const StageData kStage7 = {ScreenId::Form8, ScreenId::Form7, ScreenId::End, "stage2",
                           "自由の女神.JPG", "ボス２.JPG", {80, 150}, {}, {}, false,
                           BossAttack::Spray, false};

const StageData* DataOf(ScreenId id) {
  switch (id) {
    case ScreenId::Form3: return &kStage2;
    case ScreenId::Form4: return &kStage3;
    case ScreenId::Form5: return &kStage4;
    case ScreenId::Form6: return &kStage5;
    case ScreenId::Form7: return &kStage6;
    case ScreenId::Form8: return &kStage7;
    default: return nullptr;
  }
}

}  // namespace

std::unique_ptr<Screen> MakeStageScreen(ScreenId id, Screens& screens) {
  if (id == ScreenId::Form2) return stages::MakeForm2(screens);
  const StageData* data = DataOf(id);
  if (data == nullptr) return nullptr;
  return std::make_unique<engine::StageScreen>(*data, screens);
}

}  // namespace bellfire
