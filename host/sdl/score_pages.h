// The score table's pages of the overlay: the table (from H on the title and from the pause
// menu), with each entry to be watched again and a practice start at any stage, and the arcade
// name entry after a game that entered the table. What they do with the table and the game is
// the program's: it gives them as ScoreActions.
#pragma once

#include <functional>
#include <string>

#include "host/name_entry.h"
#include "host/score_table.h"
#include "host/sdl/option_pages.h"
#include "host/sdl/overlay.h"
#include "host/sdl/score_actions.h"

namespace host::sdl {

class ScoresPage : public OverlayPage {
 public:
  ScoresPage(SettingsHost& host, ScoreActions& actions) : host_(host), actions_(actions) {}
  // Reads the table again (when the page opens).
  void Refresh();
  std::string Title() const override;
  int ItemCount() const override;
  MenuItem Item(int index) const override;
  void Activate(int index, Overlay& overlay) override;
  void Adjust(int index, int step, Overlay& overlay) override;
  void Selected(int index, Overlay& overlay) override;
  std::string Footer() const override;

 private:
  int Entries() const { return static_cast<int>(table_.entries.size()); }
  SettingsHost& host_;
  ScoreActions& actions_;
  scores::Table table_;
  int selected_ = 0;
  int practiceStage_ = 1;
};

class NameEntryPage : public OverlayPage {
 public:
  NameEntryPage(SettingsHost& host, ScoreActions& actions) : host_(host), actions_(actions) {}
  // A new entry at `place` with `score`, named from `lastName` on.
  void Start(int place, long score, const std::string& lastName);
  std::string Title() const override;
  int ItemCount() const override { return 3; }
  MenuItem Item(int index) const override;
  void Activate(int, Overlay&) override {}
  // It takes every key and button itself: the arrows, Space and the controller's A, Enter, Escape.
  bool Capturing() const override { return !entry_.Done(); }
  void CaptureKey(SDL_Keycode key, Overlay& overlay) override;
  void CapturePadInput(int input, Overlay& overlay) override;
  std::string Footer() const override;

 private:
  void Press(NameEntry::Key key, Overlay& overlay);
  SettingsHost& host_;
  ScoreActions& actions_;
  NameEntry entry_{"AAA"};
  int place_ = 0;
  long score_ = 0;
};

}  // namespace host::sdl
