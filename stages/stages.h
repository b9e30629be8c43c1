// The seven stage screens, Form2 (stage 1) ... Form8 (stage 7): each stage's data, defined in its
// own file (stages/stageN.cpp), and the one table that makes a stage screen from its id.
#pragma once

#include <memory>

#include "engine/stage_screen.h"

namespace bellfire {

namespace stages {

extern const engine::StageData kStage1;
extern const engine::StageData kStage2;
extern const engine::StageData kStage3;
extern const engine::StageData kStage4;
extern const engine::StageData kStage5;
extern const engine::StageData kStage6;
extern const engine::StageData kStage7;

// The data of stage 1 ... 7, null for any other number.
const engine::StageData* StageDataOf(int stage);

}  // namespace stages

// The stage screen `id` (Form2 ... Form8) made afresh, null for any other screen.
std::unique_ptr<Screen> MakeStageScreen(ScreenId id, ScreenSet& screens);

}  // namespace bellfire
