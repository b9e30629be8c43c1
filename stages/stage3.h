// Stage 3, the screen Form4.
#pragma once

#include <memory>

#include "shell/screens.h"

namespace bellfire::stages {

std::unique_ptr<Screen> MakeForm4(Screens& screens);

}  // namespace bellfire::stages
