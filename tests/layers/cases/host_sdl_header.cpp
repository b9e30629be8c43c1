// A header of the real back end in the back end that does without SDL.
#include "host/sdl/screen.h"
