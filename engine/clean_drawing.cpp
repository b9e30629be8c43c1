/*
 * Collects the sprites and boxes of a frame in a fixed table and paints them in one go. Sprite and
 * Box append entries, TakeBack hides one without moving the others, and Show paints what is left
 * in order and empties the table. Entries hold pointers, so a picture must outlive the Show that
 * paints it.
 */
#include "engine/clean_drawing.h"

namespace bellfire::engine {

namespace {
bool g_cleanDrawing = false;
}  // namespace

void SetCleanDrawing(bool on) { g_cleanDrawing = on; }
bool CleanDrawing() { return g_cleanDrawing; }

void FramePictures::Sprite(const host::Picture& picture, int left, int top) {
  // With 256 entries noted, later pictures of the frame are dropped.
  if (count_ >= kCapacity) return;
  entries_[count_++] = Entry{&picture, left, top, 0, 0, 0, true};
}

void FramePictures::Box(int x1, int y1, int x2, int y2, host::Colour colour) {
  if (count_ >= kCapacity) return;
  entries_[count_++] = Entry{nullptr, x1, y1, x2, y2, colour, true};
}

void FramePictures::TakeBack(const host::Picture& picture, int left, int top) {
  for (int i = count_ - 1; i >= 0; i--) {
    Entry& e = entries_[i];
    if (e.shown && e.picture == &picture && e.x1 == left && e.y1 == top) {
      e.shown = false;
      return;
    }
  }
}

void FramePictures::Show(host::Picture& playfield) {
  playfield.FillBox(0, 0, playfield.Width() - 1, playfield.Height() - 1, host::QBColor(0));
  for (int i = 0; i < count_; i++) {
    const Entry& e = entries_[i];
    if (!e.shown) continue;
    if (e.picture != nullptr) {
      playfield.TransparentBlt(*e.picture, e.x1, e.y1);
    } else {
      playfield.FillBox(e.x1, e.y1, e.x2, e.y2, e.colour);
    }
  }
  count_ = 0;
}

}  // namespace bellfire::engine
