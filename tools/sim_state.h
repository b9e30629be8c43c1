// Printing and setting the game's values by name, for the simulator.
#pragma once

#include <string>
#include <vector>

#include "platform/state_visitor.h"
#include "tools/sim_args.h"

namespace bellfire::sim {

// Writes every value it visits as one JSON object.
class JsonWriter : public StateVisitor {
 public:
  explicit JsonWriter(std::string& out);
  ~JsonWriter() override;
  void Int(const char* name, int& value) override;
  void Long(const char* name, long& value) override;
  void Real(const char* name, double& value) override;
  void Text(const char* name, std::string& value) override;
  void IntArray(const char* name, int* values, int count) override;
  void RealArray(const char* name, double* values, int count) override;
  void BeginTable(const char* table, int rows, int columns) override;
  void BeginRecord(int i, int j) override;
  void EndRecord() override;
  void EndTable() override;
  void BeginObject(const char* name) override;
  void EndObject() override;
  void TextArray(const char* name, const std::vector<std::string>& values);

 private:
  void Key(const char* name);
  void Separator();
  std::string& out_;
  bool first_ = true;     // no value written yet at this level
  int columns_ = 0;       // of the current table; 0 outside tables
  int lastRow_ = -1;
};

// The values `--set` may give a whole number: [low, high].
struct WholeRange {
  long low;
  long high;
};
WholeRange WholeRangeOf(const char* name);
// Reals must be finite and within this distance of 0.
constexpr double kRealLimit = 1000000;

// Sets the value the assignment names, wherever the walk finds it. A value that is not a number
// of the field's kind, or that lies outside its range, is refused and leaves the field as it was.
class Setter : public StateVisitor {
 public:
  explicit Setter(const Assignment& assignment) : a_(assignment) {}
  bool Found() const { return found_; }
  bool BadValue() const { return !problem_.empty(); }
  // Why the value was refused, in a few words.
  const std::string& Problem() const { return problem_; }

  void Int(const char* name, int& value) override;
  void Long(const char* name, long& value) override;
  void Real(const char* name, double& value) override;
  void Text(const char* name, std::string& value) override;
  void IntArray(const char* name, int* values, int count) override;
  void RealArray(const char* name, double* values, int count) override;
  void BeginTable(const char*, int, int) override { inTable_ = true; }
  void BeginRecord(int i, int j) override {
    row_ = i;
    column_ = j;
  }
  void EndRecord() override {}
  void EndTable() override { inTable_ = false; }
  void BeginObject(const char*) override {}
  void EndObject() override {}

 private:
  bool Matches(const char* name) const;
  template <typename T>
  void Assign(const char* name, T& target);
  const Assignment& a_;
  bool found_ = false;
  std::string problem_;
  bool inTable_ = false;
  int row_ = -1;
  int column_ = -1;
};

}  // namespace bellfire::sim
