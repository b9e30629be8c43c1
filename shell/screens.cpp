/*
 * Keeps at most one open screen per id and runs them in turn. RunProgram has Create build a
 * screen, calls its Form_Load, which returns only when that screen is finished, and goes on with
 * the id it returned. The slots in open_ own the screens; current_ only points at one of them, so
 * Unload clears it when that screen goes.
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
  // The host lets go of the old screen before the assignment below destroys it.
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

void RunProgram(Screens& screens, ScreenId first, ScreenObserver* observer) {
  ScreenId next = first;
  // With End as the first id nothing is loaded.
  while (next != ScreenId::End) {
    Screen& screen = screens.Create(next);
    if (observer != nullptr) observer->Loading(screen);
    next = screen.Form_Load();
    if (observer != nullptr && !observer->HandedOver(screen, next)) return;
  }
}

}  // namespace bellfire
