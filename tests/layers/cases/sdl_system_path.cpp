// SDL's header by its path in the system's include folder.
#include <SDL2/SDL_keycode.h>
