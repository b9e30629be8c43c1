/*
 * Gathers a frame's sprites and boxes in a fixed table and paints them in one go. Sprite and Box
 * append entries, TakeBack hides one, and Show blanks the playfield, paints the rest in order and
 * empties the table. The areas and stamp that Show leaves behind tell Blank how much to black out
 * next time.
 */
#include "engine/clean_drawing.h"

#include <algorithm>

namespace bellfire::engine {

namespace {
bool g_cleanDrawing = false;
}  // namespace

void SetCleanDrawing(bool on) { g_cleanDrawing = on; }
bool CleanDrawing() { return g_cleanDrawing; }

// The table holds the picture's address, so the picture must live until Show has run. A full table
// drops further entries.
void FramePictures::Sprite(const host::Picture& picture, int left, int top) {
  if (count_ >= kCapacity) return;
  entries_[count_++] = Entry{&picture, left, top, 0, 0, 0, true};
}

void FramePictures::Box(int x1, int y1, int x2, int y2, host::Colour colour) {
  if (count_ >= kCapacity) return;
  entries_[count_++] = Entry{nullptr, x1, y1, x2, y2, colour, true};
}

void FramePictures::TakeBack(const host::Picture& picture, int left, int top) {
  for (int i = count_ - 1; i >= 0; i--) {
    // Searching from the newest entry back hides the later of two equal copies and leaves the
    // earlier one showing.
    Entry& e = entries_[i];
    if (e.shown && e.picture == &picture && e.x1 == left && e.y1 == top) {
      e.shown = false;
      return;
    }
  }
}

void FramePictures::Blank(host::Picture& playfield) {
  const host::Colour black = host::QBColor(0);
  if (&playfield != paintedOn_ || playfield.Stamp() != stampAfter_) {
    playfield.FillBox(0, 0, playfield.Width() - 1, playfield.Height() - 1, black);
    return;
  }
  for (int i = 0; i < paintedCount_; i++) {
    const Area& a = painted_[i];
    playfield.FillBox(a.left, a.top, a.right, a.bottom, black);
  }
}

void FramePictures::Show(host::Picture& playfield) {
  // Blank must come first, since it reads the painted areas that the next line discards.
  Blank(playfield);
  paintedCount_ = 0;
  for (int i = 0; i < count_; i++) {
    const Entry& e = entries_[i];
    if (!e.shown) continue;
    Area area{e.x1, e.y1, e.x2, e.y2};
    if (e.picture != nullptr) {
      playfield.TransparentBlt(*e.picture, e.x1, e.y1);
      // The far corner in 64 bits (a picture far off the playfield must not overflow), kept
      // within the playfield.
      const long long right = static_cast<long long>(e.x1) + e.picture->Width() - 1;
      const long long bottom = static_cast<long long>(e.y1) + e.picture->Height() - 1;
      area.right = static_cast<int>(std::min<long long>(right, playfield.Width()));
      area.bottom = static_cast<int>(std::min<long long>(bottom, playfield.Height()));
    } else {
      playfield.FillBox(e.x1, e.y1, e.x2, e.y2, e.colour);
    }
    painted_[paintedCount_++] = area;
  }
  count_ = 0;
  paintedOn_ = &playfield;
  // Taken after all painting, so that Show's own drawing does not count as a change by others.
  stampAfter_ = playfield.Stamp();
}

}  // namespace bellfire::engine
