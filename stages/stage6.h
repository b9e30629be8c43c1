// Stage 6, the screen Form7.
#pragma once

#include <memory>

#include "shell/screens.h"

namespace bellfire::stages {

std::unique_ptr<Screen> MakeForm7(Screens& screens);

}  // namespace bellfire::stages
