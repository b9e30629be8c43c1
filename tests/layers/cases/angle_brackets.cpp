// A higher layer's header in angle brackets, used only for a type.
#include <shell/screens.h>

bellfire::Screens* kept = nullptr;
