// The simulator's own inputs: the --keys and --rnd files and the --set assignments. The parsers
// take the text itself and say what is wrong in one line, so that they can be tried on any input.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/headless/headless.h"

namespace bellfire::sim {

// Lines `FRAME down|up KEY` or `FRAME Click`, `#` starting a comment. False with the bad line in
// `error`.
bool ParseKeys(std::string_view text, std::vector<host::headless::ScriptedEvent>& events,
               std::string& error);

// Whitespace-separated numbers in [0,1). False with the bad word in `error`.
bool ParseRnd(std::string_view text, std::vector<double>& values, std::string& error);

// A `--set` assignment: NAME=VALUE, NAME(i)=VALUE or NAME(i,j)=VALUE.
struct Assignment {
  std::string name;
  int i = -1;
  int j = -1;
  std::string value;
  std::string text;  // the argument as given
};
// False for a malformed assignment.
bool ParseAssignment(std::string_view argument, Assignment& out);

// The whole text of a regular file. False with the reason in `error` (a folder is not a file).
bool ReadTextFile(const std::string& path, std::string& text, std::string& error);

}  // namespace bellfire::sim
