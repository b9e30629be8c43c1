/*
 * Gives screens their names, turns stage numbers into screen ids and places the windows.
 */
#include "engine/screen.h"

#include <cmath>

namespace bellfire {

const char* ScreenName(ScreenId id) {
  // The id's value is the index, so the names must keep the order of ScreenId.
  static const char* const kNames[] = {"End",   "Form1", "Form2", "Form3", "Form4",
                                       "Form5", "Form6", "Form7", "Form8"};
  return kNames[static_cast<int>(id)];
}

ScreenId StageScreen(int stage) { return static_cast<ScreenId>(stage + 1); }

void PlaceWindow(host::Form& form) {
  const double screenWidth = host::ScreenWidthTwips();
  // 4500 and 3850 are half of the 9000 by 7700 twip window, which centres it.
  const double left = screenWidth / 2 - 4500;
  const double top = host::ScreenWidthTwips() == 9600 ? 0 : host::ScreenHeightTwips() / 2.0 - 3850;
  host::Move(form, static_cast<int>(std::nearbyint(left)), static_cast<int>(std::nearbyint(top)),
             9000, 7700);
}

Screen::Screen(ScreenId id, ScreenSet& screens)
    : host::Form(ScreenName(id)), screens_(screens), id_(id) {}

}  // namespace bellfire
