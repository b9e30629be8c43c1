// The bosses of stages 1 to 6, 180 x 180, each its own machine in its stage's colours.
#include <cmath>

#include "art.h"

namespace gen {
namespace {

// Draws the bosses with cairo and lists them as pictures. Calling add_boss_pictures paints
// nothing: it appends entries whose lambdas run one drawing routine when the picture is rendered.
// The routines work about (0,0) with y growing downwards and paint from back to front, so the
// order of the calls decides what covers what. They share the cairo context's current path and
// transform, which is why turned parts sit between a save and a restore. turret serves the
// battleship: its barrels turn with the angle, its ball does not.
void turret(cairo_t* cr, double x, double y, double r, Rgb body, Rgb barrel, double angle = 0) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, angle);
  for (int s : {-1, 1}) {
    // With r = 9 the barrels are 2.88 wide, centred at x = -3.15 and 3.15, and run 15.3 down from
    // the turret's centre. Angle 0 thus aims down the screen, and the ball leaves about 7 of their
    // length in sight.
    cairo_rectangle(cr, s * r * 0.35 - r * 0.16, 0, r * 0.32, r * 1.7);
    shade(cr, barrel, 0.8);
  }
  cairo_restore(cr);
  // Comes after the restore, so x and y are again in the caller's frame, and after the barrels, so
  // it hides their roots.
  sphere(cr, x, y, r, body, 1.0);
}

// Stage 1: an emerald battleship seen from above, bow pointing down, gold turrets.
void battleship(cairo_t* cr) {
  const Rgb hull = hex(0x2fc45a), deck = hex(0x9ab8a4), gold = hex(0xffc83a);
  for (int s : {-1, 1}) glow(cr, s * 22, -78, 12, hex(0xb0ff60));
  for (int s : {-1, 1}) {
    // The factors are written as doubles because s is a variable: int times int would be a
    // narrowing conversion inside the braces, which C++ rejects.
    poly_path(cr, {s * 40.0, -40, s * 78.0, -10, s * 80.0, 20, s * 44.0, 16}, false);
    shade(cr, darken(hull, 0.15), 1.4);
    for (int i = 0; i < 3; ++i) glow(cr, s * (52 + i * 9), 8 + i * 2, 3, gold, 0.9);
  }
  // The points run down one side, from the bow at y = 86 to the stern at y = -82, and the flag is
  // true; the wings above pass false and give their whole outline.
  poly_path(cr, {0, 86, 22, 60, 40, 10, 42, -50, 34, -76, 14, -82}, true);
  shade(cr, hull, 1.8);
  poly_path(cr, {0, 66, 14, 48, 26, 8, 28, -46, 20, -64}, true);
  shade(cr, deck, 1.2);
  cairo_rectangle(cr, -12, -40, 24, 30);
  shade(cr, lighten(deck, 0.2), 1.2);
  cairo_rectangle(cr, -6, -52, 12, 14);
  shade(cr, hull, 1.0);
  for (int i = 0; i < 3; ++i) sphere(cr, -6 + i * 6, -24, 2.4, hex(0x60d0ff), 0.4);
  turret(cr, 0, 40, 9, gold, deck);
  turret(cr, 0, 14, 9, gold, deck);
  // A positive angle swings the barrels towards negative x. The left turret gets 0.4 and the right
  // one -0.4, so both aim outwards; the wing turrets do the same with -s * 0.3.
  turret(cr, -18, -58, 6, gold, deck, 0.4);
  turret(cr, 18, -58, 6, gold, deck, -0.4);
  for (int s : {-1, 1}) turret(cr, s * 66, -4, 7, gold, deck, -s * 0.3);
  glow(cr, 0, 70, 6, hex(0xff4040), 0.9);
}

// Stage 2: a copper-rimmed citadel ring with a furnace at its heart and four cannons.
void citadel(cairo_t* cr) {
  const Rgb ring = hex(0x3cb4a0), copper = hex(0xd07a3a), fire = hex(0xff8a30);
  for (int i = 0; i < 4; ++i) {
    cairo_save(cr);
    // The extra 45 degrees put the cannons on the diagonals. Their inner part, from radius 40 to
    // 66, disappears under the ring painted next.
    cairo_rotate(cr, M_PI / 4 + i * M_PI / 2);
    cairo_rectangle(cr, -9, 40, 18, 40);
    shade(cr, copper, 1.4);
    cairo_rectangle(cr, -5, 70, 10, 14);
    shade(cr, hex(0x606060), 1.0);
    cairo_restore(cr);
  }
  cairo_arc(cr, 0, 0, 66, 0, 2 * M_PI);
  // Running the inner arc backwards cancels the winding of the outer one, so the fill leaves a
  // hole of radius 40. With both arcs in the same direction the ring would fill as a disc.
  cairo_arc_negative(cr, 0, 0, 40, 2 * M_PI, 0);
  shade(cr, ring, 1.8);
  for (int i = 0; i < 12; ++i) {
    double a = 2 * M_PI * i / 12;
    // Radius 53 is the middle of the ring (40 to 66). The angle moves the block but does not turn
    // it, so all twelve stay upright squares.
    cairo_rectangle(cr, 53 * std::cos(a) - 4, 53 * std::sin(a) - 4, 8, 8);
    shade(cr, lighten(ring, 0.3), 0.8);
  }
  for (int i = 0; i < 6; ++i) {
    cairo_save(cr);
    cairo_rotate(cr, i * M_PI / 3);
    // A spoke starts at the core's edge, radius 18, and ends at 42, overlapping the ring by 2 so
    // that no gap shows.
    cairo_rectangle(cr, -3, 18, 6, 24);
    shade(cr, copper, 1.0);
    cairo_restore(cr);
  }
  glow(cr, 0, 0, 34, fire);
  sphere(cr, 0, 0, 18, hex(0xffc060), 1.2);
  glow(cr, 0, 0, 10, hex(0xfff0c0));
}

// Stage 3: a giant bloom, crimson petals about a watching core, thorny vines.
void bloom(cairo_t* cr) {
  const Rgb petal = hex(0xd82840), leaf = hex(0x58cc3c);
  for (int i = 0; i < 4; ++i) {
    cairo_save(cr);
    cairo_rotate(cr, i * M_PI / 2 + M_PI / 4);
    // The vine is stroked twice on the same curve: 6 wide in dark, then 3.5 wide in green, which
    // leaves a dark rim of 1.25 on both sides. Change both curves together.
    cairo_move_to(cr, 0, 30);
    cairo_curve_to(cr, 30, 50, -20, 70, 10, 86);
    stroke_rgb(cr, darken(leaf, 0.4), 6);
    cairo_move_to(cr, 0, 30);
    cairo_curve_to(cr, 30, 50, -20, 70, 10, 86);
    stroke_rgb(cr, leaf, 3.5);
    for (int k = 0; k < 3; ++k) {
      // Thorns alternate sides through k % 2: k = 0 has its point at (12, 42), k = 1 at (-8, 54),
      // k = 2 on the right again at (12, 66).
      double y = 45 + k * 12;
      poly_path(cr, {4.0 + (k % 2) * -6, y, 12.0 + (k % 2) * -20, y - 3, 6.0 + (k % 2) * -8, y + 4}, false);
      shade(cr, lighten(leaf, 0.2), 0.6);
    }
    cairo_restore(cr);
  }
  for (int layer = 0; layer < 2; ++layer) {
    int n = 8;
    // The long petals go first. The short ones are turned by half a petal step, 22.5 degrees, so
    // they fill the gaps without hiding the tips behind.
    double len = layer ? 44 : 66, wid = layer ? 26 : 34;
    for (int i = 0; i < n; ++i) {
      cairo_save(cr);
      cairo_rotate(cr, 2 * M_PI * i / n + layer * M_PI / n);
      cairo_new_path(cr);
      cairo_move_to(cr, -wid * 0.3, -10);
      cairo_curve_to(cr, -wid, -len * 0.7, -wid * 0.3, -len, 0, -len);
      cairo_curve_to(cr, wid * 0.3, -len, wid, -len * 0.7, wid * 0.3, -10);
      cairo_close_path(cr);
      shade(cr, layer ? lighten(petal, 0.15) : petal, 1.4);
      cairo_move_to(cr, 0, -14);
      cairo_line_to(cr, 0, -len * 0.85);
      stroke_rgb(cr, darken(petal, 0.45), 1.2, 0.8);
      cairo_restore(cr);
    }
  }
  sphere(cr, 0, 0, 22, hex(0xffd040), 1.4);
  ellipse_path(cr, 0, 2, 13, 10);
  shade(cr, hex(0xf8f0e0), 1.0);
  sphere(cr, 0, 3, 7, leaf, 0.8);
  ellipse_path(cr, 0, 3, 2, 5);
  set_rgb(cr, hex(0x100808));
  cairo_fill(cr);
  shine_dot(cr, -3, 0, 2);
}

// Stage 4: the antlion king, jaws forward (down).
void antlion_king(cairo_t* cr) {
  const Rgb shell = hex(0xe09a30), dark = hex(0x8a5424);
  for (int s : {-1, 1}) {
    for (int i = 0; i < 3; ++i) {
      // Legs start at y = -8, 10 and 28 and their feet land at y = 2, 28 and 54, so the legs
      // spread apart towards their ends.
      double y = -8 + i * 18;
      cairo_move_to(cr, s * 26, y);
      cairo_line_to(cr, s * 60, y - 14 + i * 6);
      cairo_line_to(cr, s * 80, y + 10 + i * 8);
      stroke_rgb(cr, darken(dark, 0.4), 7);
      cairo_move_to(cr, s * 26, y);
      cairo_line_to(cr, s * 60, y - 14 + i * 6);
      cairo_line_to(cr, s * 80, y + 10 + i * 8);
      stroke_rgb(cr, dark, 4);
    }
    // Mandibles.
    cairo_new_path(cr);
    cairo_move_to(cr, s * 10, 50);
    cairo_curve_to(cr, s * 38, 58, s * 34, 82, s * 8, 86);
    cairo_curve_to(cr, s * 24, 76, s * 24, 64, s * 4, 60);
    cairo_close_path(cr);
    shade(cr, hex(0x5a3418), 1.4);
  }
  // Abdomen with bands.
  ellipse_path(cr, 0, -46, 36, 38);
  shade(cr, shell, 1.8);
  for (int i = 0; i < 4; ++i) {
    // cairo_arc draws a line from the current point if there is one, so the path is cleared before
    // each band. The radii 26.5, 31.5, 31.5, 26.5 follow the abdomen's bulge.
    cairo_new_path(cr);
    cairo_arc(cr, 0, -46 + i * 13 - 20, 34 - std::abs(i - 1.5) * 5, 0.15 * M_PI, 0.85 * M_PI);
    stroke_rgb(cr, darken(shell, 0.5), 2.0, 0.8);
  }
  ellipse_path(cr, 0, 6, 28, 22);
  shade(cr, darken(shell, 0.1), 1.6);
  ellipse_path(cr, 0, 40, 20, 16);
  shade(cr, dark, 1.6);
  for (int s : {-1, 1}) {
    sphere(cr, s * 11, 44, 5, hex(0xff3020), 0.6);
    shine_dot(cr, s * 11 - 1.5, 42.5, 1.5);
  }
  glow(cr, 0, -46, 14, hex(0xffe070), 0.5);
}

// Stage 5: a golden lotus mandala with many arms and a calm mask at its centre.
void mandala(cairo_t* cr) {
  const Rgb gold = hex(0xf0c040), violet = hex(0x9a58ff);
  // Radius 88 fills the 90 pixels from centre to edge less the picture's default margin of 2.
  glow(cr, 0, 0, 88, violet, 0.45);
  for (int i = 0; i < 12; ++i) {
    cairo_save(cr);
    cairo_rotate(cr, 2 * M_PI * i / 12);
    cairo_move_to(cr, 0, -40);
    cairo_curve_to(cr, 10, -55, -6, -70, 4, -80);
    stroke_rgb(cr, darken(gold, 0.45), 7);
    cairo_move_to(cr, 0, -40);
    cairo_curve_to(cr, 10, -55, -6, -70, 4, -80);
    stroke_rgb(cr, gold, 4);
    sphere(cr, 4, -80, 4.5, lighten(violet, 0.2), 0.8);
    cairo_restore(cr);
  }
  for (int i = 0; i < 16; ++i) {
    cairo_save(cr);
    // An even number of petals keeps the two colours alternating all the way round: petal 15 is
    // violet-tinted and meets the gold petal 0.
    cairo_rotate(cr, 2 * M_PI * i / 16);
    cairo_new_path(cr);
    cairo_move_to(cr, -10, -30);
    cairo_curve_to(cr, -12, -44, -3, -54, 0, -56);
    cairo_curve_to(cr, 3, -54, 12, -44, 10, -30);
    cairo_close_path(cr);
    shade(cr, i % 2 ? mix(gold, violet, 0.35) : gold, 1.2);
    cairo_restore(cr);
  }
  cairo_arc(cr, 0, 0, 34, 0, 2 * M_PI);
  shade(cr, darken(gold, 0.1), 1.6);
  cairo_arc(cr, 0, 0, 28, 0, 2 * M_PI);
  stroke_rgb(cr, lighten(gold, 0.4), 1.5);
  ellipse_path(cr, 0, 2, 17, 21);
  shade(cr, lighten(gold, 0.15), 1.2);
  for (int s : {-1, 1}) {
    cairo_arc(cr, s * 7, -1, 4, 0.1 * M_PI, 0.9 * M_PI);
    stroke_rgb(cr, hex(0x4a3010), 1.6);
  }
  sphere(cr, 0, -9, 2.6, violet, 0.4);
  cairo_move_to(cr, -5, 12);
  cairo_curve_to(cr, -2, 14, 2, 14, 5, 12);
  stroke_rgb(cr, hex(0x6a4010), 1.4);
}

// Stage 6: a red lacquer daruma war-fortress with a scowling face and side cannons.
// `motto`: the word on its front, "必勝" (certain victory), or in English.
void daruma_fortress(cairo_t* cr, const char* motto) {
  const Rgb red = hex(0xe82a20), gold = hex(0xffd040), black = hex(0x3a3434);
  for (int s : {-1, 1}) {
    // Painted before the body, whose disc of radius 70 covers the inner side of the cannon mounts.
    cairo_rectangle(cr, s * 62 - 12, -10, 24, 44);
    shade(cr, black, 1.4);
    for (int k = 0; k < 2; ++k) {
      cairo_rectangle(cr, s * 62 - 8 + k * 10, 30, 6, 26);
      shade(cr, hex(0x808080), 1.0);
    }
    glow(cr, s * 62, 4, 6, gold, 0.9);
  }
  cairo_arc(cr, 0, 0, 70, 0, 2 * M_PI);
  shade(cr, red, 2.0);
  cairo_arc(cr, 0, 0, 70, 0, 2 * M_PI);
  stroke_rgb(cr, gold, 3);
  for (int i = 0; i < 8; ++i) {
    // The offset of 22.5 degrees keeps the studs off the vertical and horizontal axes.
    double a = 2 * M_PI * i / 8 + M_PI / 8;
    sphere(cr, 62 * std::cos(a), 62 * std::sin(a), 4, gold, 0.6);
  }
  // Face plate.
  ellipse_path(cr, 0, -6, 42, 34);
  shade(cr, hex(0xf6f0e4), 1.4);
  for (int s : {-1, 1}) {
    ellipse_path(cr, s * 16, -8, 11, 10);
    shade(cr, hex(0xfff8e0), 1.2);
    glow(cr, s * 16, -8, 9, hex(0xff3020), 0.9);
    sphere(cr, s * 16, -8, 5, hex(0x200000), 0.0);
    // Scowling brows.
    poly_path(cr, {s * 4.0, -16, s * 30.0, -28, s * 32.0, -20, s * 6.0, -10}, false);
    shade(cr, hex(0x202020), 0.8);
  }
  for (int s : {-1, 1})
    for (int i = 0; i < 4; ++i) {
      cairo_move_to(cr, s * (6 + i * 7), 10);
      cairo_line_to(cr, s * (4 + i * 7), 24);
      stroke_rgb(cr, hex(0x181818), 2.6);
    }
  cairo_rectangle(cr, -12, 12, 24, 6);
  shade(cr, hex(0x802020), 1.0);
  // The font has to be chosen before the text becomes a path, since cairo takes the letter
  // outlines from the font in force at that moment.
  select_font(cr, 26);
  text_path_centered(cr, motto, 0, 58);
  shade(cr, gold, 0.8);
}

}  // namespace

// The first name has an ASCII digit and the others full-width ones, so the paths are spelled out
// and cannot come from a loop counter.
void add_boss_pictures(std::vector<Picture>& out) {
  out.push_back({"stage1/ボス1.JPG", 180, 180, [](Canvas& c) { battleship(c.cr()); }});
  out.push_back({"stage2/ボス２.JPG", 180, 180, [](Canvas& c) { citadel(c.cr()); }});
  out.push_back({"stage3/ボス３.JPG", 180, 180, [](Canvas& c) { bloom(c.cr()); }});
  out.push_back({"stage4/ボス４.JPG", 180, 180, [](Canvas& c) { antlion_king(c.cr()); }});
  out.push_back({"stage5/ボス５.JPG", 180, 180, [](Canvas& c) { mandala(c.cr()); }});
  out.push_back({"stage6/ボス６.JPG", 180, 180, [](Canvas& c) { daruma_fortress(c.cr(), "必勝"); }});
  // The same with its word in English, shown when the player chose English.
  out.push_back({"en/stage6/ボス６.JPG", 180, 180, [](Canvas& c) { daruma_fortress(c.cr(), "WIN"); }});
}

}  // namespace gen
