// Where the window picture goes in a window of any size: scaled up by the largest whole factor that
// fits (every game pixel a square block of device pixels, so it stays crisp) and centred, with black
// around it. A window just the picture's size times the display's own scale gets exactly that scale.
#pragma once

namespace host::sdl {

struct PictureFit {
  int scale = 1;
  int x = 0, y = 0;  // the picture's top-left corner in the window (device pixels)
  int w = 0, h = 0;  // its size there
};

// A window smaller than the picture shows it unscaled from its top-left corner.
PictureFit FitPicture(int windowW, int windowH, int pictureW, int pictureH);

// The picture pixel under a window point; false for a point beside the picture.
bool WindowToPicture(const PictureFit& fit, int x, int y, int& pictureX, int& pictureY);

}  // namespace host::sdl
