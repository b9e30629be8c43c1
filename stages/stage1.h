// Stage 1, the screen Form2.
#pragma once

#include <memory>

#include "shell/screens.h"

namespace bellfire::stages {

std::unique_ptr<Screen> MakeForm2(Screens& screens);

}  // namespace bellfire::stages
