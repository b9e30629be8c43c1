// The name of a new entry in the score table, chosen as on an arcade machine: three letters, each
// turned through the alphabet with Up and Down, Left and Right to go from one to the next, Space
// (or a controller's A) to accept. Enter or Escape keeps the last name given.
#pragma once

#include <string>

namespace host {

class NameEntry {
 public:
  enum class Key { Up, Down, Left, Right, Accept, Skip };
  // The letters a name may have, in the order Up turns through them.
  static constexpr const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.";

  // Starts from the last name given (anything not a name starts from "AAA").
  explicit NameEntry(const std::string& lastName);
  // One key; true once the name is chosen (accepted or skipped).
  bool Press(Key key);
  bool Done() const { return done_; }
  // The name as it stands (the last name after a skip).
  const std::string& Name() const { return done_ && skipped_ ? last_ : name_; }
  // The letter being chosen, 0..2.
  int Cursor() const { return cursor_; }

 private:
  std::string last_;
  std::string name_;
  int cursor_ = 0;
  bool done_ = false;
  bool skipped_ = false;
};

}  // namespace host
