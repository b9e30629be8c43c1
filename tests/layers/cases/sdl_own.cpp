// The real back end uses SDL and the host below it.
#include <SDL.h>

#include "host/host.h"
#include "host/sdl/screen.h"
