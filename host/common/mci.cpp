// The MCI command-string service: one device at a time, opened from a WAV or MIDI file and played
// by the back end's music output. Whether it is still playing is decided here, from the file's own
// length on the reference clock, so the answer is the same with or without a sound card.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "host/backend.h"
#include "host/common/replay_hooks.h"
#include "host/common/midi.h"
#include "host/common/wav.h"

namespace host {

void ChargeMciCommand();
const std::string* ResolvedFilePath(const std::string& relative);

namespace {

// Error codes (the game never looks at them).
constexpr unsigned long kOk = 0;
constexpr unsigned long kUnrecognizedCommand = 261;
constexpr unsigned long kInvalidDeviceName = 263;
constexpr unsigned long kMissingParameter = 273;
constexpr unsigned long kFileNotFound = 275;
constexpr unsigned long kUnreadableFile = 296;
constexpr unsigned long kDeviceBusy = 289;

// The longest file the service plays: a day. The title counts its status queries while its sound
// plays, one every 250 microseconds of reference time, in a whole number that a longer sound
// would overflow (at about 149 hours).
constexpr std::int64_t kLongestPlayNanos = 24LL * 3600 * 1'000'000'000;

struct Device {
  bool open = false;
  char alias[64] = {};
  std::int64_t length = 0;    // nanoseconds
  std::int64_t position = 0;  // nanoseconds, while not playing
  bool playing = false;
  std::int64_t startedAt = 0;  // reference time of position 0, while playing
};

Device g_device;

constexpr int kMaxTokens = 8;
struct Tokens {
  char text[kMaxTokens][256];
  int count = 0;
};

// Splits at blanks; a token in double quotes may contain blanks. False for too many or too long.
bool Split(const char* command, Tokens& out) {
  out.count = 0;
  const char* p = command;
  while (*p != '\0') {
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '\0') break;
    if (out.count == kMaxTokens) return false;
    char* target = out.text[out.count];
    int length = 0;
    const bool quoted = *p == '"';
    if (quoted) ++p;
    while (*p != '\0' && (quoted ? *p != '"' : (*p != ' ' && *p != '\t'))) {
      if (length == 255) return false;
      target[length++] = *p++;
    }
    if (quoted) {
      if (*p != '"') return false;
      ++p;
    }
    target[length] = '\0';
    ++out.count;
  }
  return true;
}

bool Is(const char* token, const char* word) { return ::strcasecmp(token, word) == 0; }

bool EndsWith(const char* text, const char* suffix) {
  const std::size_t n = std::strlen(text);
  const std::size_t m = std::strlen(suffix);
  return n >= m && ::strcasecmp(text + n - m, suffix) == 0;
}

// Brings the device's state up to the reference time: a file that has played to its end stops.
void Update(Device& device) {
  if (!device.playing) return;
  const std::int64_t now = ReferenceNanos();
  if (now - device.startedAt >= device.length) {
    device.playing = false;
    device.position = device.length;
    Installed().Music().Stop();
  }
}

Device* Find(const char* alias) {
  if (g_device.open && Is(g_device.alias, alias)) return &g_device;
  return nullptr;
}

void Reply(char* reply, unsigned int replyLength, const char* text) {
  if (reply == nullptr || replyLength == 0) return;
  // As much of the text as fits, and the terminating zero (asked once a frame: no formatting).
  const std::size_t length = std::min<std::size_t>(std::strlen(text), replyLength - 1);
  std::memcpy(reply, text, length);
  reply[length] = '\0';
}

unsigned long Open(const Tokens& t) {
  // open FILE alias NAME
  if (t.count != 4 || !Is(t.text[2], "alias")) return kMissingParameter;
  const char* file = t.text[1];
  const char* alias = t.text[3];
  if (std::strlen(alias) >= sizeof g_device.alias) return kMissingParameter;
  if (g_device.open) return kDeviceBusy;
  const bool wave = EndsWith(file, ".wav");
  const bool midi = EndsWith(file, ".mid") || EndsWith(file, ".midi");
  if (!wave && !midi) return kUnreadableFile;
  // The file's bytes, in storage kept from one open to the next: opening the music again makes
  // nothing new unless the file grew.
  static std::vector<unsigned char> bytes;
  std::string error;
  const std::string name = file;
  if (!FileExists(name) || !ReadWholeFile(name, bytes, error)) return kFileNotFound;
  std::int64_t length = 0;
  std::string why;
  if (wave) {
    WavSound sound;
    if (!ParseWav(bytes.data(), bytes.size(), sound, why) || !sound.DurationNanos(length)) {
      return kUnreadableFile;
    }
  } else if (!MidiDurationNanos(bytes.data(), bytes.size(), length, why)) {
    return kUnreadableFile;
  }
  if (length > kLongestPlayNanos) return kUnreadableFile;
  g_device = Device{};
  g_device.open = true;
  std::memcpy(g_device.alias, alias, std::strlen(alias) + 1);
  g_device.length = length;
  // The output keeps a copy of the file; without room for it the device plays silently, keeping
  // time as it would without a sound card.
  try {
    if (const std::string* real = ResolvedFilePath(name)) {
      Installed().Music().Open(*real);
    } else {
      Installed().Music().Open(ResolvePath(name));
    }
  } catch (const std::bad_alloc&) {
    Installed().Music().Close();
  }
  return kOk;
}

unsigned long Execute(const char* command, char* reply, unsigned int replyLength) {
  Tokens t;
  if (command == nullptr || !Split(command, t) || t.count < 2) return kUnrecognizedCommand;
  const char* verb = t.text[0];
  if (Is(verb, "open")) return Open(t);

  const bool known = Is(verb, "play") || Is(verb, "stop") || Is(verb, "close") ||
                     Is(verb, "seek") || Is(verb, "status");
  if (!known) return kUnrecognizedCommand;
  Device* device = Find(t.text[1]);
  if (device == nullptr) return kInvalidDeviceName;
  Update(*device);

  if (Is(verb, "play") && t.count == 2) {
    if (!device->playing && device->position < device->length) {
      device->playing = true;
      device->startedAt = ReferenceNanos() - device->position;
      if (device->position == 0) Installed().Music().PlayFromStart();
    }
    return kOk;
  }
  if (Is(verb, "stop") && t.count == 2) {
    if (device->playing) {
      device->position = ReferenceNanos() - device->startedAt;
      device->playing = false;
      Installed().Music().Stop();
    }
    return kOk;
  }
  if (Is(verb, "close") && t.count == 2) {
    Installed().Music().Close();
    *device = Device{};
    return kOk;
  }
  if (Is(verb, "seek") && t.count == 4 && Is(t.text[2], "to") && Is(t.text[3], "start")) {
    if (device->playing) Installed().Music().Stop();
    device->playing = false;
    device->position = 0;
    return kOk;
  }
  if (Is(verb, "status") && t.count == 3 && Is(t.text[2], "mode")) {
    Reply(reply, replyLength, device->playing ? "playing" : "stopped");
    return kOk;
  }
  return kMissingParameter;
}

}  // namespace

void ResetMciDevices() { g_device = Device{}; }

unsigned long mciSendString(const char* command, char* reply, unsigned int replyLength) {
  ChargeMciCommand();
  const unsigned long result = Execute(command, reply, replyLength);
  // Only a status query answers with a text (the others leave the reply buffer as it was).
  if (command != nullptr) {
    const char* verb = command;
    while (*verb == ' ' || *verb == '\t') ++verb;
    if (::strncasecmp(verb, "status", 6) == 0) replay::MciReplied(reply, replyLength);
  }
  Installed().MciCommandSent(command != nullptr ? command : "", result);
  return result;
}

}  // namespace host
