// Music and the MCI command strings. Everything goes to the one MCI device under the alias Media.
#pragma once

#include <string>

#include "platform/game_state.h"

namespace bellfire {

// The stage screen's 255-character reply text of "status Media mode".
struct MusicReplyText {
  char text[256] = {};
};

// Sends one command string with a 255-character reply buffer; the result is not looked at.
void SendMci(const char* command, char* reply = nullptr);
void SendMci(const std::string& command, char* reply = nullptr);

// Each of these sends its commands only when SoundSwitch is exactly "ON".
void StartMusic(const GameState& game, const std::string& file);
void SwitchMusic(const GameState& game, const std::string& file);
void LoopMusic(const GameState& game, MusicReplyText& musicReply);
void StopMusic(const GameState& game);

// The title screen's speed measurement: plays "Get.wav" and counts status polls until it stops.
int CountCalibrationPolls();

}  // namespace bellfire
