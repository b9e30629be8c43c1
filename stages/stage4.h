// Stage 4, the screen Form5.
#pragma once

#include <memory>

#include "shell/screens.h"

namespace bellfire::stages {

std::unique_ptr<Screen> MakeForm5(Screens& screens);

}  // namespace bellfire::stages
