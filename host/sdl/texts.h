// The words a player reads, in the language of the settings. The game's own texts are Japanese;
// with English chosen, the window shows each of them in English where it draws a caption or
// shows a box, and the pictures with words (the title's key help, two of the sixth stage's) are
// the ones with English words.
#pragma once

#include <string>

#include "host/sdl/sdl_backend.h"

namespace host::sdl {

// `text` as it reads in `language`: a text with no translation (a number, a file's name in a
// message) stays as it is.
const std::string& InLanguage(const std::string& text, Language language);

// Has the pictures that hold words shown in `language` from now on: the built-in title, and the
// picture files of which the program's folder "en" holds English ones.
void ShowPicturesIn(Language language);

}  // namespace host::sdl
