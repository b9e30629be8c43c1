// SDL's own header, as SDL's pkg-config flags name it.
#include <SDL.h>
