#include "tools/sim_state.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "engine/stage_screen.h"

namespace bellfire::sim {

namespace {

void AppendNumber(std::string& out, double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void AppendNumber(std::string& out, long value) { out += std::to_string(value); }

void AppendString(std::string& out, const std::string& text) {
  out += '"';
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

}  // namespace

JsonWriter::JsonWriter(std::string& out) : out_(out) { out_ += '{'; }
JsonWriter::~JsonWriter() { out_ += '}'; }

void JsonWriter::Separator() {
  if (!first_) out_ += ',';
  first_ = false;
}

void JsonWriter::Key(const char* name) {
  Separator();
  AppendString(out_, name);
  out_ += ':';
}

void JsonWriter::Int(const char* name, int& value) {
  Key(name);
  AppendNumber(out_, static_cast<long>(value));
}
void JsonWriter::Long(const char* name, long& value) {
  Key(name);
  AppendNumber(out_, value);
}
void JsonWriter::Real(const char* name, double& value) {
  Key(name);
  AppendNumber(out_, value);
}
void JsonWriter::Text(const char* name, std::string& value) {
  Key(name);
  AppendString(out_, value);
}
void JsonWriter::IntArray(const char* name, int* values, int count) {
  Key(name);
  out_ += '[';
  for (int i = 0; i < count; ++i) {
    if (i > 0) out_ += ',';
    AppendNumber(out_, static_cast<long>(values[i]));
  }
  out_ += ']';
}
void JsonWriter::RealArray(const char* name, double* values, int count) {
  Key(name);
  out_ += '[';
  for (int i = 0; i < count; ++i) {
    if (i > 0) out_ += ',';
    AppendNumber(out_, values[i]);
  }
  out_ += ']';
}

void JsonWriter::TextArray(const char* name, const std::vector<std::string>& values) {
  Key(name);
  out_ += '[';
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out_ += ',';
    AppendString(out_, values[i]);
  }
  out_ += ']';
}

void JsonWriter::BeginTable(const char* table, int, int columns) {
  Key(table);
  out_ += '[';
  columns_ = columns;
  lastRow_ = -1;
  first_ = true;
}

void JsonWriter::BeginRecord(int i, int j) {
  // A two-dimensional table prints as an array of rows, each an array of records.
  if (columns_ > 0 && j >= 0) {
    if (i != lastRow_) {
      if (lastRow_ >= 0) out_ += "],";
      out_ += '[';
      lastRow_ = i;
      first_ = true;
    }
  }
  Separator();
  out_ += '{';
  first_ = true;
}

void JsonWriter::EndRecord() {
  out_ += '}';
  first_ = false;
}

void JsonWriter::EndTable() {
  if (lastRow_ >= 0) out_ += ']';
  out_ += ']';
  columns_ = 0;
  lastRow_ = -1;
  first_ = false;
}

void JsonWriter::BeginObject(const char* name) {
  Key(name);
  out_ += '{';
  first_ = true;
}

void JsonWriter::EndObject() {
  out_ += '}';
  first_ = false;
}

// =============================================================================================
// What `--set` may give

// Whole numbers take any value in the default range unless they are listed here. The default is
// far beyond anything the game reaches by itself, and small enough that no step of the game's
// arithmetic (sums, differences and the few products of two values) can leave a 32-bit integer.
// The listed ones are the table sizes (only the game's own), the values that grow without bound
// in a long game (given room for years of play), and the few whose sign the game relies on.
constexpr WholeRange kDefaultWholeRange = {-1000000, 1000000};
constexpr struct {
  const char* name;
  WholeRange range;
} kWholeRanges[] = {
    {"GroupMax", {engine::kGroups - 1, engine::kGroups - 1}},
    {"MemberMax", {engine::kMembers - 1, engine::kMembers - 1}},
    {"Score", {0, 999999999}},
    {"ScoreByKind", {0, 100000}},
    {"StageClock", {-1000000, 1000000000}},
    // A frame counts 1000 times the speed setting: at most a tenth of a second of counting.
    {"WaitSetting", {0, 100000}},
    {"EnemyFrame", {0, 1000000}},
    {"CrashBuffer1", {0, 2147483647}},
    {"CrashBuffer2", {0, 2147483647}},
    {"MissileBuffer", {0, 2147483647}},
    {"CrashBuffer3", {0, 2147483647}},
    {"GetBuffer", {0, 2147483647}},
    {"SoundDevice", {0, 2147483647}},
};

WholeRange WholeRangeOf(const char* name) {
  for (const auto& entry : kWholeRanges) {
    if (std::strcmp(entry.name, name) == 0) return entry.range;
  }
  return kDefaultWholeRange;
}

bool Setter::Matches(const char* name) const {
  if (a_.name != name) return false;
  if (inTable_) return a_.i == row_ && a_.j == column_;
  return a_.i < 0 && a_.j < 0;
}

template <typename T>
void Setter::Assign(const char* name, T& target) {
  found_ = true;
  const std::string& v = a_.value;
  T parsed{};
  const auto result = std::from_chars(v.data(), v.data() + v.size(), parsed);
  if (v.empty() || result.ptr != v.data() + v.size() ||
      (result.ec != std::errc() && result.ec != std::errc::result_out_of_range)) {
    problem_ = std::is_floating_point_v<T> ? "not a number" : "not a whole number";
    return;
  }
  const bool tooLarge = result.ec == std::errc::result_out_of_range;
  if constexpr (std::is_floating_point_v<T>) {
    if (tooLarge || !std::isfinite(parsed) || std::fabs(parsed) > kRealLimit) {
      problem_ = "not finite or outside -" + std::to_string(static_cast<long>(kRealLimit)) + ".." +
                 std::to_string(static_cast<long>(kRealLimit));
      return;
    }
  } else {
    const WholeRange range = WholeRangeOf(name);
    if (tooLarge || parsed < range.low || parsed > range.high) {
      problem_ = "outside " + std::to_string(range.low) + ".." + std::to_string(range.high);
      return;
    }
  }
  target = parsed;
}

void Setter::Int(const char* name, int& value) {
  if (Matches(name)) Assign(name, value);
}
void Setter::Long(const char* name, long& value) {
  if (Matches(name)) Assign(name, value);
}
void Setter::Real(const char* name, double& value) {
  if (Matches(name)) Assign(name, value);
}
void Setter::Text(const char* name, std::string& value) {
  if (!Matches(name)) return;
  found_ = true;
  value = a_.value;
}
void Setter::IntArray(const char* name, int* values, int count) {
  if (a_.name == name && a_.j < 0 && a_.i >= 0 && a_.i < count) Assign(name, values[a_.i]);
}
void Setter::RealArray(const char* name, double* values, int count) {
  if (a_.name == name && a_.j < 0 && a_.i >= 0 && a_.i < count) Assign(name, values[a_.i]);
}

}  // namespace bellfire::sim
