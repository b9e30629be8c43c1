// The program may use the real back end and SDL.
#include <SDL.h>

#include "host/sdl/sdl_backend.h"
#include "shell/screens.h"
