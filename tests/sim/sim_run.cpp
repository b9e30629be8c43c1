/*
 * Starts a program of the build as a child process, waits for it and gathers its exit status,
 * standard output and standard error. The output comes through a pipe and the errors through a
 * scratch file, so the parent has a single stream to drain while the child runs. Output lines are
 * kept as text, and those that parse as JSON are also kept as value trees. A lookup in such a tree
 * that finds nothing gives a shared null value, so lookups can be chained.
 */
#include "tests/sim/sim_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/read_file.h"

namespace bellfire::testing {

namespace {

const Json& NullJson() {
  // Static because the lookups return it by reference. A missing key reads as number 0, an empty
  // text and no items.
  static const Json null;
  return null;
}

struct Parser {
  const std::string& s;
  std::size_t at = 0;
  void Blank() {
    while (at < s.size() && (s[at] == ' ' || s[at] == '\n' || s[at] == '\t' || s[at] == '\r')) ++at;
  }
  bool String(std::string& out) {
    if (s[at] != '"') return false;
    ++at;
    while (at < s.size() && s[at] != '"') {
      if (s[at] == '\\') {
        ++at;
        if (at >= s.size()) return false;
        if (s[at] == 'u') {
          out += static_cast<char>(std::strtol(s.substr(at + 1, 4).c_str(), nullptr, 16));
          // Leaves the position on the last of the four hex digits; the step below moves past it,
          // as it does for a one-letter escape.
          at += 4;
        } else {
          out += s[at] == 'n' ? '\n' : s[at];
        }
        ++at;
      } else {
        out += s[at++];
      }
    }
    if (at >= s.size()) return false;
    ++at;
    return true;
  }
  bool Value(Json& out) {
    Blank();
    if (at >= s.size()) return false;
    const char c = s[at];
    if (c == '{') {
      out.type = Json::Type::Object;
      ++at;
      Blank();
      if (s[at] == '}') return ++at, true;
      for (;;) {
        Blank();
        std::string key;
        if (!String(key)) return false;
        Blank();
        if (s[at++] != ':') return false;
        // The value is parsed in place under its key. After a comma the loop asks for another key,
        // so {"a":1,} fails.
        if (!Value(out.fields[key])) return false;
        Blank();
        if (s[at] == ',') {
          ++at;
          continue;
        }
        if (s[at] == '}') return ++at, true;
        return false;
      }
    }
    if (c == '[') {
      out.type = Json::Type::Array;
      ++at;
      Blank();
      if (s[at] == ']') return ++at, true;
      for (;;) {
        // The reference to the new item stays valid while it is parsed: nested values grow its own
        // list, not this one.
        out.items.emplace_back();
        if (!Value(out.items.back())) return false;
        Blank();
        if (s[at] == ',') {
          ++at;
          continue;
        }
        if (s[at] == ']') return ++at, true;
        return false;
      }
    }
    if (c == '"') {
      out.type = Json::Type::String;
      return String(out.text);
    }
    if (s.compare(at, 4, "true") == 0 || s.compare(at, 5, "false") == 0) {
      out.type = Json::Type::Bool;
      out.boolean = s[at] == 't';
      at += out.boolean ? 4 : 5;
      return true;
    }
    if (s.compare(at, 4, "null") == 0) {
      // The type is left as it was, which is Null because the value starts out fresh.
      at += 4;
      return true;
    }
    char* end = nullptr;
    out.number = std::strtod(s.c_str() + at, &end);
    if (end == s.c_str() + at) return false;
    out.type = Json::Type::Number;
    at = static_cast<std::size_t>(end - s.c_str());
    return true;
  }
};

std::string ReadAll(int fd) {
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

}  // namespace

const Json& Json::operator[](const std::string& key) const {
  auto it = fields.find(key);
  return it == fields.end() ? NullJson() : it->second;
}

const Json& Json::operator[](std::size_t index) const {
  return index < items.size() ? items[index] : NullJson();
}

std::vector<std::string> Json::Strings() const {
  std::vector<std::string> out;
  for (const Json& item : items) out.push_back(item.text);
  return out;
}

bool ParseJson(const std::string& text, Json& out) {
  Parser parser{text};
  out = Json{};
  if (!parser.Value(out)) return false;
  parser.Blank();
  // Anything but blanks after the value fails the text, so "1 2" is not taken for 1.
  return parser.at == text.size();
}

SimResult RunSim(const std::vector<std::string>& arguments) {
  return RunProgramOfTheBuild("bellfire-sim", arguments);
}

SimResult RunProgramOfTheBuild(const std::string& name, const std::vector<std::string>& arguments) {
  SimResult result;
  const std::string errorsPath = WriteScratchFile("stderr.txt", "");
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return result;
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipeFds[1], 1);
    std::FILE* errors = std::fopen(errorsPath.c_str(), "w");
    ::dup2(fileno(errors), 2);
    ::close(pipeFds[0]);
    std::vector<char*> argv;
    std::string program = std::string(BELLFIRE_BIN_DIR) + "/" + name;
    argv.push_back(program.data());
    // execv wants writable strings. The copies are complete before their addresses are taken, so
    // the pointers hold.
    std::vector<std::string> copies = arguments;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    // Reached only if execv fails. _Exit skips static destructors, which would otherwise delete
    // the parent's scratch folder from the child.
    std::_Exit(127);
  }
  ::close(pipeFds[1]);
  // Read to the end before waiting: a child with more output than the pipe holds would block and
  // never exit. The end is only seen because the parent closed its own writing side.
  const std::string out = ReadAll(pipeFds[0]);
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child ended by a signal has no exit status and counts as -1.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    result.lines.push_back(line);
    Json frame;
    if (ParseJson(line, frame)) result.frames.push_back(std::move(frame));
  }
  if (host::ReadFileAt(errorsPath.c_str(), result.errors) != host::ReadResult::Read) {
    result.errors.clear();
  }
  return result;
}

std::string WriteScratchFile(const std::string& name, const std::string& text) {
  // One folder for the test program's run, removed when the program ends.
  static struct Scratch {
    std::string folder;
    ~Scratch() {
      std::error_code ignored;
      if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }
  } scratch;
  if (scratch.folder.empty()) {
    char pattern[] = "/tmp/bellfire-sim-test-XXXXXX";
    if (::mkdtemp(pattern) != nullptr) scratch.folder = pattern;
  }
  static int counter = 0;
  // The counter keeps equal names apart: two calls with "keys.txt" give, say, 1-keys.txt and
  // 3-keys.txt, the run between them having taken 2 for its errors.
  const std::string path = scratch.folder + "/" + std::to_string(++counter) + "-" + name;
  std::ofstream(path) << text;
  return path;
}

}  // namespace bellfire::testing
