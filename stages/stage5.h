// Stage 5, the screen Form6.
#pragma once

#include <memory>

#include "shell/screens.h"

namespace bellfire::stages {

std::unique_ptr<Screen> MakeForm6(Screens& screens);

}  // namespace bellfire::stages
