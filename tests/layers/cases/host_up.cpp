// The platform's state in the host below it.
#include "platform/game_state.h"
