// Clean drawing, an option the player turns on (`--clean-drawing`).
//
// The stage screens draw straight onto the playfield: each object blacks out a box about its old
// centre, moves and copies its sprite there, so the box of one object cuts into the sprites that
// others drew before it in the same frame, and the cuts move from frame to frame. With clean
// drawing a stage screen does not touch the playfield during the frame. It notes each picture (a
// sprite, or a coloured box such as the speed bar) in the frame's table instead and, when the
// frame's work is done, paints the playfield afresh: black, then the frame's pictures in the order
// they were drawn, each without the black around its object (found once, when the picture is
// loaded), so that a later picture covers an earlier one only where its object lies. Every object
// then shows whole unless another object covers it. Black boxes draw nothing in that look, since
// black is the empty playfield; a picture that the frame takes off again on purpose (a missile or
// bullet that hit, the game-over picture on a continue) is taken out of the table.
//
// Painting afresh blacks out only what the frame before painted (its pictures' boxes), as long as
// nothing else has drawn on the playfield since; otherwise the whole playfield. The pixels are
// the same either way.
//
// Nothing the game decides looks at the playfield's pixels, so the game itself runs exactly as it
// does with the original look.
#pragma once

#include "host/host.h"

namespace bellfire::engine {

// The program-wide setting, read by each stage screen when it is created. Off by default.
void SetCleanDrawing(bool on);
bool CleanDrawing();

// The pictures of one frame, in the order they were drawn.
class FramePictures {
 public:
  // A sprite with its top-left corner at (left, top).
  void Sprite(const host::Picture& picture, int left, int top);
  // A filled box, both corners included.
  void Box(int x1, int y1, int x2, int y2, host::Colour colour);
  // The last copy of `picture` at (left, top) in this frame no longer shows.
  void TakeBack(const host::Picture& picture, int left, int top);
  // Paints `playfield` black and then the frame's pictures in order; the next frame starts empty.
  void Show(host::Picture& playfield);
  int Count() const { return count_; }

  // A frame draws at most about a hundred pictures (the final stage: barrier tiles, the boss's
  // parts and guns, its debris, bullets, lasers, landmarks, enemies, bells, missiles, the ship).
  static constexpr int kCapacity = 256;

 private:
  struct Entry {
    const host::Picture* picture;  // null: a box
    int x1, y1, x2, y2;            // the corner of a picture; the corners of a box
    host::Colour colour;
    bool shown;
  };
  // A box of the playfield, both corners included.
  struct Area {
    int left, top, right, bottom;
  };
  // Blacks out what the last Show painted on `playfield`, or all of it when that is not known.
  void Blank(host::Picture& playfield);
  Entry entries_[kCapacity] = {};
  int count_ = 0;
  // What the last Show painted, on which picture, and the picture's stamp just after.
  Area painted_[kCapacity] = {};
  int paintedCount_ = 0;
  const host::Picture* paintedOn_ = nullptr;
  std::uint64_t stampAfter_ = 0;
};

}  // namespace bellfire::engine
