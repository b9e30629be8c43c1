// SIGTERM, SIGINT and SIGHUP: the game ends within a second wherever it is, with its recording
// finished.
//
// The signal is only noted when it comes. The next event pump hands it to the shown screen as the
// window's closing (so a recording has it as a click, and replays it); a loop that pumps no events
// (the title's speed measurement, the first stage's fly-in) or a screen that goes on after it is
// ended by the clock (EndBySignal). A message box open at the signal closes at once: SDL shows its
// own from a forked helper process, which is ended with it and never outlives the game.
#pragma once

namespace host::sdl {

// Installs the handlers (once) and keeps SDL's own away. Before SDL starts.
void WatchQuitSignals();

// A write to a pipe whose reader has gone (standard error into `| head`, a closed terminal's
// pipe) fails with EPIPE instead of ending the game with SIGPIPE: a lost warning is no reason to
// stop playing. The first thing the program does.
void IgnoreBrokenPipes();

// The first of the three signals that came, 0 while none has.
int QuitSignal();

// While one lives, a helper process forked by the box (SDL's message box on X11, or the dialog
// program it runs) dies with the game and is ended by a quit signal.
class BoxHelperWatch {
 public:
  BoxHelperWatch();
  ~BoxHelperWatch();
  BoxHelperWatch(const BoxHelperWatch&) = delete;
  BoxHelperWatch& operator=(const BoxHelperWatch&) = delete;
};

// Ends the program at once, the recording finished first: status 128 + the signal's number, as a
// shell reports a program ended by that signal.
[[noreturn]] void EndBySignal(int signal);

// Ends the program at once with `status`, a recording finished first as stopped where the game
// had got to: the player's quit where the screen would only see it much later (the fly-in).
[[noreturn]] void EndNow(int status);

}  // namespace host::sdl
