/*
 * Runs the program as a chain of screens: each is created, its Form_Load runs, and the id it
 * returns names the next, until End comes or the observer stops the chain. Screens owns the open
 * ones, one slot per id, and current_ only points at one of them. RunProgram itself closes none;
 * the destructor unloads what is left.
 */
#include "shell/screens.h"

#include "shell/title.h"
#include "stages/stages.h"

namespace bellfire {

Screens::Screens(GameState& game) : game_(game) {}

Screens::~Screens() {
  for (ScreenId id : {ScreenId::Form1, ScreenId::Form2, ScreenId::Form3, ScreenId::Form4,
                      ScreenId::Form5, ScreenId::Form6, ScreenId::Form7, ScreenId::Form8}) {
    Unload(id);
  }
}

Screen& Screens::Create(ScreenId id) {
  std::unique_ptr<Screen>& slot = open_[static_cast<int>(id)];
  if (slot) host::Unload(*slot);
  slot = MakeScreen(id, *this);
  current_ = slot.get();
  return *slot;
}

void Screens::Unload(ScreenId id) {
  std::unique_ptr<Screen>& slot = open_[static_cast<int>(id)];
  if (!slot) return;
  host::Unload(*slot);
  if (current_ == slot.get()) current_ = nullptr;
  slot.reset();
}

bool Screens::IsOpen(ScreenId id) const { return open_[static_cast<int>(id)] != nullptr; }

Screen* Screens::Find(ScreenId id) { return open_[static_cast<int>(id)].get(); }

std::unique_ptr<Screen> MakeScreen(ScreenId id, Screens& screens) {
  if (id == ScreenId::Form1) return std::make_unique<Form1>(screens);
  return MakeStageScreen(id, screens);
}

namespace {
int g_practiceStage = 0;
}  // namespace

void SetPracticeStage(int stage) { g_practiceStage = stage; }
int PracticeStage() { return g_practiceStage; }

void RunProgram(Screens& screens, ScreenId first, ScreenObserver* observer) {
  ScreenId next = first;
  while (next != ScreenId::End) {
    Screen& screen = screens.Create(next);
    if (observer != nullptr) observer->Loading(screen);
    // The screen must still be in its slot when this returns: its id is read below and the
    // observer is given it.
    next = screen.Form_Load();
    // A practice game: the title's new game goes to the practice stage.
    if (screen.Id() == ScreenId::Form1 && next == ScreenId::Form2 && g_practiceStage >= 2 &&
        g_practiceStage <= 7) {
      // Changed before the observer is told, so it sees the stage really entered; 0 and 1 keep the
      // title's own Form2.
      next = StageScreen(g_practiceStage);
      screens.Game().PlayerY = 400;
    }
    if (observer != nullptr && !observer->HandedOver(screen, next)) return;
  }
}

}  // namespace bellfire
