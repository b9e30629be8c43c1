/*
 * Turns INI text into Settings and back, driven by a table of the single settings plus two lists
 * of bindings per game action. Loading reads a bounded amount of the file, then inih pulls lines
 * through ReadLine and hands each name and value to OnSetting, which applies it with SetSetting.
 * One Reader is both the stream and the handler's data, so a warning raised at either stage
 * carries the current line number. Problems become warnings and parsing goes on. SettingsFileText
 * walks the same table, so the spellings it writes must stay ones the parsers accept.
 */
#include "host/sdl/settings_file.h"

#include <ini.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/read_file.h"

namespace host::sdl {

namespace {

// A file this long is no settings file: the rest is not read.
constexpr std::size_t kMaxFileBytes = 64 * 1024;
// Warnings of one file, beyond which one more line says how many were left out.
constexpr int kMaxWarnings = 20;

// The lengths are compared first because a string_view need not end in a NUL and strncasecmp alone
// would accept a prefix: "on" would match "one".
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// On failure `out` is left as it was, which SetEntry passes on to its caller.
bool ParseBool(std::string_view value, bool& out) {
  for (const char* yes : {"true", "yes", "on", "1"}) {
    if (SameName(value, yes)) return out = true, true;
  }
  for (const char* no : {"false", "no", "off", "0"}) {
    if (SameName(value, no)) return out = false, true;
  }
  return false;
}

// At most three digits are taken, so the number stays below 1000 and cannot overflow before the
// range check. "007" gives 7; "101", "0100", "+5" and an empty value are refused, with `out`
// untouched.
bool ParseVolume(std::string_view value, int& out) {
  if (value.empty() || value.size() > 3) return false;
  int number = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  if (number > 100) return false;
  out = number;
  return true;
}

// These three give the words that ParseBool and SetEntry read back; changing one side alone would
// make a saved file warn when it is next loaded.
const char* BoolText(bool value) { return value ? "true" : "false"; }
const char* ScaleText(Scale scale) { return scale == Scale::Fit ? "fit" : "integer"; }
const char* LanguageText(Language language) { return language == Language::English ? "en" : "ja"; }

// Decides which member of Settings an Entry reaches and how its text is read. A new kind needs a
// case in both ValueText and SetEntry.
enum class Kind { Bool, Volume, Scale, Language };

// The single settings, in the order the file lists them.
struct Entry {
  const char* section;
  const char* name;
  Kind kind;
  // Set for Kind::Bool only, as `number` is for Kind::Volume only. The other is null and must not
  // be followed; Scale and Language name their fields directly in the switches.
  bool Settings::*flag;
  int Settings::*number;
  // Written after a "# ", so a line break inside it must be followed by its own "# " or the rest
  // would be read as a setting. Null writes no comment: effects-volume stands under the one for
  // music-volume.
  const char* comment;
};

// Rows of one section stay together, since SettingsFileText writes a heading each time the section
// changes. A new flag or volume needs only its field and a row here to be read, written and named
// in warnings.
constexpr Entry kEntries[] = {
    {"window", "fullscreen", Kind::Bool, &Settings::fullscreen, nullptr,
     "Start in fullscreen (F11 and Alt+Enter switch): true or false."},
    {"window", "scale", Kind::Scale, nullptr, nullptr,
     "How the picture fills a larger window or screen: integer (the largest whole multiple,\n"
     "# crisp pixels) or fit (as large as the aspect allows)."},
    {"window", "taskbar", Kind::Bool, &Settings::taskbar, nullptr,
     "The window is listed in the task bar and Alt+Tab: true or false."},
    {"window", "pause-on-focus-loss", Kind::Bool, &Settings::pauseOnFocusLoss, nullptr,
     "Losing the focus pauses the game: true or false."},
    {"window", "borderless", Kind::Bool, &Settings::borderless, nullptr,
     "The window without the desktop's frame (title bar, borders), as the game always had it:\n"
     "# true or false."},
    {"game", "clean-drawing", Kind::Bool, &Settings::cleanDrawing, nullptr,
     "Every picture drawn whole, never cut by another object's black box: true or false."},
    {"game", "language", Kind::Language, nullptr, nullptr,
     "The language of every text: ja (Japanese) or en (English)."},
    {"sound", "music-volume", Kind::Volume, nullptr, &Settings::musicVolume,
     "Volumes, from 0 (silent) to 100 (full)."},
    {"sound", "effects-volume", Kind::Volume, nullptr, &Settings::effectsVolume, nullptr},
};

std::string ValueText(const Settings& settings, const Entry& entry) {
  switch (entry.kind) {
    case Kind::Bool: return BoolText(settings.*(entry.flag));
    case Kind::Volume: return std::to_string(settings.*(entry.number));
    case Kind::Scale: return ScaleText(settings.scale);
    case Kind::Language: return LanguageText(settings.language);
  }
  return "";
}

// Writes to `settings` only when the value is good, and to `why` only when it is not.
bool SetEntry(Settings& settings, const Entry& entry, std::string_view value, std::string& why) {
  switch (entry.kind) {
    case Kind::Bool:
      if (ParseBool(value, settings.*(entry.flag))) return true;
      why = "not true or false";
      return false;
    case Kind::Volume:
      if (ParseVolume(value, settings.*(entry.number))) return true;
      why = "not a whole number from 0 to 100";
      return false;
    case Kind::Scale:
      if (SameName(value, "integer")) return settings.scale = Scale::Integer, true;
      if (SameName(value, "fit")) return settings.scale = Scale::Fit, true;
      why = "not integer or fit";
      return false;
    case Kind::Language:
      if (SameName(value, "ja")) return settings.language = Language::Japanese, true;
      if (SameName(value, "en")) return settings.language = Language::English, true;
      why = "not ja or en";
      return false;
  }
  return false;
}

// The section a setting of that name belongs in, "" when it is none.
const char* SectionOf(std::string_view name) {
  for (const Entry& entry : kEntries) {
    if (SameName(name, entry.name)) return entry.section;
  }
  // The action names are valid under [controller] as well, but only one section can be suggested,
  // so a stray "Pause" under [window] is pointed to [keys].
  if (ActionOfName(name) >= 0) return "keys";
  return "";
}

// inih reads the text through this, a line at a time, so that every call of the handler knows
// its line. Lines inih would take as errors are warned about here, as each one comes.
struct Reader {
  std::string_view text;
  std::size_t at = 0;
  int line = 0;
  const std::string* file = nullptr;
  Settings* settings = nullptr;
  std::vector<std::string>* warnings = nullptr;
  // Counts the warnings that were dropped too: after 23 problems 20 are stored, and ReadSettings
  // reports the other 3 from this number.
  int warned = 0;

  void Warn(std::string what) {
    if (++warned > kMaxWarnings) return;
    // A damaged file's control characters and broken bytes do not reach the terminal.
    warnings->push_back(*file + ":" + std::to_string(line) + ": " + ShownText(what));
  }
};

// Whether inih takes the (trimmed) line as it should: a comment, a section or NAME = VALUE.
const char* LineProblem(std::string_view line) {
  if (line.empty() || line.front() == ';' || line.front() == '#') return nullptr;
  if (line.front() == '[') {
    return line.find(']') == std::string_view::npos ? "a section heading without its ] (taken as closed)" : nullptr;
  }
  // Both signs count because inih accepts either between name and value.
  if (line.find_first_of("=:") == std::string_view::npos) {
    return "not a setting (NAME = VALUE), a [section] or a comment";
  }
  return nullptr;
}

// Follows the contract of fgets, which inih expects: fill `out` with at most `size` bytes
// including the final NUL, and return null only at the end of the text.
char* ReadLine(char* out, int size, void* stream) {
  Reader& reader = *static_cast<Reader*>(stream);
  if (reader.at >= reader.text.size()) return nullptr;
  std::size_t end = reader.text.find('\n', reader.at);
  if (end == std::string_view::npos) end = reader.text.size();
  std::string_view line = reader.text.substr(reader.at, end - reader.at);
  // Steps over the line break. After a last line without one this is one past the size, which the
  // check at the top still takes as the end.
  reader.at = end + 1;
  ++reader.line;
  // Some editors put a UTF-8 byte order mark at the start; left in place it would become part of
  // the first name or hide a heading's bracket.
  if (reader.line == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
  // Leading blanks are dropped: a line never continues the one before it.
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
    line.remove_suffix(1);
  }
  const char* problem = nullptr;
  bool openHeading = false;
  // Room for the line, a closing bracket and the end of the text.
  if (line.find('\0') != std::string_view::npos) {
    // inih works on C strings, so it would see the line end at the NUL and might take a cut value
    // as good.
    problem = "a NUL byte: the file is damaged";
  } else if (line.size() + 2 > static_cast<std::size_t>(size)) {
    // With a buffer of 200 bytes, a line of 198 still fits. A longer one is refused whole, so that
    // its tail is not handed over as another line.
    problem = "a line too long for a setting";
  } else {
    problem = LineProblem(line);
    openHeading = problem != nullptr && line.front() == '[';
  }
  if (problem != nullptr) {
    reader.Warn(problem);
    // The line is blanked and still returned, because returning null would end the parse and lose
    // every setting after it.
    if (!openHeading) line = {};  // inih sees an empty line
  }
  // A blanked line has a null data pointer, which memcpy must not be given even for zero bytes.
  if (!line.empty()) std::memcpy(out, line.data(), line.size());
  std::size_t length = line.size();
  if (openHeading) out[length++] = ']';  // what the player meant
  out[length] = '\0';
  return out;
}

// NAME = VALUE, or NAME = for nothing.
std::string Line(const char* name, const std::string& value) {
  return std::string(name) + (value.empty() ? " =\n" : " = " + value + "\n");
}

std::string Stays(const std::string& value) {
  return " (it stays " + (value.empty() ? std::string("on nothing") : value) + ")";
}

// What a bad line leaves the setting at, for its warning.
std::string Kept(const Settings& settings, std::string_view section, std::string_view name) {
  for (const Entry& entry : kEntries) {
    if (SameName(section, entry.section) && SameName(name, entry.name)) {
      return Stays(ValueText(settings, entry));
    }
  }
  const int action = ActionOfName(name);
  if (action < 0) return "";
  if (SameName(section, "keys")) {
    return Stays(KeyListText(settings.bindings.keys[action]));
  }
  if (SameName(section, "controller")) {
    return Stays(PadListText(settings.bindings.buttons[action]));
  }
  return "";
}

// By default settings, "music-volume = 300" under [sound] warns "[sound] music-volume = 300: not a
// whole number from 0 to 100 (it stays 100)". The section is empty for lines before the first
// heading, and is then left out.
int OnSetting(void* user, const char* section, const char* name, const char* value) {
  Reader& reader = *static_cast<Reader*>(user);
  std::string why;
  if (!SetSetting(*reader.settings, section, name, value, why)) {
    const std::string where = section[0] != '\0' ? std::string("[") + section + "] " : "";
    reader.Warn(where + name + " = " + value + ": " + why + Kept(*reader.settings, section, name));
  }
  // Nonzero tells inih the line was handled. Bad values have had their warning by now, so they are
  // not reported to it as errors.
  return 1;
}

}  // namespace

bool SetSetting(Settings& settings, std::string_view section, std::string_view name,
                std::string_view value, std::string& why) {
  // These two sections are handled before the table, which has no rows for them; their names are
  // actions, and the action's number is the index into the bindings.
  const bool keys = SameName(section, "keys");
  if (keys || SameName(section, "controller")) {
    const int action = ActionOfName(name);
    if (action < 0) {
      why = "no such key of the game (Left Right Up Down Space Enter Z X Pause)";
      return false;
    }
    // Parsed into a list of its own, so a list that fails halfway leaves the old bindings whole.
    BindingList list;
    if (!(keys ? ParseKeyList(value, list, why) : ParsePadList(value, list, why))) return false;
    (keys ? settings.bindings.keys : settings.bindings.buttons)[action] = list;
    return true;
  }
  for (const Entry& entry : kEntries) {
    if (!SameName(section, entry.section) || !SameName(name, entry.name)) continue;
    // The value is tried on a copy, which keeps the promise that a failure changes nothing.
    Settings changed = settings;
    if (!SetEntry(changed, entry, value, why)) return false;
    settings = changed;
    return true;
  }
  // "fullscreen" under [game] gives "no such setting here: it belongs in [window]".
  const std::string belongs = SectionOf(name);
  why = belongs.empty() ? "no such setting" : "no such setting here: it belongs in [" + belongs + "]";
  return false;
}

void ReadSettings(std::string_view text, const std::string& file, Settings& settings,
                  std::vector<std::string>& warnings) {
  Reader reader;
  reader.text = text;
  reader.file = &file;
  reader.settings = &settings;
  reader.warnings = &warnings;
  // Lines are applied in order, so of two good lines for one setting the later wins. The result is
  // not needed, as ReadLine and OnSetting have already recorded the problems.
  ini_parse_stream(ReadLine, &reader, OnSetting, &reader);
  if (reader.warned > kMaxWarnings) {
    warnings.push_back(file + ": " + std::to_string(reader.warned - kMaxWarnings) +
                       " more problems not shown");
  }
}

std::string SettingsFilePath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative path is passed over, since it would make the file depend on the directory the game
  // was started from.
  if (config != nullptr && config[0] == '/') return std::string(config) + "/bellfire/bellfire.conf";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config/bellfire/bellfire.conf";
  return "";
}

void LoadSettingsFile(const std::string& path, Settings& settings,
                      std::vector<std::string>& warnings) {
  // SettingsFilePath gives an empty path when it knows no place for the file; the settings then
  // stay as they came.
  if (path.empty()) return;
  // Opened without waiting on what is there: a named pipe or a terminal in place of the file
  // (a link to /dev/stdin) would hold the game up before its window, with no word.
  ReadResult why = ReadResult::Read;
  std::string kind;
  const int file = OpenRegularFile(path.c_str(), why, &kind);
  if (file < 0) {
    if (why == ReadResult::NotAFile) {
      warnings.push_back(path + ": is " + kind + ", not a settings file");
    } else if (errno != ENOENT) {
      warnings.push_back(path + ": cannot be read: " + std::strerror(errno));
    }
    return;
  }
  // From here the stream owns the descriptor and fclose closes both; only when fdopen fails is it
  // closed by hand.
  std::FILE* f = ::fdopen(file, "rb");
  if (f == nullptr) {
    ::close(file);
    warnings.push_back(path + ": cannot be read: " + std::strerror(errno));
    return;
  }
  // One byte more than the limit is asked for, so a file of exactly 65536 bytes is told apart from
  // a longer one.
  std::string text(kMaxFileBytes + 1, '\0');
  const std::size_t got = std::fread(text.data(), 1, text.size(), f);
  // Asked before fclose, after which the stream may not be used. A failed read applies nothing,
  // not even the part that arrived.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) {
    warnings.push_back(path + ": cannot be read to its end");
    return;
  }
  text.resize(got);
  if (got > kMaxFileBytes) {
    text.resize(kMaxFileBytes);
    // Cuts back to the last whole line, as a split one could still look valid: "music-volume =
    // 100" cut by a byte would set 10. With no line break at all nothing is kept.
    text.resize(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n'));
    warnings.push_back(path + ": longer than " + std::to_string(kMaxFileBytes / 1024) +
                       " KB: the rest is not read");
  }
  ReadSettings(text, path, settings, warnings);
}

std::string SettingsFileText(const Settings& settings) {
  std::string out =
      "# Bellfire's settings. The game reads this file at start, and writes it when a setting\n"
      "# is changed on its options screen (pause, then Options); options on the command line\n"
      "# win over it. A setting left out keeps its default, a line that is wrong is named in a\n"
      "# warning at start and changes nothing.\n";
  const char* section = "";
  for (const Entry& entry : kEntries) {
    // Compares the text, not the pointers, as equal literals need not share an address. `section`
    // starts empty, so the first row always gets its heading.
    if (std::strcmp(section, entry.section) != 0) {
      section = entry.section;
      out += std::string("\n[") + section + "]\n";
    }
    if (entry.comment != nullptr) out += std::string("# ") + entry.comment + "\n";
    out += Line(entry.name, ValueText(settings, entry));
  }
  out +=
      "\n[keys]\n"
      "# The keys that stand for each of the game's keys and for the pause: a list of key\n"
      "# names separated by commas (SDL's names: Left, Return, Keypad Enter, Left Shift, W, ...;\n"
      "# Comma, Keypad Comma and Semicolon for those keys). An empty list leaves it on no key.\n"
      "# A key in no list keeps its own meaning.\n";
  // Every action gets a line, even one with an empty list; leaving it out would bring the default
  // keys back at the next load.
  for (int action = 0; action < kActions; ++action) {
    out += Line(ActionName(action), KeyListText(settings.bindings.keys[action]));
  }
  out +=
      "\n[controller]\n"
      "# The same for a game controller: SDL's button names (a, b, x, y, back, guide, start,\n"
      "# leftstick, rightstick, leftshoulder, rightshoulder, dpup, dpdown, dpleft, dpright,\n"
      "# misc1, paddle1 .. paddle4, touchpad) and a stick or trigger moved half-way: -leftx,\n"
      "# +leftx, -lefty, +lefty, -rightx, +rightx, -righty, +righty, +lefttrigger, +righttrigger.\n";
  for (int action = 0; action < kActions; ++action) {
    out += Line(ActionName(action), PadListText(settings.bindings.buttons[action]));
  }
  return out;
}

}  // namespace host::sdl
