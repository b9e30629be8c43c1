// The pages of the host's overlay that come with the pause: the pause menu (Resume, Options,
// Controls, Quit), the options (every setting of the settings file, each taking effect at once and
// saved), the key and controller bindings, and the list of the controls as they are bound now.
#pragma once

#include <array>
#include <string>

#include "host/sdl/overlay.h"
#include "host/sdl/sdl_backend.h"

namespace host::sdl {

// What the pages ask of the back end.
class SettingsHost {
 public:
  virtual const Settings& InForce() = 0;
  // Applies `settings` at once and writes what the player chose to the settings file.
  virtual void Change(const Settings& settings) = 0;
  // What went wrong with the last write of the settings file, "" when it went well.
  virtual const std::string& SaveProblem() const = 0;
  // While a volume is being set, the sound plays on (`on`) so that the player hears it.
  virtual void HearSound(bool on) = 0;

 protected:
  ~SettingsHost() = default;
};

// A text in the language of the settings.
inline const char* InLanguageOf(const Settings& settings, const char* japanese,
                                const char* english) {
  return settings.language == Language::English ? english : japanese;
}

// The names of the keys and buttons bound to an action, for a player to read ("none" for none).
std::string BoundKeysText(const Settings& settings, int action);
std::string BoundButtonsText(const Settings& settings, int action);

// Binds `key` alone to `action`. A key another action had is taken from it (never bound twice);
// `clash` then says so in the player's language, and whether that action is left on no key.
Bindings BindKey(const Bindings& bindings, int action, std::int32_t key, const Settings& settings,
                 std::string& clash);
Bindings BindPadInput(const Bindings& bindings, int action, std::int32_t input,
                      const Settings& settings, std::string& clash);

class BindingsPage : public OverlayPage {
 public:
  enum class Device { Keyboard, Controller };
  BindingsPage(SettingsHost& host, Device device) : host_(host), device_(device) {}
  std::string Title() const override;
  int ItemCount() const override { return kActions + 1; }
  MenuItem Item(int index) const override;
  void Activate(int index, Overlay& overlay) override;
  void Left(Overlay&) override;
  bool Capturing() const override { return waiting_ >= 0; }
  void CaptureKey(SDL_Keycode key, Overlay& overlay) override;
  void CapturePadInput(int input, Overlay& overlay) override;
  std::string Footer() const override;

 private:
  SettingsHost& host_;
  Device device_;
  int waiting_ = -1;  // the action waiting for its key or button
  std::string said_;  // what the last binding did
};

class OptionsPage : public OverlayPage {
 public:
  explicit OptionsPage(SettingsHost& host)
      : host_(host), keys_(host, BindingsPage::Device::Keyboard),
        buttons_(host, BindingsPage::Device::Controller) {}
  std::string Title() const override;
  int ItemCount() const override;
  MenuItem Item(int index) const override;
  void Activate(int index, Overlay& overlay) override;
  void Adjust(int index, int step, Overlay& overlay) override;
  void Selected(int index, Overlay& overlay) override;
  void Left(Overlay& overlay) override;
  std::string Footer() const override;

 private:
  void Step(int index, int step);
  SettingsHost& host_;
  BindingsPage keys_;
  BindingsPage buttons_;
};

class ControlsPage : public OverlayPage {
 public:
  explicit ControlsPage(SettingsHost& host) : host_(host) {}
  std::string Title() const override;
  int ItemCount() const override;
  MenuItem Item(int index) const override;
  void Activate(int, Overlay& overlay) override { overlay.Back(); }
  std::string Footer() const override;

 private:
  SettingsHost& host_;
};

// The pause menu. Other pages join it with AddEntry (before Quit, in the order added).
class PauseMenu : public OverlayPage {
 public:
  explicit PauseMenu(SettingsHost& host) : host_(host), options_(host), controls_(host) {}
  static constexpr int kMaxEntries = 8;
  // An entry that opens `page`, labelled in the player's language.
  bool AddEntry(const char* japanese, const char* english, OverlayPage& page);

  std::string Title() const override { return "PAUSED"; }
  int ItemCount() const override { return 3 + added_ + 1; }
  MenuItem Item(int index) const override;
  void Activate(int index, Overlay& overlay) override;
  std::string Footer() const override;

 private:
  struct Entry {
    const char* japanese = nullptr;
    const char* english = nullptr;
    OverlayPage* page = nullptr;
  };
  SettingsHost& host_;
  OptionsPage options_;
  ControlsPage controls_;
  std::array<Entry, kMaxEntries> entries_{};
  int added_ = 0;
};

}  // namespace host::sdl
