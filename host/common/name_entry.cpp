/*
 * Edits a three-letter name key by key, starting from a given name if valid, until it is accepted
 * or skipped.
 */
#include "host/name_entry.h"

#include <cstring>

namespace host {

namespace {

constexpr int kCount = sizeof NameEntry::kLetters - 1;

int IndexOf(char c) {
  const char* at = std::strchr(NameEntry::kLetters, c);
  // strchr also finds the terminating zero, so '\0' needs its own test to give -1.
  return at == nullptr || c == '\0' ? -1 : static_cast<int>(at - NameEntry::kLetters);
}

bool IsName(const std::string& name) {
  if (name.size() != 3) return false;
  for (char c : name) {
    if (IndexOf(c) < 0) return false;
  }
  return true;
}

}  // namespace

// name_ copies last_, so last_ must be declared first in the class.
NameEntry::NameEntry(const std::string& lastName)
    : last_(IsName(lastName) ? lastName : "AAA"), name_(last_) {}

bool NameEntry::Press(Key key) {
  if (done_) return true;
  char& letter = name_[static_cast<std::size_t>(cursor_)];
  switch (key) {
    case Key::Up: letter = kLetters[(IndexOf(letter) + 1) % kCount]; break;
    // Adding kCount - 1 steps back without going negative: index 0 wraps to the last letter.
    case Key::Down: letter = kLetters[(IndexOf(letter) + kCount - 1) % kCount]; break;
    case Key::Left:
      if (cursor_ > 0) --cursor_;
      break;
    case Key::Right:
      if (cursor_ < 2) ++cursor_;
      break;
    case Key::Accept:
      // Space on the last letter takes the name; on the others it goes on to the next letter.
      if (cursor_ < 2) {
        ++cursor_;
      } else {
        done_ = true;
      }
      break;
    case Key::Skip:
      // Edits stay in name_; skipped_ alone tells this from Accept.
      done_ = true;
      skipped_ = true;
      break;
  }
  return done_;
}

}  // namespace host
