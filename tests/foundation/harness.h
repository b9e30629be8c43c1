// A small world for tests: a scratch program folder, the headless back end installed, and helpers
// to write sound files and to run screens for a number of frames.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/game_state.h"
#include "host/headless/headless.h"
#include "shell/screens.h"

namespace bellfire::testing {

// 16-bit mono PCM WAV image of `seconds` of a quiet tone.
std::vector<unsigned char> MakeWav(double seconds, int sampleRate = 22050);

class World {
 public:
  // A scratch program folder, or (programFolder true) the game's own folder with its pictures.
  explicit World(bool programFolder = false);
  ~World();
  const std::string& Folder() const { return folder_; }
  void WriteFile(const std::string& name, const std::vector<unsigned char>& bytes);
  void WriteWav(const std::string& name, double seconds) { WriteFile(name, MakeWav(seconds)); }
  void RemoveFile(const std::string& name);

  host::headless::HeadlessBackend backend;
  GameState game;

  // Runs the program from `first` until the end of frame `frames` (the quit button is pressed in
  // that frame's pump). `eachFrame` sees every frame after its pump.
  void Run(ScreenId first, long frames,
           const std::function<void(long frame, Screen& screen)>& eachFrame = {});
  // Key events: KeyDown/KeyUp(frame, code).
  void KeyDown(long frame, int code);
  void KeyUp(long frame, int code);
  // The screens of the last run (they stay loaded until the World goes).
  Screens& screens() { return *screens_; }

 private:
  std::string folder_;
  bool scratch_ = true;
  std::vector<host::headless::ScriptedEvent> events_;
  std::unique_ptr<Screens> screens_;
};

}  // namespace bellfire::testing
