/*
 * Keeps the stages' data in one table, read by stage number or searched by screen id to build a
 * screen.
 */
#include "stages/stages.h"

namespace bellfire {

namespace stages {

namespace {

// Must stay in stage order: stage 7 is read from index 6.
const engine::StageData* const kStages[] = {&kStage1, &kStage2, &kStage3, &kStage4,
                                            &kStage5, &kStage6, &kStage7};

}  // namespace

const engine::StageData* StageDataOf(int stage) {
  if (stage < 1 || stage > 7) return nullptr;
  return kStages[stage - 1];
}

}  // namespace stages

std::unique_ptr<Screen> MakeStageScreen(ScreenId id, ScreenSet& screens) {
  for (const engine::StageData* data : stages::kStages) {
    // Each stage supplies its own maker, so Form8 is built by the one in kStage7.
    if (data->screen == id) return data->make(*data, screens);
  }
  return nullptr;
}

}  // namespace bellfire
