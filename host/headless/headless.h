// The headless back end: no window, no sound, no sleeping. Pixels stay in the forms' pictures,
// key events come from a script, and every MCI command, wrapper call and message box is recorded.
// Tests, the simulator and the benchmarks run on it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/backend.h"

namespace host::headless {

struct ScriptedEvent {
  enum class Type { KeyDown, KeyUp, Click };
  long frame = 0;  // delivered in the event pump of this frame
  Type type = Type::KeyDown;
  int keycode = 0;
};

class HeadlessBackend : public Backend, private MusicOutput {
 public:
  HeadlessBackend();

  // --- set-up ---
  // Events in frame order (events of one frame in the order given).
  void SetScript(std::vector<ScriptedEvent> events);
  void SetSeed(std::uint32_t seed) { seed_ = seed; }
  // False: dsInitialize finds no sound device.
  void SetEffectsAvailable(bool available) { effectsAvailable_ = available; }
  void SetScreenPixels(int width, int height);
  // False: nothing is recorded (for benchmarks).
  void SetRecording(bool on) { recording_ = on; }

  // --- frames ---
  // The number given to the next event pump. Each pump takes the next number.
  long nextFrame = 1;
  // True when the last pump delivered a click of the quit button.
  bool clickedInLastPump = false;
  // Called after each pump has delivered its frame's events, with that frame's number.
  std::function<void(long frame)> afterPump;
  // Called when a screen is about to run its first frame.
  std::function<void(Form& form)> loopStarting;

  // --- what happened (the records since the last Clear) ---
  struct EffectRecord {
    std::string routine;
    long argument;
    long result;
  };
  struct BoxRecord {
    std::string title;
    std::string message;
  };
  // At most kKeptMciCommands commands a frame are kept (a frame that sends more, the title's
  // speed measurement of a long sound, counts the others in mciNotKept).
  static constexpr std::size_t kKeptMciCommands = 100000;
  std::vector<std::string> mci;
  long mciNotKept = 0;
  std::vector<EffectRecord> effects;
  std::vector<BoxRecord> boxes;
  void ClearRecords();

  Form* ShownForm() const { return shown_; }
  // Picture1 of the shown form (its first picture box), or null.
  const Picture* Playfield() const;

  // --- Backend ---
  void ShowForm(Form& form) override;
  void FormMoved(Form&) override {}
  void UnloadForm(Form& form) override;
  int ScreenWidthTwips() override { return screenWidth_ * 15; }
  int ScreenHeightTwips() override { return screenHeight_ * 15; }
  void PumpEvents(Form* shown) override;
  void MessageBox(const std::string& message, const std::string& title) override;
  void ClockAdvanced(std::int64_t) override {}
  MusicOutput& Music() override { return *this; }
  void MciCommandSent(const char* command, unsigned long result) override;
  bool OpenEffects() override { return effectsAvailable_; }
  void CloseEffects() override {}
  long CreateEffect(const WavSound& sound) override;
  void FreeEffect(long) override {}
  void PlayEffect(long) override {}
  void EffectCall(const char* routine, long argument, long result) override;
  void LoopStarting(Form& form) override;
  void FileRead(const std::string& relative) override { lastFileRead_ = relative; }
  // The effects played (file stems of the buffers given to dsPlay), since the last Clear.
  std::vector<std::string> played;
  std::uint32_t TimeOfDaySeed() override { return seed_; }

 private:
  // MusicOutput: the headless machine has no loudspeaker.
  void Open(const std::string&) override {}
  void PlayFromStart() override {}
  void Stop() override {}
  void Close() override {}

  std::vector<ScriptedEvent> script_;
  std::size_t scriptAt_ = 0;
  std::uint32_t seed_ = 1;
  bool effectsAvailable_ = true;
  bool recording_ = true;
  int screenWidth_ = 1920;
  int screenHeight_ = 1080;
  long nextBuffer_ = 0;
  std::string lastFileRead_;
  // Texts of cleared MCI records, kept for the next ones: recording a frame allocates nothing.
  std::vector<std::string> spareMci_;
  // The file stems of the last buffers made (buffer 0: an unused slot), oldest overwritten first.
  struct BufferFile {
    long buffer = 0;
    std::string stem;
  };
  static constexpr std::size_t kBufferFiles = 64;
  BufferFile bufferFiles_[kBufferFiles];
  std::size_t nextBufferFile_ = 0;
  Form* shown_ = nullptr;
  std::vector<Form*> open_;
};

}  // namespace host::headless
