// Sprites shared by all stages.
#include <cmath>

#include "art.h"

namespace gen {

// Draws the sprites that do not belong to one stage and lists them through add_common_pictures,
// whose entries keep a function to be run later on a canvas. beam, draw_damage and
// draw_player_ship are also open to the other art code, while the remaining routines stay private
// here. Shapes are built about (0,0) and painted from back to front. Where chance is involved the
// numbers come from a seeded generator, so the order and count of the draws are part of the
// picture: one draw more or less changes what follows it.
void beam(cairo_t* cr, double x0, double y0, double x1, double y1, double width, Rgb c) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // Each pair is a width factor and an opacity, widest first so that the white core ends on top. A
  // beam of width 5 is stroked at 11, 7.5, 5 and 2.25.
  const double layers[][2] = {{2.2, 0.25}, {1.5, 0.45}, {1.0, 1.0}, {0.45, 1.0}};
  for (int i = 0; i < 4; ++i) {
    Rgb col = i == 3 ? Rgb{1, 1, 1} : (i == 2 ? lighten(c, 0.35) : c);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    stroke_rgb(cr, col, width * layers[i][0], layers[i][1]);
  }
}

void draw_damage(cairo_t* cr, int level, double r, Rng& rng) {
  // An undamaged sprite leaves here before a number is taken from rng.
  if (level <= 0) return;
  // Scorch patches.
  for (int i = 0; i < level * 2; ++i) {
    // A patch lies at most 0.6 r from the centre and is at most 0.3 r in radius, so it stays
    // within 0.9 r.
    double a = rng.range(0, 2 * M_PI), d = rng.range(0.1, 0.6) * r;
    double x = std::cos(a) * d, y = std::sin(a) * d, s = rng.range(0.18, 0.3) * r;
    cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, s);
    cairo_pattern_add_color_stop_rgba(p, 0, 0.08, 0.05, 0.04, 0.85);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.08, 0.05, 0.04, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, x, y, s, 0, 2 * M_PI);
    cairo_fill(cr);
    // cairo_set_source holds its own reference to the pattern; this releases the one from its
    // creation, which would otherwise leak on every patch.
    cairo_pattern_destroy(p);
  }
  // Cracks: zig-zag lines from a point of impact, more and longer with each step.
  for (int i = 0; i < level + 1; ++i) {
    // Level 1 gives 2 cracks of 3 segments, level 3 gives 4 cracks of 5. A segment is 0.16 r long,
    // so the longest crack measures 0.8 r.
    double a = rng.range(0, 2 * M_PI), d = rng.range(0.0, 0.35) * r;
    double x = std::cos(a) * d, y = std::sin(a) * d;
    cairo_move_to(cr, x, y);
    double dir = rng.range(0, 2 * M_PI);
    int segs = 2 + level;
    for (int s = 0; s < segs; ++s) {
      // The heading changes by at most 0.9 radians, about 52 degrees, per segment, so a crack
      // wanders but does not fold straight back.
      dir += rng.range(-0.9, 0.9);
      x += std::cos(dir) * r * 0.16;
      y += std::sin(dir) * r * 0.16;
      cairo_line_to(cr, x, y);
    }
    stroke_rgb(cr, hex(0x140c08), 1.6);
  }
  // Sparks and hot glow at the worst step.
  if (level >= 2) {
    // Level 2 shows one spark, level 3 two.
    for (int i = 0; i < level - 1; ++i) {
      double x = rng.range(-0.4, 0.4) * r, y = rng.range(-0.4, 0.4) * r;
      glow(cr, x, y, r * 0.22, hex(0xff7a1a), 0.9);
      shine_dot(cr, x, y, r * 0.07, 1.0);
    }
  }
}

void draw_player_ship(cairo_t* cr, double s) {
  cairo_save(cr);
  cairo_scale(cr, s, s);
  // Engine flames behind the ship.
  glow(cr, -4, 24, 6.5, hex(0xff8a20));
  glow(cr, 4, 24, 6.5, hex(0xff8a20));
  // Tail fins.
  poly_path(cr, {4, 12, 12, 21, 12, 25, 3, 22});
  poly_path(cr, {-4, 12, -12, 21, -12, 25, -3, 22});
  shade(cr, hex(0x9aa8bc));
  // Swept main wings.
  poly_path(cr, {5, -6, 26, 10, 26, 17, 5, 13});
  poly_path(cr, {-5, -6, -26, 10, -26, 17, -5, 13});
  shade(cr, hex(0xc6d0de));
  // Red leading-edge stripes and wing-tip lights.
  for (int side : {-1, 1}) {
    cairo_move_to(cr, side * 9, -1);
    cairo_line_to(cr, side * 24, 11);
    stroke_rgb(cr, hex(0xe8303a), 2.2);
    shine_dot(cr, side * 25, 13.5, 1.8, 1.0);
  }
  // Fuselage.
  poly_path(cr, {0, -28, 3, -21, 5.5, -8, 6.5, 6, 5.5, 19, 3, 23}, true);
  shade(cr, hex(0xe4eaf4));
  // Engine nozzles.
  for (int side : {-1, 1}) {
    cairo_rectangle(cr, side * 4 - 2, 20, 4, 4);
    shade(cr, hex(0x606a78), 0.8);
  }
  // Canopy.
  ellipse_path(cr, 0, -10, 2.9, 6.5);
  shade(cr, hex(0x2c8cff), 0.8);
  shine_dot(cr, -1.0, -13, 1.6);
  cairo_restore(cr);
}

namespace {

void draw_missile(cairo_t* cr) {
  glow(cr, 0, 15, 7, hex(0xff9a30));
  glow(cr, 0, 19, 4, hex(0xffe080));
  // Fins.
  poly_path(cr, {2.5, 6, 6, 11, 6, 14, 2.5, 12}, false);
  poly_path(cr, {-2.5, 6, -6, 11, -6, 14, -2.5, 12}, false);
  shade(cr, hex(0xd03030), 0.8);
  // Body and nose.
  poly_path(cr, {0, -17, 2.6, -11, 3, 12}, true);
  shade(cr, hex(0xf2f4f8), 0.8);
  // Repeats the first two points of the body, so the red tip lies exactly on the white outline and
  // ends at y = -9.
  poly_path(cr, {0, -17, 2.6, -11, 2.6, -9}, true);
  shade(cr, hex(0xff4040), 0.6);
}

// Heat ramp of a fireball: 1 white-hot .. 0 dark smoke.
Rgb heat_colour(double h) {
  const Rgb stops[] = {hex(0x3a3230), hex(0x8a2010), hex(0xe04010), hex(0xff9a20), hex(0xffe070), hex(0xffffff)};
  // Clamping lets callers add or subtract heat freely. For h = 0.5 the scaled value is 2.5, so
  // stops 2 and 3 are mixed half and half.
  h = std::clamp(h, 0.0, 1.0) * 5;
  // At h = 1 the index would be 5 and the next stop past the end of the table; capped at 4, the
  // remainder becomes 1 and gives pure white.
  int i = std::min(4, static_cast<int>(h));
  return mix(stops[i], stops[i + 1], h - i);
}

// Explosion frame f (0..5) within radius `rmax`: a fireball that grows, cools and fades
// to smoke, with sparks flying out in the first frames.
void draw_explosion(cairo_t* cr, int f, double rmax, const std::string& seed) {
  Rng rng(seed);  // the same puffs in every frame, so the cloud grows smoothly
  // t runs from 0.1 at frame 0 to 0.93 at frame 5. Over that the radius grows from 0.54 to 0.98 of
  // rmax, quickly at first because of the square root, and the heat falls from 0.95 to 0.07.
  double t = (f + 0.6) / 6.0;
  double radius = rmax * (0.32 + 0.68 * std::sqrt(t));
  double heat = 1.05 - t * 1.05;
  double fade = f < 4 ? 1.0 : (f == 4 ? 0.7 : 0.4);
  // Shock ring.
  if (f >= 1 && f <= 3) {
    cairo_arc(cr, 0, 0, radius * 0.96, 0, 2 * M_PI);
    stroke_rgb(cr, heat_colour(heat + 0.25), rmax * 0.05 * (4 - f), 0.55);
  }
  // Puffs.
  const int puffs = 11;
  for (int i = 0; i < puffs; ++i) {
    // A puff takes four numbers in this order whatever the frame is. Making a draw depend on f
    // would move the later puffs from frame to frame.
    double a = rng.range(0, 2 * M_PI), d = rng.range(0.0, 0.55);
    double pr = rng.range(0.32, 0.5) * radius;
    double ph = heat + rng.range(-0.12, 0.12) - d * 0.35;
    double x = std::cos(a) * d * radius, y = std::sin(a) * d * radius;
    Rgb c = heat_colour(ph);
    Rgb inner = heat_colour(ph + 0.25);
    // The gradient's inner point sits up and to the left of the puff's centre, so the hotter
    // colour looks lit from that side.
    cairo_pattern_t* p = cairo_pattern_create_radial(x - pr * 0.25, y - pr * 0.3, 0, x, y, pr);
    cairo_pattern_add_color_stop_rgba(p, 0, inner.r, inner.g, inner.b, fade);
    cairo_pattern_add_color_stop_rgba(p, 0.6, c.r, c.g, c.b, fade * 0.9);
    cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, x, y, pr, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
  }
  // White-hot core in the first frames.
  if (f <= 2) glow(cr, 0, 0, radius * (0.6 - 0.15 * f), hex(0xfff2c0), 1.0 - 0.25 * f);
  // Sparks.
  if (f <= 3) {
    for (int i = 0; i < 10; ++i) {
      // The distance is a share of the growing radius, so with the same numbers a spark moves
      // outwards from one frame to the next.
      double a = rng.range(0, 2 * M_PI), d0 = rng.range(0.55, 0.8) * radius, len = rmax * 0.12;
      double x = std::cos(a) * d0, y = std::sin(a) * d0;
      if (d0 + len > rmax) continue;
      cairo_move_to(cr, x, y);
      cairo_line_to(cr, x + std::cos(a) * len, y + std::sin(a) * len);
      stroke_rgb(cr, heat_colour(heat + 0.3), std::max(1.0, rmax * 0.04), 1.0 - 0.2 * f);
    }
  }
}

void draw_bullet(cairo_t* cr) {
  glow(cr, 0, 0, 12.5, hex(0xff2aa0));
  cairo_arc(cr, 0, 0, 7, 0, 2 * M_PI);
  stroke_rgb(cr, hex(0xffb0e8), 1.6);
  sphere(cr, 0, 0, 5.2, hex(0xffe6f6), 0);
}

void draw_laser(cairo_t* cr, bool wide) {
  // The beam is laid out vertically; a quarter turn of the context makes the same drawing
  // horizontal.
  if (wide) cairo_rotate(cr, M_PI / 2);
  beam(cr, 0, -25, 0, 25, 5.0, hex(0x20d8ff));
  // Bright knots along the beam make its travel readable.
  for (double y : {-16.0, 0.0, 16.0}) glow(cr, 0, y, 6, hex(0x9af4ff), 0.8);
}

void draw_bell(cairo_t* cr) {
  const Rgb gold = hex(0xf4c020);
  glow(cr, 0, 2, 26, hex(0xa06000), 0.45);
  // Hanging loop.
  cairo_arc(cr, 0, -19, 4.5, 0, 2 * M_PI);
  stroke_rgb(cr, hex(0xb08010), 2.6);
  // Bell body: a flared dome.
  cairo_move_to(cr, -5, -17);
  cairo_curve_to(cr, -14, -16, -13, -2, -15, 8);
  cairo_curve_to(cr, -16, 13, -21, 14, -21, 17);
  cairo_line_to(cr, 21, 17);
  cairo_curve_to(cr, 21, 14, 16, 13, 15, 8);
  cairo_curve_to(cr, 13, -2, 14, -16, 5, -17);
  cairo_close_path(cr);
  shade(cr, gold, 1.4);
  // Rim and clapper.
  ellipse_path(cr, 0, 17, 21, 3.2);
  shade(cr, hex(0xd89a10), 1.0);
  sphere(cr, 0, 21.5, 4, hex(0xc88a10), 0.8);
  // A red ribbon bow on top.
  poly_path(cr, {0, -15, 9, -20, 9, -10}, false);
  poly_path(cr, {0, -15, -9, -20, -9, -10}, false);
  shade(cr, hex(0xe02838), 1.0);
  sphere(cr, 0, -15, 2.6, hex(0xff4050), 0.6);
  // Shine.
  cairo_move_to(cr, -8, -8);
  cairo_curve_to(cr, -9, -2, -10, 4, -11, 10);
  stroke_rgb(cr, {1, 1, 0.9}, 2.2, 0.75);
  shine_dot(cr, -7, -10, 2.5);
}

void draw_game_over(Canvas& c) {
  cairo_t* cr = c.cr();
  select_font(cr, 40);
  text_path_centered(cr, "GAME OVER", 0, 14);
  double x1, y1, x2, y2;
  // The gradient has to span the letters, so their height is measured on the finished path before
  // the colours are set up.
  cairo_path_extents(cr, &x1, &y1, &x2, &y2);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y1, 0, y2);
  cairo_pattern_add_color_stop_rgb(p, 0, 1, 0.95, 0.6);
  cairo_pattern_add_color_stop_rgb(p, 0.45, 1, 0.45, 0.1);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.6, 0.05, 0.05);
  cairo_set_source(cr, p);
  // Keeps the path, which a plain cairo_fill would clear, for the outline stroked below.
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  stroke_rgb(cr, hex(0xffe0a0), 1.2);
}

}  // namespace

void add_common_pictures(std::vector<Picture>& out) {
  out.push_back({"自分の飛行機.JPG", 60, 60, [](Canvas& c) { draw_player_ship(c.cr(), 1.0); }});
  out.push_back({"自分のミサイル.JPG", 60, 60, [](Canvas& c) { draw_missile(c.cr()); }});
  // Numbers 0 to 5 are the small explosion and 6 to 11 the large one, both using frames 0 to 5. f
  // is captured by value because the loop is over by the time the picture is drawn.
  for (int f = 0; f < 6; ++f) {
    out.push_back({"爆発" + std::to_string(f) + ".JPG", 60, 60,
                   [f](Canvas& c) { draw_explosion(c.cr(), f, 28, "small explosion"); }});
  }
  for (int f = 0; f < 6; ++f) {
    out.push_back({"爆発" + std::to_string(f + 6) + ".JPG", 120, 120,
                   [f](Canvas& c) { draw_explosion(c.cr(), f, 57, "large explosion"); }});
  }
  out.push_back({"敵弾.JPG", 30, 30, [](Canvas& c) { draw_bullet(c.cr()); }});
  out.push_back({"敵レーザー1.JPG", 60, 60, [](Canvas& c) { draw_laser(c.cr(), false); }});
  out.push_back({"敵レーザー2.JPG", 60, 60, [](Canvas& c) { draw_laser(c.cr(), true); }});
  out.push_back({"ベル.JPG", 60, 60, [](Canvas& c) { draw_bell(c.cr()); }});
  out.push_back({"game over.JPG", 300, 50, draw_game_over});
}

}  // namespace gen
