// What a stage may include: its own layer, the layers below, the built-in pictures, the library.
#include <vector>

#include "assets/builtin_pictures.h"
#include "engine/stage_screen.h"
#include "host/keys.h"
#include "platform/game_state.h"
#include "stages/stages.h"
