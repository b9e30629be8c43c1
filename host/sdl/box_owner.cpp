// Which window SDL's box is given (declared in message_box.h): X11 is asked here, apart from the
// box's own code, whose names X11's macros would take.
#include "host/sdl/message_box.h"

#ifndef __EMSCRIPTEN__
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace host::sdl {

SDL_Window* SdlBoxOwner(SDL_Window* window) {
  if (window == nullptr) return nullptr;
#if !defined(__EMSCRIPTEN__) && defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return window;
  }
  Display* display = info.info.x11.display;
  // A window manager: one that has put the window in a frame of its own, or that says it runs.
  ::Window root = 0, parent = 0;
  ::Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, info.info.x11.window, &root, &parent, &children, &count) != 0) {
    if (children != nullptr) XFree(children);
    if (parent != root) return window;
  }
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return nullptr;
  Atom type = None;
  int format = 0;
  unsigned long items = 0, left = 0;
  unsigned char* data = nullptr;
  const bool running = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                          XA_WINDOW, &type, &format, &items, &left,
                                          &data) == Success &&
                       type == XA_WINDOW && items == 1;
  if (data != nullptr) XFree(data);
  return running ? window : nullptr;
#else
  return window;
#endif
}

}  // namespace host::sdl
