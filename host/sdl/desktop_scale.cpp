#include "host/sdl/desktop_scale.h"

#ifndef __EMSCRIPTEN__
#include <X11/Xlib.h>
#endif

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace host::sdl {

namespace {

// More than any desktop asks for; a larger value is a mistake, not a scale.
constexpr int kMaxFactor = 16;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

int FactorOfDpi(double dpi) {
  // Written as a negation so that NaN, which fails any comparison, also gives 1 and never reaches
  // lround.
  if (!(dpi > 0.0)) return 1;
  const long factor = std::lround(dpi / 96.0);
  return factor < 1 ? 1 : factor > kMaxFactor ? kMaxFactor : static_cast<int>(factor);
}

double XftDpi(const char* resources) {
  if (resources == nullptr) return 0.0;
  static constexpr char kName[] = "Xft.dpi";
  double dpi = 0.0;
  for (const char* line = resources; *line != '\0';) {
    const char* end = std::strchr(line, '\n');
    if (end == nullptr) end = line + std::strlen(line);
    const char* p = line;
    while (p < end && IsBlank(*p)) ++p;
    const std::size_t n = sizeof kName - 1;
    if (static_cast<std::size_t>(end - p) > n && std::strncmp(p, kName, n) == 0) {
      p += n;
      while (p < end && IsBlank(*p)) ++p;
      if (p < end && *p == ':') {
        ++p;
        char* after = nullptr;
        // strtod skips newlines too, so an empty value would read a number from the next line;
        // `after` then lies past `end` and the equality test below rejects it.
        const double value = std::strtod(p, &after);
        while (after < end && IsBlank(*after)) ++after;
        // The last entry of a name is the one in force, as xrdb merges them.
        if (after == end && after != p && value > 0.0 && std::isfinite(value)) dpi = value;
      }
    }
    line = *end == '\0' ? end : end + 1;
  }
  return dpi;
}

int GdkScale(const char* value) {
  if (value == nullptr || *value == '\0') return 0;
  char* end = nullptr;
  const long factor = std::strtol(value, &end, 10);
  if (*end != '\0' || factor < 1 || factor > kMaxFactor) return 0;
  return static_cast<int>(factor);
}

int X11DesktopScale() {
  if (const int gdk = GdkScale(std::getenv("GDK_SCALE")); gdk > 0) return gdk;
#ifdef __EMSCRIPTEN__
  return 1;  // a page has no X display; the browser's pixel ratio is SDL's
#else
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  const double dpi = XftDpi(XResourceManagerString(display));
  XCloseDisplay(display);
  return dpi > 0.0 ? FactorOfDpi(dpi) : 1;
#endif
}

}  // namespace host::sdl
