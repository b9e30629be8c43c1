// The desktop's own scale, for a display that does not tell its pixel density.
#pragma once

namespace host::sdl {

// The nearest whole factor of `dpi` over 96 dpi, at least 1 (2 from 144 dpi on).
int FactorOfDpi(double dpi);

// The dots per inch that X resources give as Xft.dpi, or 0 when they give none that is a positive
// number. `resources` is the text of the display's resource database as xrdb keeps it, one
// "name:<tab>value" a line.
double XftDpi(const char* resources);

// The factor GDK_SCALE asks for (a whole number from 1 on), or 0 when it is unset or not one.
int GdkScale(const char* value);

// The whole factor an X desktop asks its windows to be drawn at: GDK_SCALE when it gives one,
// otherwise the display's Xft.dpi resource, otherwise 1.
int X11DesktopScale();

}  // namespace host::sdl
