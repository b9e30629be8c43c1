// The real back end's header, for one of its types.
#include "host/sdl/sdl_backend.h"

host::sdl::Settings settings;
