// Prints whether the X server shows a mouse cursor where the pointer is: "shown" when the current
// cursor image has a pixel that is not fully transparent, "hidden" when it has none (a program
// that hides its cursor gives its windows an empty one). Exit status 2 without a display or
// without the XFIXES extension that reads the image.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "cursor_probe: cannot open the display\n");
    return 2;
  }
  int event = 0, error = 0;
  if (XFixesQueryExtension(display, &event, &error) == 0) {
    std::fprintf(stderr, "cursor_probe: the display has no XFIXES extension\n");
    return 2;
  }
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (image == nullptr) {
    std::fprintf(stderr, "cursor_probe: the display gives no cursor image\n");
    return 2;
  }
  int opaque = 0;
  for (int i = 0; i < image->width * image->height; ++i) {
    if ((image->pixels[i] >> 24) != 0) ++opaque;  // 0xAARRGGBB
  }
  std::printf("%s\n", opaque > 0 ? "shown" : "hidden");
  XFree(image);
  XCloseDisplay(display);
  return 0;
}
