// A failure that stops the program (a picture that cannot be loaded). The screen that meets it
// shows its message and hands over to the end; the program's main (or the simulator) then ends
// with exit status 1 and the message.
#pragma once

#include <string>

namespace bellfire {

// Shows the message in a warning box and marks the program as failed.
void FailProgram(const std::string& message);
bool ProgramFailed();
const std::string& ProgramFailureMessage();
// For a fresh run in the same process (tests, the fuzzers).
void ClearProgramFailure();

}  // namespace bellfire
