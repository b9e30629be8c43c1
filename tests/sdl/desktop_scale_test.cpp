// What the desktop's own settings make of the window's whole factor, and the fullscreen cursor's
// moment of rest.
#include <gtest/gtest.h>

#include <cstdint>

#include "host/sdl/desktop_scale.h"
#include "host/sdl/idle_cursor.h"

namespace {

using host::sdl::FactorOfDpi;
using host::sdl::GdkScale;
using host::sdl::IdleCursor;
using host::sdl::XftDpi;

TEST(DesktopScale, XftDpiIsReadFromTheResourceText) {
  struct Case {
    const char* resources;
    double dpi;
  };
  const Case cases[] = {
      {"Xft.dpi:\t192\n", 192},
      // Among the other resources of a desktop, and without a last newline.
      {"Xcursor.size:\t24\nXft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1", 144},
      {"  Xft.dpi :  120.5  \n", 120.5},
      // The last entry of the name is in force.
      {"Xft.dpi:\t96\nXft.dpi:\t192\n", 192},
      // Nothing usable: no entry, another name that starts the same, a value that is not a
      // positive number, a value on the next line.
      {"", 0},
      {"Xft.antialias:\t1\n", 0},
      {"Xft.dpiScale:\t2\n", 0},
      {"Xft.dpi:\t\n", 0},
      {"Xft.dpi:\tlarge\n", 0},
      {"Xft.dpi:\t192 dots\n", 0},
      {"Xft.dpi:\t-96\n", 0},
      {"Xft.dpi:\t0\n", 0},
      {"Xft.dpi:\tinf\n", 0},
      {"Xft.dpi:\n192\n", 0},
      {"Xft.dpi\t192\n", 0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(XftDpi(c.resources), c.dpi) << "resources: \"" << c.resources << '"';
  }
  EXPECT_DOUBLE_EQ(XftDpi(nullptr), 0);
}

TEST(DesktopScale, WholeFactorOfTheDensity) {
  struct Case {
    double dpi;
    int factor;
  };
  // 96 dpi is the game's own size; the nearest whole factor, halves up; never below 1 and never
  // a factor no desktop asks for.
  const Case cases[] = {{96, 1}, {120, 1}, {143.9, 1}, {144, 2}, {192, 2}, {239, 2}, {240, 3},
                        {288, 3}, {50, 1},  {0, 1},    {-96, 1}, {1e9, 16}};
  for (const Case& c : cases) EXPECT_EQ(FactorOfDpi(c.dpi), c.factor) << c.dpi << " dpi";
}

TEST(DesktopScale, GdkScaleTakesWholeFactorsOnly) {
  struct Case {
    const char* value;
    int factor;
  };
  const Case cases[] = {{"1", 1}, {"2", 2}, {"3", 3}, {"16", 16}, {"", 0},    {"0", 0},
                        {"-2", 0}, {"1.5", 0}, {"2x", 0}, {"two", 0}, {"17", 0}};
  for (const Case& c : cases) EXPECT_EQ(GdkScale(c.value), c.factor) << '"' << c.value << '"';
  EXPECT_EQ(GdkScale(nullptr), 0);
}

TEST(IdleCursor, GoesInFullscreenOnlyAfterTheMouseRests) {
  constexpr std::int64_t kSecond = 1'000'000'000;
  constexpr std::int64_t kIdle = IdleCursor::kIdleNanos;
  IdleCursor cursor;
  const std::int64_t moved = 50 * kSecond;
  cursor.Moved(moved);
  struct Case {
    std::int64_t now;
    bool fullscreen;
    bool visible;
  };
  const Case cases[] = {
      {moved, true, true},
      {moved + kIdle - 1, true, true},
      {moved + kIdle, true, false},
      {moved + 100 * kSecond, true, false},
      // In a window it always shows.
      {moved + kIdle, false, true},
      {moved + 100 * kSecond, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cursor.Visible(c.now, c.fullscreen), c.visible)
        << (c.now - moved) << " ns after the movement, fullscreen " << c.fullscreen;
  }
  // A movement after it went brings it back for another moment.
  cursor.Moved(moved + 100 * kSecond);
  EXPECT_TRUE(cursor.Visible(moved + 100 * kSecond + kIdle - 1, true));
  EXPECT_FALSE(cursor.Visible(moved + 100 * kSecond + kIdle, true));
}

}  // namespace
