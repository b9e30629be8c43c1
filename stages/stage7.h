// Stage 7, the screen Form8.
#pragma once

#include <memory>

#include "shell/screens.h"

namespace bellfire::stages {

std::unique_ptr<Screen> MakeForm8(Screens& screens);

}  // namespace bellfire::stages
