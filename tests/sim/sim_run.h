// Runs bellfire-sim and reads its JSON lines.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bellfire::testing {

// A parsed JSON value (enough for the simulator's output).
struct Json {
  enum class Type { Null, Bool, Number, String, Array, Object } type = Type::Null;
  double number = 0;
  bool boolean = false;
  std::string text;
  std::vector<Json> items;
  std::map<std::string, Json> fields;

  const Json& operator[](const std::string& key) const;
  const Json& operator[](std::size_t index) const;
  long Int() const { return static_cast<long>(number); }
  bool Has(const std::string& key) const { return fields.count(key) != 0; }
  std::vector<std::string> Strings() const;
};

bool ParseJson(const std::string& text, Json& out);

struct SimResult {
  int status = -1;
  std::vector<Json> frames;
  std::vector<std::string> lines;  // standard output, line by line
  std::string errors;              // standard error
};

// Runs the simulator with `arguments` (each passed as one word). Files named in the arguments are
// the caller's.
SimResult RunSim(const std::vector<std::string>& arguments);
// The same for another program of the build's program folder ("bellfire").
SimResult RunProgramOfTheBuild(const std::string& name, const std::vector<std::string>& arguments);

// Writes `text` to a fresh file in a scratch folder and returns its path.
std::string WriteScratchFile(const std::string& name, const std::string& text);

}  // namespace bellfire::testing
