// An asset generator that reaches into the game.
#include "engine/random.h"
