// What a back end supplies to the host layer. The free functions of host.h do the common work
// (pictures, files, the MCI command language, WAV checking, the reference clock) and hand the
// platform-specific parts to the one installed Backend.
#pragma once

#include <cstdint>
#include <string>

#include "host/host.h"
#include "host/common/wav.h"

namespace host {

// Plays the file open under the MCI alias. Timekeeping (is it still playing?) is done by the MCI
// service from the file's own length, so an output that cannot make sound simply does nothing.
class MusicOutput {
 public:
  virtual ~MusicOutput() = default;
  virtual void Open(const std::string& realPath) = 0;
  virtual void PlayFromStart() = 0;
  virtual void Stop() = 0;
  virtual void Close() = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Windows.
  virtual void ShowForm(Form& form) = 0;
  virtual void FormMoved(Form& form) = 0;
  virtual void UnloadForm(Form& form) = 0;
  virtual int ScreenWidthTwips() = 0;
  virtual int ScreenHeightTwips() = 0;
  // Delivers pending events to `shown` (may be null) through its event procedures.
  virtual void PumpEvents(Form* shown) = 0;
  virtual void MessageBox(const std::string& message, const std::string& title) = 0;

  // Reference clock: called after every charge with the new reference time. The real back end
  // sleeps here when it is ahead of real time.
  virtual void ClockAdvanced(std::int64_t referenceNanos) = 0;

  // Music behind the MCI service.
  virtual MusicOutput& Music() = 0;
  // Every MCI command string, as sent (the headless back end records them).
  virtual void MciCommandSent(const char* /*command*/, unsigned long /*result*/) {}

  // Sound effects behind the wrapper library. OpenEffects: true when a device is there.
  virtual bool OpenEffects() = 0;
  virtual void CloseEffects() = 0;
  // A buffer id > 0, or 0 when the sound cannot be made.
  virtual long CreateEffect(const WavSound& sound) = 0;
  virtual void FreeEffect(long buffer) = 0;
  virtual void PlayEffect(long buffer) = 0;
  // Every wrapper call, as made (the headless back end records them).
  virtual void EffectCall(const char* /*routine*/, long /*argument*/, long /*result*/) {}

  // A whole file was read (the headless back end names effect buffers after their files).
  virtual void FileRead(const std::string& /*relative*/) {}
  virtual void LoopStarting(Form& /*form*/) {}
  virtual std::uint32_t TimeOfDaySeed() = 0;
};

// The back ends hand every key event and quit-button click of a pump to these, which pass them on
// to the form's event procedures (a recording sees them on the way; a replay keeps the player's
// keys from the game, but not the quit button).
void DeliverKeyDown(Form& form, int keycode, int shift);
void DeliverKeyUp(Form& form, int keycode, int shift);
// DeliverClick quits whatever the button's state (the window closed by the desktop); a click of
// the mouse or of a script goes through ClickQuitButton (host.h), which a hidden button ignores.
void DeliverClick(Form& form);

// Installs the back end used by every host function (not owned).
void Install(Backend* backend);
Backend& Installed();
bool HasBackend();

// For tests: forget open MCI devices, effect buffers and the reference time.
void ResetHostState();

}  // namespace host
