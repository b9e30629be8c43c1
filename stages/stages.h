// The seven stage screens, Form2 (stage 1) ... Form8 (stage 7).
#pragma once

#include <memory>

#include "shell/screens.h"

namespace bellfire {

std::unique_ptr<Screen> MakeStageScreen(ScreenId id, Screens& screens);

}  // namespace bellfire
