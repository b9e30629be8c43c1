#include "host/sdl/picture_fit.h"

#include <algorithm>

namespace host::sdl {

PictureFit FitPicture(int windowW, int windowH, int pictureW, int pictureH) {
  PictureFit fit;
  if (pictureW <= 0 || pictureH <= 0) return fit;
  fit.scale = std::max(1, std::min(windowW / pictureW, windowH / pictureH));
  fit.w = pictureW * fit.scale;
  fit.h = pictureH * fit.scale;
  fit.x = std::max(0, (windowW - fit.w) / 2);
  fit.y = std::max(0, (windowH - fit.h) / 2);
  return fit;
}

bool WindowToPicture(const PictureFit& fit, int x, int y, int& pictureX, int& pictureY) {
  if (x < fit.x || y < fit.y || x >= fit.x + fit.w || y >= fit.y + fit.h) return false;
  pictureX = (x - fit.x) / fit.scale;
  pictureY = (y - fit.y) / fit.scale;
  return true;
}

}  // namespace host::sdl
