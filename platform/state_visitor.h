// A walk over named values: GameState's fields and a stage screen's values and tables, under their
// own names. The simulator uses it to print a frame and to set values by name; a recording uses it
// for the summaries it keeps (engine/state_summary.h).
#pragma once

#include <string>

namespace bellfire {

class StateVisitor {
 public:
  virtual ~StateVisitor() = default;
  // A single value, or a field of the current record when inside a table.
  virtual void Int(const char* name, int& value) = 0;
  // Long values are the platform's handles (the sound device and effect buffers): each back end
  // numbers them its own way, so a recording's summary leaves them out.
  virtual void Long(const char* name, long& value) = 0;
  virtual void Real(const char* name, double& value) = 0;
  virtual void Text(const char* name, std::string& value) = 0;
  // A plain array of values, named by the array (set as NAME(i)).
  virtual void IntArray(const char* name, int* values, int count) = 0;
  virtual void RealArray(const char* name, double* values, int count) = 0;
  // A table of records: BeginTable, then for each record BeginRecord, its fields, EndRecord.
  // One-dimensional tables give j = -1. Fields inside are set as FIELD(i) or FIELD(i,j).
  virtual void BeginTable(const char* table, int rows, int columns) = 0;
  virtual void BeginRecord(int i, int j) = 0;
  virtual void EndRecord() = 0;
  virtual void EndTable() = 0;
  // A nested object of named values (for example the stage 7 core); fields are set by their name.
  virtual void BeginObject(const char* name) = 0;
  virtual void EndObject() = 0;
};

struct GameState;
void VisitGameState(GameState& game, StateVisitor& visitor);

}  // namespace bellfire
