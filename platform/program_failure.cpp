/*
 * Keeps one failure flag and message for the whole process, set until cleared.
 */
#include "platform/program_failure.h"

#include "host/host.h"

namespace bellfire {

namespace {

struct Failure {
  bool failed = false;
  std::string message;
};

Failure& TheFailure() {
  static Failure failure;
  return failure;
}

}  // namespace

void FailProgram(const std::string& message) {
  // Both are stored before the box opens, so they already hold while it is shown; a second failure
  // replaces the first message.
  TheFailure().failed = true;
  TheFailure().message = message;
  host::MsgBoxWarning(message, "Bellfire");
}

bool ProgramFailed() { return TheFailure().failed; }
const std::string& ProgramFailureMessage() { return TheFailure().message; }
void ClearProgramFailure() {
  TheFailure().failed = false;
  TheFailure().message.clear();
}

}  // namespace bellfire
