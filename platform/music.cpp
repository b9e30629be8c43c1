#include "platform/music.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include "host/host.h"

namespace bellfire {

namespace {

bool MusicOn(const GameState& game) { return game.SoundSwitch == "ON"; }

bool StartsWithPlaying(const char* reply) { return std::strncmp(reply, "playing", 7) == 0; }

}  // namespace

void SendMci(const char* command, char* reply) {
  char ignored[256];
  char* buffer = reply != nullptr ? reply : ignored;
  host::mciSendString(command, buffer, 255);
}

void SendMci(const std::string& command, char* reply) { SendMci(command.c_str(), reply); }

namespace {

// "Open " + file + " alias Media", made in place for a file name that fits (and has no zero
// byte, where the command as sent ends): opening the boss theme in a frame makes no new text.
void SendOpenMedia(const std::string& file) {
  char command[512];
  const int length = std::snprintf(command, sizeof command, "Open %s alias Media", file.c_str());
  if (length >= 0 && static_cast<std::size_t>(length) < sizeof command &&
      file.find('\0') == std::string::npos) {
    SendMci(command);
  } else {
    SendMci("Open " + file + " alias Media");
  }
}

}  // namespace

void StartMusic(const GameState& game, const std::string& file) {
  if (!MusicOn(game)) return;
  SendMci("close media");
  SendOpenMedia(file);
  SendMci("play Media");
}

void SwitchMusic(const GameState& game, const std::string& file) {
  if (!MusicOn(game)) return;
  SendMci("stop Media");
  SendMci("close media");
  SendOpenMedia(file);
  SendMci("play Media");
}

void LoopMusic(const GameState& game, MusicReplyText& musicReply) {
  if (!MusicOn(game)) return;
  // A query that gets no reply leaves the text as it was.
  char reply[256] = {};
  SendMci("status Media mode", reply);
  if (reply[0] != '\0') std::memcpy(musicReply.text, reply, sizeof reply);
  if (!StartsWithPlaying(musicReply.text)) {
    SendMci("seek Media to start");
    SendMci("play Media");
  }
}

void StopMusic(const GameState& game) {
  if (!MusicOn(game)) return;
  SendMci("stop Media");
  SendMci("close Media");
}

int CountCalibrationPolls() {
  SendMci("close media");
  SendMci(std::string("Open ") + "Get.wav" + " alias Media");
  SendMci("play Media");
  int pollCount = 0;
  char reply[256];
  do {
    reply[0] = '\0';
    SendMci("status Media mode", reply);
    // The count stops at the largest it can hold: no sound the music service plays (a day at
    // most) takes that many polls, so the count of a real measurement is never cut.
    if (pollCount < std::numeric_limits<int>::max()) pollCount = pollCount + 1;
  } while (StartsWithPlaying(reply));
  SendMci("close Media");
  return pollCount;
}

}  // namespace bellfire
