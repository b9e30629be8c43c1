#include "tools/sim_state.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

bool ParseAssignment(const std::string& argument, Assignment& out) {
  out = Assignment{};
  out.text = argument;
  const std::size_t equals = argument.find('=');
  if (equals == std::string::npos || equals == 0) return false;
  std::string left = argument.substr(0, equals);
  out.value = argument.substr(equals + 1);
  const std::size_t open = left.find('(');
  if (open == std::string::npos) {
    out.name = left;
  } else {
    if (left.back() != ')' || open == 0) return false;
    out.name = left.substr(0, open);
    const std::string inside = left.substr(open + 1, left.size() - open - 2);
    const std::size_t comma = inside.find(',');
    auto whole = [](const std::string& text, int& value) {
      if (text.empty()) return false;
      const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
      return result.ec == std::errc() && result.ptr == text.data() + text.size() && value >= 0;
    };
    if (comma == std::string::npos) {
      if (!whole(inside, out.i)) return false;
    } else if (!whole(inside.substr(0, comma), out.i) || !whole(inside.substr(comma + 1), out.j)) {
      return false;
    }
  }
  for (char c : out.name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

bool Setter::Matches(const char* name) const {
  if (a_.name != name) return false;
  if (inTable_) return a_.i == row_ && a_.j == column_;
  return a_.i < 0 && a_.j < 0;
}

template <typename T>
void Setter::Assign(T& target) {
  found_ = true;
  const std::string& v = a_.value;
  T parsed{};
  const auto result = std::from_chars(v.data(), v.data() + v.size(), parsed);
  if (result.ec != std::errc() || result.ptr != v.data() + v.size()) {
    badValue_ = true;
    return;
  }
  target = parsed;
}

void Setter::Int(const char* name, int& value) {
  if (Matches(name)) Assign(value);
}
void Setter::Long(const char* name, long& value) {
  if (Matches(name)) Assign(value);
}
void Setter::Real(const char* name, double& value) {
  if (Matches(name)) Assign(value);
}
void Setter::Text(const char* name, std::string& value) {
  if (!Matches(name)) return;
  found_ = true;
  value = a_.value;
}
void Setter::IntArray(const char* name, int* values, int count) {
  if (a_.name == name && a_.j < 0 && a_.i >= 0 && a_.i < count) Assign(values[a_.i]);
}
void Setter::RealArray(const char* name, double* values, int count) {
  if (a_.name == name && a_.j < 0 && a_.i >= 0 && a_.i < count) Assign(values[a_.i]);
}

}  // namespace bellfire::sim
