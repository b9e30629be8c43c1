// Stage 2, the screen Form3.
#pragma once

#include <memory>

#include "shell/screens.h"

namespace bellfire::stages {

std::unique_ptr<Screen> MakeForm3(Screens& screens);

}  // namespace bellfire::stages
