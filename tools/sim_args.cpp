/*
 * Turns the text of key scripts, random draws and assignments into values, refusing what doesn't
 * fit the grammar exactly. The two file parsers clear their output, walk the text with NextWord
 * and stop at the first bad entry, leaving the entries before it in the output. Numbers go through
 * WholeText, so trailing characters make them bad.
 */
#include "tools/sim_args.h"

#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "host/keys.h"
#include "host/read_file.h"

namespace bellfire::sim {

namespace {

// The cast matters: isspace is undefined for negative char values, which bytes above 127 can give.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The next whitespace-separated word of `text` from `at`, empty at the end.
std::string_view NextWord(std::string_view text, std::size_t& at) {
  while (at < text.size() && IsSpace(text[at])) ++at;
  const std::size_t start = at;
  while (at < text.size() && !IsSpace(text[at])) ++at;
  return text.substr(start, at - start);
}

template <typename T>
bool WholeText(std::string_view text, T& value) {
  if (text.empty()) return false;
  // from_chars stops at the first character it can't use, so "12x" parses as 12 with ptr at the x;
  // the ptr test refuses it.
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

bool SameWord(std::string_view word, const char* name) {
  // The length is compared first, since a view has no terminating zero and a mere prefix must not
  // match.
  return word.size() == std::strlen(name) && ::strncasecmp(word.data(), name, word.size()) == 0;
}

}  // namespace

bool ParseKeys(std::string_view text, std::vector<host::headless::ScriptedEvent>& events,
               std::string& error) {
  using host::headless::ScriptedEvent;
  events.clear();
  std::size_t start = 0;
  // Blank and comment lines are numbered too, so the number in an error is the line's place in the
  // text.
  for (int number = 1; start < text.size(); ++number) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view whole = text.substr(start, end - start);
    start = end + 1;
    std::string_view line = whole.substr(0, whole.find('#'));
    std::string_view w[4];
    int words = 0;
    std::size_t at = 0;
    for (std::string_view word = NextWord(line, at); !word.empty(); word = NextWord(line, at)) {
      if (words < 4) w[words] = word;
      // Words past the fourth are counted but not stored, so a line that is too long fails the
      // word counts below.
      ++words;
    }
    if (words == 0) continue;
    ScriptedEvent event;
    bool good = WholeText(w[0], event.frame) && event.frame >= 1;
    if (good && words == 2 && SameWord(w[1], "click")) {
      event.type = ScriptedEvent::Type::Click;
    } else if (good && words == 3 && (SameWord(w[1], "down") || SameWord(w[1], "up"))) {
      event.type = SameWord(w[1], "down") ? ScriptedEvent::Type::KeyDown
                                          : ScriptedEvent::Type::KeyUp;
      event.keycode = host::keys::CodeOfName(w[2]);
      // Code 0 stands for a key name that isn't known.
      good = event.keycode != 0;
    } else {
      good = false;
    }
    if (!good) {
      error = "--keys line " + std::to_string(number) + ": " + std::string(line);
      return false;
    }
    events.push_back(event);
  }
  return true;
}

bool ParseRnd(std::string_view text, std::vector<double>& values, std::string& error) {
  values.clear();
  std::size_t at = 0;
  for (std::string_view word = NextWord(text, at); !word.empty(); word = NextWord(text, at)) {
    double value = 0;
    // Written as negations so that NaN, which from_chars accepts, fails as well.
    if (!WholeText(word, value) || !(value >= 0) || !(value < 1)) {
      error = "bad --rnd value (a number in [0,1) expected): " + std::string(word);
      return false;
    }
    values.push_back(value);
  }
  return true;
}

bool ParseAssignment(std::string_view argument, Assignment& out) {
  out = Assignment{};
  out.text = std::string(argument);
  // The first equals sign splits, so the value may hold more of them or be empty; the name may not
  // be empty.
  const std::size_t equals = argument.find('=');
  if (equals == std::string_view::npos || equals == 0) return false;
  const std::string_view left = argument.substr(0, equals);
  out.value = std::string(argument.substr(equals + 1));
  const std::size_t open = left.find('(');
  std::string_view name = left;
  if (open != std::string_view::npos) {
    if (left.back() != ')' || open == 0) return false;
    name = left.substr(0, open);
    // For "A(2,3)" the size is 6 and open is 1, so this takes 3 characters, "2,3". The closing
    // bracket checked above keeps the length from going below zero.
    const std::string_view inside = left.substr(open + 1, left.size() - open - 2);
    const std::size_t comma = inside.find(',');
    auto index = [](std::string_view text, int& value) {
      // Negative indexes are refused, which leaves -1 to mean that no index was given.
      return WholeText(text, value) && value >= 0;
    };
    if (comma == std::string_view::npos) {
      if (!index(inside, out.i)) return false;
    } else if (!index(inside.substr(0, comma), out.i) || !index(inside.substr(comma + 1), out.j)) {
      return false;
    }
  }
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  out.name = std::string(name);
  return true;
}

bool ReadTextFile(const std::string& path, std::string& text, std::string& error) {
  return host::ReadFileAt(path, text, error);
}

}  // namespace bellfire::sim
