// The recording file: its lines read back into records, and the texts the recorder and the
// replayer share with it. A recording is read whole and checked before a replay starts.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "host/checksum.h"
#include "host/common/replay_session.h"
#include "host/read_file.h"
#include "host/replay.h"

namespace host::replay {

namespace {

using host::Fnv1a;
constexpr std::uint64_t kFnvStart = host::kFnv1aStart;

// A text of the file as it appears in a message: at most this many characters of it.
constexpr std::size_t kShownCharacters = 40;

// A reply text as it was before AppendEscaped; false for a broken %XX.
bool Unescape(const std::string& text, std::string& out) {
  // Decodes left to right: plain characters are copied, each '%' with its two hex digits becomes
  // one byte. On false, out holds what was decoded up to the broken place.
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Two characters must follow the '%': in "a%4" i is 1 and 1 + 2 reaches the size 3, so it is
    // refused; "a%41" has size 4 and passes.
    if (i + 2 >= text.size()) return false;
    unsigned value = 0;
    const auto r = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
    // from_chars stops at the first character that is no hex digit without calling it an error, so
    // "%4G" is caught by the end pointer alone.
    if (r.ec != std::errc() || r.ptr != text.data() + i + 3) return false;
    out += static_cast<char>(value);
    // Steps over the two digits; the loop's own ++i steps over the '%'.
    i += 2;
  }
  return true;
}

// The words of a line between single blanks (an empty one for each blank too many).
std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    const std::size_t space = line.find(' ', i);
    const std::size_t end = space == std::string_view::npos ? line.size() : space;
    words.emplace_back(line.substr(i, end - i));
    // Without a further blank, end is the size, so this moves i past it and ends the loop.
    i = end + 1;
  }
  // The loop stops before the empty word behind a trailing blank. Adding it makes "a " two words,
  // so the word counts in ParseRecord can refuse such a line.
  if (!line.empty() && line.back() == ' ') words.emplace_back();
  return words;
}

// A decimal number of the whole text, no less than `minimum`.
bool WholeNumber(const std::string& text, long& value, long minimum) {
  if (text.empty()) return false;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end pointer refuses "12x" and the error code a number too large for a long. In the first
  // case value has already been written, so it means nothing when the result is false.
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && value >= minimum;
}

// One body line into a record; false for anything malformed.
bool ParseRecord(std::string_view line, Record& r) {
  const std::size_t space = line.find(' ');
  const std::string_view kind = line.substr(0, space);
  const std::string_view rest = space == std::string_view::npos ? "" : line.substr(space + 1);
  // A kind with nothing behind it leaves no words at all, so the size tests below must come before
  // w[0] is touched.
  std::vector<std::string> w = Words(rest);
  if (kind == "screen") {
    r.kind = Record::Kind::Screen;
    if (w.size() != 1 || w[0].empty()) return false;
    r.text = w[0];
    return true;
  }
  if (kind == "seed") {
    r.kind = Record::Kind::Seed;
    // The upper limit lets ReplaySeed narrow the number to 32 bits without loss.
    return w.size() == 1 && WholeNumber(w[0], r.number, 0) && r.number <= 0xFFFFFFFFL;
  }
  if (kind == "reply") {
    r.kind = Record::Kind::Reply;
    if (w.size() < 2 || w.size() > 3) return false;
    // Frame 0 is allowed here, unlike for keys and clicks: FormShown sets the frame to 0, and a
    // reply may come before the screen's first pump. The second number is the reply's place within
    // the screen, from 0.
    if (!WholeNumber(w[0], r.frame, 0) || !WholeNumber(w[1], r.number, 0)) return false;
    // An empty reply has either no third word or, after a trailing blank, an empty one; both give
    // an empty text.
    return Unescape(w.size() == 3 ? w[2] : "", r.text);
  }
  if (kind == "down" || kind == "up") {
    r.kind = kind == "down" ? Record::Kind::KeyDown : Record::Kind::KeyUp;
    return w.size() == 2 && WholeNumber(w[0], r.frame, 1) && WholeNumber(w[1], r.number, 0) &&
           r.number <= 255;
  }
  if (kind == "click") {
    r.kind = Record::Kind::Click;
    return w.size() == 1 && WholeNumber(w[0], r.frame, 1);
  }
  if (kind == "sum") {
    r.kind = Record::Kind::Sum;
    if (rest.empty()) return false;
    // Cut at the first blank by hand, because the summary has blanks of its own: "sum 50 state=1
    // X=2" gives frame 50 and the text "state=1 X=2".
    const std::size_t at = rest.find(' ');
    if (at == std::string_view::npos || !WholeNumber(std::string(rest.substr(0, at)), r.frame, 1)) {
      return false;
    }
    r.text = rest.substr(at + 1);
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    return r.text.rfind("state=", 0) == 0;
  }
  if (kind == "final") {
    r.kind = Record::Kind::Final;
    if (w.size() < 3 || !WholeNumber(w[0], r.frame, 0)) return false;
    if (w[1] != "end" && w[1] != "stop") return false;
    r.programEnded = w[1] == "end";
    // Skips the first two words and the blank after each: for "12 end state=1" that is 2 + 3 + 2 =
    // 7 characters. The three words required above guarantee that the text is at least this long.
    r.text = rest.substr(w[0].size() + w[1].size() + 2);
    return r.text.rfind("state=", 0) == 0;
  }
  return false;
}

// The numbers of a version "X.Y.Z" (a dot between whole numbers); false for anything else.
bool VersionNumbers(std::string_view text, std::vector<long>& numbers) {
  numbers.clear();
  while (true) {
    long number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc{} || end == text.data() || number < 0) return false;
    numbers.push_back(number);
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    if (text.empty()) return true;
    if (text.front() != '.') return false;
    text.remove_prefix(1);
  }
}

// A game replays the recordings of its own version and of the earlier versions with the same first
// number: a release that changes how the game plays moves that number.
bool ReplaysRecordingsOf(const std::string& recorded, const std::string& version) {
  if (recorded == version) return true;
  std::vector<long> was, is;
  return VersionNumbers(recorded, was) && VersionNumbers(version, is) && was.front() == is.front() &&
         !std::lexicographical_compare(is.begin(), is.end(), was.begin(), was.end());
}

// The header, the end record's count and checksum, then every record in between.
bool ParseRecording(std::string_view text, const std::string& version, Recording& out,
                    std::string& error) {
  out = Recording{};
  const std::size_t magic = std::strlen(kRecordingMagic);
  if (text.substr(0, magic) != kRecordingMagic || (text.size() > magic && text[magic] != '\n')) {
    error = "not a Bellfire recording";
    return false;
  }
  // The lines without their newlines, as views of the text (a recording may have millions).
  std::vector<std::string_view> lines;
  lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t newline = text.find('\n', i);
    if (newline == std::string_view::npos) {
      error = "cut short: its last line is incomplete";
      return false;
    }
    lines.push_back(text.substr(i, newline - i));
    i = newline + 1;
  }
  if (lines.size() < 2 || lines[1].substr(0, 8) != "version ") {
    error = "damaged: line 2 is not the version";
    return false;
  }
  out.version = lines[1].substr(8);
  if (!ReplaysRecordingsOf(out.version, version)) {
    error = "recorded by version " + Shown(out.version) + " of the game; this is version " +
            version;
    return false;
  }
  // The end record: how many lines came before it and their checksum.
  const std::vector<std::string> end = Words(lines.back());
  long count = 0;
  if (end.size() != 3 || end[0] != "end" || !WholeNumber(end[1], count, 0)) {
    error = "cut short: it has no end record";
    return false;
  }
  if (count != static_cast<long>(lines.size()) - 1) {
    error = "damaged: the end record counts " + Shown(end[1]) + " lines before it, the file has " +
            std::to_string(lines.size() - 1);
    return false;
  }
  const std::size_t body = text.size() - lines.back().size() - 1;
  char hash[24];
  std::snprintf(hash, sizeof hash, "%016llx",
                static_cast<unsigned long long>(Fnv1a(kFnvStart, text.data(), body)));
  if (end[2] != hash) {
    error = "damaged: its checksum does not match its contents";
    return false;
  }
  std::size_t n = 2;
  if (n < lines.size() - 1 && lines[n].substr(0, 6) == "start ") {
    out.start.screen = lines[n].substr(6);
    ++n;
  } else {
    error = "damaged: line 3 is not the start record";
    return false;
  }
  for (; n < lines.size() - 1 && lines[n].substr(0, 4) == "set "; ++n) {
    out.start.sets.emplace_back(lines[n].substr(4));
  }
  // A game kept from a later title: the random draws made before it. A practice game: its stage.
  if (n < lines.size() - 1 && lines[n].substr(0, 6) == "draws ") {
    if (!WholeNumber(std::string(lines[n].substr(6)), out.start.draws, 0)) {
      error = "damaged: line " + std::to_string(n + 1) + " is not a count of draws";
      return false;
    }
    ++n;
  }
  if (n < lines.size() - 1 && lines[n].substr(0, 9) == "practice ") {
    long stage = 0;
    if (!WholeNumber(std::string(lines[n].substr(9)), stage, 1) || stage > 7) {
      error = "damaged: line " + std::to_string(n + 1) + " is not a practice stage 1..7";
      return false;
    }
    out.start.practice = static_cast<int>(stage);
    ++n;
  }
  out.records.reserve(lines.size() - n);
  bool final = false;
  for (; n < lines.size() - 1; ++n) {
    Record& r = out.records.emplace_back();
    r.line = static_cast<int>(n + 1);
    if (final || !ParseRecord(lines[n], r)) {
      error = "damaged: line " + std::to_string(n + 1) + " is not a record: " + Shown(lines[n]);
      return false;
    }
    final = r.kind == Record::Kind::Final;
  }
  if (!final) {
    error = "damaged: it has no final record";
    return false;
  }
  return true;
}

}  // namespace

std::string Shown(std::string_view text) {
  // Up to 56 characters (40 + 16) are shown whole. A text of 57 becomes its first 40 followed by
  // "... (57 characters)".
  if (text.size() <= kShownCharacters + 16) return std::string(text);
  return std::string(text.substr(0, kShownCharacters)) + "... (" + std::to_string(text.size()) +
         " characters)";
}

void AppendEscaped(std::string& out, const char* text) {
  static const char kHex[] = "0123456789ABCDEF";
  for (const char* p = text; *p != '\0'; ++p) {
    // Where char is signed, bytes from 0x80 up would be negative: they would pass the test for
    // control characters and give a negative index into kHex. As unsigned they are copied
    // unchanged.
    const unsigned char c = static_cast<unsigned char>(*p);
    // '%' itself has to be escaped (as "%25") because Unescape takes each one for the start of a
    // code.
    if (c <= 0x20 || c == '%' || c == 0x7F) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
}

const char* KindName(Record::Kind kind) {
  // These words must stay the same as those ParseRecord compares with. There is no default label,
  // so a compiler can warn when a new kind is left out.
  switch (kind) {
    case Record::Kind::Screen: return "screen";
    case Record::Kind::Seed: return "seed";
    case Record::Kind::Reply: return "reply";
    case Record::Kind::KeyDown: return "down";
    case Record::Kind::KeyUp: return "up";
    case Record::Kind::Click: return "click";
    case Record::Kind::Sum: return "sum";
    case Record::Kind::Final: return "final";
  }
  return "?";
}

bool ParseRecordingText(std::string_view text, const std::string& version, Recording& out,
                        std::string& error) {
  try {
    return ParseRecording(text, version, out, error);
  } catch (const std::bad_alloc&) {
    // Gives back the memory of the records read so far before the message is built.
    out = Recording{};
    error = "not enough memory to read it";
    return false;
  }
}

bool LoadRecording(const std::string& path, const std::string& version, Recording& out,
                   std::string& error) {
  // A file larger than any recording is refused before it is read.
  struct stat info;
  if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > kLargestRecording) {
    error = path + ": too large for a recording (" + std::to_string(info.st_size) +
            " bytes, at most " + std::to_string(kLargestRecording) + ")";
    return false;
  }
  std::string text;
  std::string readError;
  if (!host::ReadFileAt(path, text, readError)) {
    // "PATH: cannot be read: not a regular file (a named pipe)", "...: No such file or directory"
    const bool named = readError.compare(0, path.size() + 2, path + ": ") == 0;
    error = path + ": cannot be read" + (named ? readError.substr(path.size()) : std::string());
    return false;
  }
  if (!ParseRecordingText(text, version, out, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

}  // namespace host::replay
