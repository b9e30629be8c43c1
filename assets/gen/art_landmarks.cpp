// The landmarks, one per stage, 120 x 120: large scenery that scrolls past.
#include <cmath>

#include "art.h"

namespace gen {
namespace {

// Scatters `n` dots over a rectangle, not an ellipse: x spans -rx to rx and y spans cy - ry to cy
// + ry. The generator is the caller's own, taken by reference, and each dot draws x, y and radius
// from it in that order. A different `n` therefore changes the numbers the caller gets afterwards,
// such as the moss positions in stone_head.
void speckle(cairo_t* cr, Rng& rng, int n, double rx, double ry, double cy, Rgb c, double alpha) {
  for (int i = 0; i < n; ++i) {
    double x = rng.range(-rx, rx), y = cy + rng.range(-ry, ry);
    cairo_arc(cr, x, y, rng.range(0.5, 1.3), 0, 2 * M_PI);
    set_rgb(cr, c, alpha);
    cairo_fill(cr);
  }
}

void stone_head(cairo_t* cr) {
  const Rgb stone = hex(0xa09078), grass = hex(0x3cc060);
  // One generator feeds the tufts, then the speckles, then the moss. Adding or removing a draw in
  // an earlier step moves everything random that follows.
  Rng rng("stone head");
  // Stone platform with grass tufts.
  cairo_rectangle(cr, -50, 40, 100, 14);
  shade(cr, hex(0x7a6e60), 1.4);
  for (int i = 0; i < 9; ++i) {
    // Nine tufts 12 apart, from -48 to 48, each shifted by up to 3 so the row looks uneven. Their
    // feet at y = 54 match the platform's lower edge, 40 + 14.
    double x = -48 + i * 12 + rng.range(-3, 3);
    poly_path(cr, {x - 4, 54, x - 1, 44 + rng.range(-3, 0), x + 1, 52, x + 3, 45, x + 5, 54}, false);
    shade(cr, grass, 0.6);
  }
  // Shoulders.
  cairo_new_path(cr);
  // The shoulders end at y = 42, two units below the platform's top at 40, so they overlap it and
  // leave no gap.
  cairo_move_to(cr, -40, 42);
  cairo_curve_to(cr, -40, 24, -30, 18, -16, 18);
  cairo_line_to(cr, 16, 18);
  cairo_curve_to(cr, 30, 18, 40, 24, 40, 42);
  cairo_close_path(cr);
  shade(cr, darken(stone, 0.1), 1.4);
  // Red stone topknot.
  ellipse_path(cr, 0, -47, 20, 8);
  shade(cr, hex(0xb05a3a), 1.2);
  // Ears.
  for (int s : {-1, 1}) {
    // A rectangle is anchored at its left edge, so the mirrored ear starts at -29: -29 + 7 = -22
    // matches the right ear's inner edge at 22. The head is painted afterwards and, being up to 25
    // wide on each side, covers the inner strip of both ears.
    cairo_rectangle(cr, s > 0 ? 22 : -29, -30, 7, 36);
    shade(cr, darken(stone, 0.15), 1.2);
  }
  // The long head.
  poly_path(cr, {22, -44, 25, -30, 24, -6, 20, 18, 14, 34}, true);
  shade(cr, stone, 1.5);
  // Heavy brow and deep eye sockets.
  cairo_rectangle(cr, -22, -32, 44, 5);
  shade(cr, lighten(stone, 0.15), 0.0);
  for (int s : {-1, 1}) {
    ellipse_path(cr, s * 10, -23, 8, 4);
    set_rgb(cr, hex(0x2a241e), 0.85);
    cairo_fill(cr);
  }
  // Nose, lit from the left.
  poly_path(cr, {0, -28, -3, -26, -9, 2, -6, 5, 6, 5, 9, 2, 3, -26}, false);
  shade(cr, lighten(stone, 0.08), 1.0);
  for (int s : {-1, 1}) {
    ellipse_path(cr, s * 4, 3, 2, 1.2);
    set_rgb(cr, hex(0x2a241e));
    cairo_fill(cr);
  }
  // Tight lips and chin.
  cairo_move_to(cr, -10, 14);
  cairo_curve_to(cr, -4, 11, 4, 11, 10, 14);
  stroke_rgb(cr, hex(0x3a3228), 2.0);
  cairo_move_to(cr, -8, 19);
  cairo_curve_to(cr, -3, 21, 3, 21, 8, 19);
  stroke_rgb(cr, hex(0x3a3228), 1.2, 0.7);
  cairo_move_to(cr, 21, -28);
  cairo_line_to(cr, 18, 16);
  stroke_rgb(cr, hex(0x3a3228), 2.0, 0.5);  // shadowed right side
  // The dots fall in x -22 to 22 and y -45 to 35, roughly the extent of the head.
  speckle(cr, rng, 80, 22, 40, -5, hex(0x4a4034), 0.45);
  // Moss.
  for (int i = 0; i < 4; ++i) glow(cr, rng.range(-20, 20), rng.range(-40, 30), 4, grass, 0.35);
}

void torch_statue(cairo_t* cr) {
  const Rgb verdigris = hex(0x5cc4a8);
  // There is no save around this shift, so it holds for the whole statue and is still set on `cr`
  // at the return. Every y below lands 4 lower in the picture: the pedestal's foot at 52 ends up
  // at 56.
  cairo_translate(cr, 0, 4);
  // Pedestal.
  poly_path(cr, {26, 28, 32, 36, 38, 52}, true);
  shade(cr, hex(0x9a9488), 1.4);
  cairo_rectangle(cr, -34, 36, 68, 4);
  shade(cr, hex(0xb8b0a0), 0.8);
  // Robe.
  cairo_new_path(cr);
  cairo_move_to(cr, -13, -10);
  cairo_curve_to(cr, -20, 4, -22, 18, -24, 30);
  cairo_line_to(cr, 24, 30);
  cairo_curve_to(cr, 22, 16, 20, 2, 13, -10);
  cairo_close_path(cr);
  shade(cr, verdigris, 1.4);
  for (int i = 0; i < 4; ++i) {
    // The folds start 7 apart but end 9.5 apart (-10, -3, 4, 11 at the top; -15, -5.5, 4, 13.5 at
    // the hem), so they fan out with the widening robe.
    cairo_move_to(cr, -10 + i * 7, -4);
    cairo_curve_to(cr, -12 + i * 7, 10, -14 + i * 8, 20, -15 + i * 9.5, 30);
    stroke_rgb(cr, darken(verdigris, 0.45), 1.2, 0.8);
  }
  // Raised arm and torch.
  cairo_move_to(cr, -9, -9);
  cairo_curve_to(cr, -14, -20, -18, -34, -20, -44);
  stroke_rgb(cr, darken(verdigris, 0.5), 7.5);
  // The same curve is laid down again for a second, narrower stroke. 5.5 over 7.5 leaves a dark
  // outline one unit wide on each side of the arm.
  cairo_move_to(cr, -9, -9);
  cairo_curve_to(cr, -14, -20, -18, -34, -20, -44);
  stroke_rgb(cr, verdigris, 5.5);
  poly_path(cr, {-24, -50, -16, -50, -18, -44, -22, -44}, false);
  shade(cr, hex(0xd0a040), 1.0);
  glow(cr, -20, -55, 11, hex(0xff8a20));
  glow(cr, -20, -55, 5, hex(0xfff0a0));
  // Tablet held in the other arm.
  cairo_save(cr);
  // Translating before rotating makes the tablet turn about its own place at (15, 2), by about 20
  // degrees anticlockwise. The restore afterwards keeps the head and crown from being moved and
  // tilted with it.
  cairo_translate(cr, 15, 2);
  cairo_rotate(cr, -0.35);
  cairo_rectangle(cr, -5, -10, 10, 18);
  shade(cr, lighten(verdigris, 0.1), 1.2);
  cairo_restore(cr);
  // Head and crown of rays.
  for (int i = 0; i < 7; ++i) {
    // y grows downwards, so -pi/2 points straight up: that is the middle ray, i = 3. The others
    // step 0.33 radians to either side, up to 0.99 (about 57 degrees) for i = 0 and i = 6.
    double a = -M_PI / 2 + (i - 3) * 0.33;
    cairo_move_to(cr, 0 + 6 * std::cos(a), -21 + 6 * std::sin(a));
    cairo_line_to(cr, 0 + 15 * std::cos(a), -21 + 15 * std::sin(a));
    stroke_rgb(cr, darken(verdigris, 0.4), 3.4);
    cairo_move_to(cr, 0 + 6 * std::cos(a), -21 + 6 * std::sin(a));
    cairo_line_to(cr, 0 + 15 * std::cos(a), -21 + 15 * std::sin(a));
    stroke_rgb(cr, lighten(verdigris, 0.2), 1.8);
  }
  sphere(cr, 0, -17, 7.5, verdigris, 1.2);
  cairo_rectangle(cr, -7, -23, 14, 3);
  shade(cr, lighten(verdigris, 0.15), 0.8);
}

void rose(cairo_t* cr) {
  const Rgb leaf = hex(0x48b040);
  Rng rng("rose");
  for (int i = 0; i < 5; ++i) {
    cairo_save(cr);
    // Each leaf is drawn pointing straight up and turned into place, a fifth of a circle apart.
    // The save and restore around it stop the turns from adding up.
    cairo_rotate(cr, 2 * M_PI * i / 5 + 0.4);
    // cairo_save does not cover the current path, so each leaf begins by emptying it.
    cairo_new_path(cr);
    cairo_move_to(cr, 0, -22);
    cairo_curve_to(cr, 14, -32, 12, -48, 0, -56);
    cairo_curve_to(cr, -12, -48, -14, -32, 0, -22);
    cairo_close_path(cr);
    shade(cr, leaf, 1.2);
    cairo_move_to(cr, 0, -24);
    cairo_line_to(cr, 0, -52);
    stroke_rgb(cr, darken(leaf, 0.4), 1.0);
    cairo_restore(cr);
  }
  // Petal rings from the outside in, darker towards the heart.
  const struct { int n; double dist, len, wid; uint32_t col; double turn; } rings[] = {
      {6, 20, 20, 17, 0xf04860, 0.0}, {5, 14, 16, 14, 0xe02c48, 0.5}, {5, 8, 12, 11, 0xc81c38, 0.2}, {4, 3, 9, 8, 0xa81030, 0.9}};
  // Later rings paint over earlier ones, so the table must stay ordered from the outermost to the
  // heart. `dist` moves a petal out from the centre, `len` and `wid` shape it, and `turn` rotates
  // the whole ring in radians so that petals of neighbouring rings do not line up.
  for (const auto& r : rings) {
    for (int i = 0; i < r.n; ++i) {
      cairo_save(cr);
      cairo_rotate(cr, 2 * M_PI * i / r.n + r.turn);
      cairo_new_path(cr);
      cairo_move_to(cr, -r.wid * 0.5, -r.dist + r.len * 0.4);
      // Both control points lie beyond the tip, which the curve does not reach. For the outer ring
      // the ends are at y = -12 and the controls at -32, so the petal peaks at -27, covering the
      // leaves' inner ends at -22.
      cairo_curve_to(cr, -r.wid, -r.dist - r.len * 0.6, r.wid, -r.dist - r.len * 0.6, r.wid * 0.5, -r.dist + r.len * 0.4);
      cairo_close_path(cr);
      shade(cr, hex(r.col), 1.0);
      // A highlight just inside the petal's edge: in the outer ring it peaks at about -26.2,
      // against -27 for the petal itself.
      cairo_move_to(cr, -r.wid * 0.55, -r.dist - r.len * 0.1);
      cairo_curve_to(cr, -r.wid * 0.3, -r.dist - r.len * 0.38, r.wid * 0.3, -r.dist - r.len * 0.38, r.wid * 0.55, -r.dist - r.len * 0.1);
      stroke_rgb(cr, hex(0xffb0c0), 1.0, 0.8);
      cairo_restore(cr);
    }
  }
  cairo_new_path(cr);
  // A spiral for the heart: the radius grows from 0.2 to about 4.5 while the angle runs to 13.65
  // radians, a little over two turns.
  for (int i = 0; i < 40; ++i) {
    double a = i * 0.35, r = 0.2 + i * 0.11;
    if (i == 0) cairo_move_to(cr, r * std::cos(a), r * std::sin(a));
    else cairo_line_to(cr, r * std::cos(a), r * std::sin(a));
  }
  stroke_rgb(cr, hex(0x600818), 1.2);
  for (int i = 0; i < 3; ++i) shine_dot(cr, rng.range(-18, 0), rng.range(-18, 0), 2, 0.6);
}

void antlion_pit(cairo_t* cr) {
  Rng rng("antlion pit");
  cairo_arc(cr, 0, 0, 55, 0, 2 * M_PI);
  // The gradient ends at 55, the radius of the disc, so the last stop falls on the rim. Stops
  // count from radius 2: 0.25 lies at about 15 and 0.8 at about 44.
  cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 2, 0, 0, 55);
  cairo_pattern_add_color_stop_rgb(p, 0.0, 0.12, 0.07, 0.03);
  cairo_pattern_add_color_stop_rgb(p, 0.25, 0.45, 0.30, 0.14);
  cairo_pattern_add_color_stop_rgb(p, 0.8, 0.90, 0.72, 0.42);
  cairo_pattern_add_color_stop_rgb(p, 1.0, 0.80, 0.62, 0.34);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  // The context holds its own reference to the source pattern, so this only gives up the one from
  // the create call.
  cairo_pattern_destroy(p);
  // Slopes: rings of sand, lit on the far (lower right) wall of the funnel.
  for (int i = 1; i <= 6; ++i) {
    double r = 8 * i;
    // Angles grow clockwise on screen because y points down. This arc therefore covers the upper
    // left half of the ring in shadow, and the next one the lower right half in light, 1.5 further
    // out.
    cairo_arc(cr, 0, 0, r, M_PI * 0.75, M_PI * 1.75);
    stroke_rgb(cr, hex(0x5a3c18), 1.2, 0.55);
    cairo_arc(cr, 0, 0, r + 1.5, -M_PI * 0.25, M_PI * 0.75);
    stroke_rgb(cr, hex(0xffe8b0), 1.0, 0.5);
  }
  speckle(cr, rng, 160, 50, 50, 0, hex(0xfff0c8), 0.5);
  for (int i = 0; i < 10; ++i) {
    // Distance and angle keep the pebbles within the disc: at most 50 + 3.2, inside the rim at 55.
    double a = rng.range(0, 2 * M_PI), d = rng.range(20, 50);
    sphere(cr, d * std::cos(a), d * std::sin(a), rng.range(1.5, 3.2), hex(0xb09070), 0.5);
  }
  // The lurking jaws.
  for (int s : {-1, 1}) {
    cairo_new_path(cr);
    // One jaw is described for the right side; `s` = -1 mirrors its x values for the left.
    cairo_move_to(cr, s * 3, 2);
    cairo_curve_to(cr, s * 14, 0, s * 14, -12, s * 4, -18);
    cairo_curve_to(cr, s * 9, -10, s * 8, -3, s * 2, -2);
    cairo_close_path(cr);
    shade(cr, hex(0x6a3a1c), 1.2);
    for (int k = 0; k < 3; ++k) {
      cairo_move_to(cr, s * (9 - k), -4 - k * 4);
      cairo_line_to(cr, s * (6 - k), -5 - k * 4);
      stroke_rgb(cr, hex(0xe0c090), 1.0);
    }
  }
  sphere(cr, 0, 4, 6, hex(0x4a2a14), 1.0);
  // A doomed ant on the rim.
  cairo_save(cr);
  cairo_translate(cr, 30, 30);
  // About 46 degrees anticlockwise, which aims the ant's local "up" from (30, 30) at the centre of
  // the pit. The larger third ball, radius 2.6, is thus the end facing away from the jaws.
  cairo_rotate(cr, -0.8);
  for (int i = 0; i < 3; ++i) sphere(cr, 0, -4 + i * 4, 1.8 + (i == 2) * 0.8, hex(0x302020), 0.4);
  for (int s : {-1, 1})
    for (int i = 0; i < 3; ++i) {
      cairo_move_to(cr, 0, -2 + i * 2.5);
      cairo_line_to(cr, s * 4, -4 + i * 3.5);
      stroke_rgb(cr, hex(0x302020), 0.8);
    }
  cairo_restore(cr);
}

void great_buddha(cairo_t* cr) {
  const Rgb gold = hex(0xe0b040), violet = hex(0x9a58ff);
  // Halo.
  glow(cr, 0, -20, 40, violet, 0.55);
  // The ring shares its centre (0, -22) with the head drawn later, so the two must be moved
  // together.
  cairo_arc(cr, 0, -22, 30, 0, 2 * M_PI);
  stroke_rgb(cr, lighten(gold, 0.2), 2.2);
  for (int i = 0; i < 16; ++i) {
    double a = 2 * M_PI * i / 16;
    sphere(cr, 30 * std::cos(a), -22 + 30 * std::sin(a), 2.2, lighten(violet, 0.3), 0.4);
  }
  // Lotus base.
  for (int i = 0; i < 9; ++i) {
    // Petals stand 12 apart but are 14 wide at the foot, so each overlaps its left neighbour by 2.
    // The legs, painted next, hide the tips at y = 36.
    double x = -48 + i * 12;
    cairo_new_path(cr);
    cairo_move_to(cr, x - 7, 54);
    cairo_curve_to(cr, x - 8, 44, x - 2, 38, x, 36);
    cairo_curve_to(cr, x + 2, 38, x + 8, 44, x + 7, 54);
    cairo_close_path(cr);
    shade(cr, mix(hex(0xf0a0d0), violet, 0.3), 1.0);
  }
  // Seated body: crossed legs and robe.
  ellipse_path(cr, 0, 36, 48, 12);
  shade(cr, darken(gold, 0.1), 1.4);
  cairo_new_path(cr);
  cairo_move_to(cr, -26, -4);
  cairo_curve_to(cr, -34, 6, -38, 20, -40, 34);
  cairo_line_to(cr, 40, 34);
  cairo_curve_to(cr, 38, 20, 34, 6, 26, -4);
  cairo_curve_to(cr, 14, -9, -14, -9, -26, -4);
  cairo_close_path(cr);
  shade(cr, gold, 1.4);
  for (int i = 0; i < 3; ++i) {
    cairo_move_to(cr, -20 + i * 4, -2 + i * 2);
    cairo_curve_to(cr, -10, 14 + i * 4, 10, 16 + i * 4, 22 - i * 3, 30);
    stroke_rgb(cr, darken(gold, 0.5), 1.1, 0.8);
  }
  // Hands resting in the lap.
  ellipse_path(cr, 0, 26, 11, 5);
  shade(cr, lighten(gold, 0.1), 1.0);
  // Head: long ears, curls, closed eyes.
  for (int s : {-1, 1}) {
    ellipse_path(cr, s * 13, -20, 3.5, 9);
    shade(cr, darken(gold, 0.05), 1.0);
  }
  ellipse_path(cr, 0, -22, 12, 14);
  shade(cr, gold, 1.3);
  sphere(cr, 0, -37, 6, darken(gold, 0.25), 1.0);
  for (int row = 0; row < 2; ++row)
    for (int i = -3; i <= 3; ++i) sphere(cr, i * 3.4, -33 + row * 3, 1.5, darken(gold, 0.3), 0.0);
  for (int s : {-1, 1}) {
    // With y pointing down, 0.1 pi to 0.9 pi is the lower part of the circle, so the lids curve
    // downwards as closed eyes do.
    cairo_arc(cr, s * 5, -22, 3, 0.1 * M_PI, 0.9 * M_PI);
    stroke_rgb(cr, hex(0x4a3010), 1.2);
  }
  sphere(cr, 0, -26.5, 1.2, hex(0xffffff), 0.0);
  cairo_move_to(cr, -3, -13);
  cairo_curve_to(cr, -1, -12, 1, -12, 3, -13);
  stroke_rgb(cr, hex(0x6a4010), 1.0);
}

// `belly`: the character on its belly, "福" (fortune), or the word in English.
void daruma(cairo_t* cr, const char* belly) {
  const Rgb red = hex(0xe82a20), gold = hex(0xffcc40);
  cairo_new_path(cr);
  cairo_move_to(cr, 0, -52);
  cairo_curve_to(cr, 34, -52, 52, -24, 50, 10);
  cairo_curve_to(cr, 48, 40, 28, 53, 0, 53);
  cairo_curve_to(cr, -28, 53, -48, 40, -50, 10);
  cairo_curve_to(cr, -52, -24, -34, -52, 0, -52);
  cairo_close_path(cr);
  shade(cr, red, 1.6);
  // Gold trim along the hood.
  cairo_new_path(cr);
  cairo_move_to(cr, -34, 8);
  cairo_curve_to(cr, -38, -30, 38, -30, 34, 8);
  stroke_rgb(cr, gold, 3.0);
  // White face.
  cairo_new_path(cr);
  // Painted after the trim because they touch at the top: the face peaks at y = -20 and the trim's
  // centre line at -20.5, so the face covers the trim's lower edge there.
  cairo_move_to(cr, -30, 4);
  cairo_curve_to(cr, -32, -28, 32, -28, 30, 4);
  cairo_curve_to(cr, 28, 22, -28, 22, -30, 4);
  cairo_close_path(cr);
  shade(cr, hex(0xfaf4e6), 1.2);
  // Eyes: one painted in, one still blank (the wish not yet granted).
  for (int s : {-1, 1}) {
    ellipse_path(cr, s * 11, -6, 8, 8);
    shade(cr, hex(0xffffff), 1.4);
  }
  sphere(cr, -11, -6, 5, hex(0x202020), 0.0);
  shine_dot(cr, -13, -8, 1.5);
  // Brows like cranes, beard like a tortoise.
  for (int s : {-1, 1}) {
    cairo_move_to(cr, s * 3, -15);
    cairo_curve_to(cr, s * 8, -22, s * 18, -22, s * 24, -14);
    stroke_rgb(cr, hex(0x181818), 3.6);
    for (int i = 0; i < 4; ++i) {
      // Each stroke leans towards the chin, less so further out: the foot is 2 units inward for i
      // = 0 and 0.5 for i = 3.
      cairo_move_to(cr, s * (6 + i * 5), 6 + i * 0.8);
      cairo_line_to(cr, s * (4 + i * 5.5), 15 + i * 0.5);
      stroke_rgb(cr, hex(0x181818), 2.0);
    }
  }
  cairo_move_to(cr, -5, 9);
  cairo_curve_to(cr, -2, 12, 2, 12, 5, 9);
  stroke_rgb(cr, hex(0xd02020), 1.6);
  // A golden "fortune" on the belly.
  select_font(cr, 20);
  text_path_centered(cr, belly, 0, 44);
  shade(cr, gold, 0.8);
  shine_dot(cr, -30, -30, 6, 0.6);
}

void airliner(cairo_t* cr) {
  // The wings and tail plane list points for the right side only and pass true to poly_path;
  // outlines listed in full pass false. Both start inside the fuselage's half width of 7, at 6 and
  // 4, so the fuselage must be painted after them to cover the joints.
  const Rgb white = hex(0xeef0f6), stripe = hex(0x3a6aff), accent = hex(0xff40c0);
  // Wings and engines.
  poly_path(cr, {6, -8, 54, 16, 54, 22, 6, 8}, true);
  shade(cr, hex(0xc8ccd8), 1.2);
  for (int s : {-1, 1}) {
    cairo_rectangle(cr, s * 22 - 3.5, 0, 7, 14);
    shade(cr, hex(0x8a90a0), 1.0);
    glow(cr, s * 22, 16, 3.5, accent, 0.8);
    // The nose points up, so the picture's left is the aircraft's left: red there and green on the
    // right, as real navigation lights are. y = 19 is the middle of the wing tip, which runs from
    // 16 to 22.
    sphere(cr, s * 53, 19, 1.6, s < 0 ? hex(0xff3030) : hex(0x30ff60), 0.0);
  }
  // Tail plane.
  poly_path(cr, {4, 40, 20, 50, 20, 54, 4, 50}, true);
  shade(cr, hex(0xc8ccd8), 1.0);
  // Fuselage.
  cairo_new_path(cr);
  cairo_move_to(cr, 0, -55);
  cairo_curve_to(cr, 7, -52, 7, -44, 7, -36);
  cairo_line_to(cr, 7, 40);
  cairo_curve_to(cr, 6, 50, 2, 55, 0, 56);
  cairo_curve_to(cr, -2, 55, -6, 50, -7, 40);
  cairo_line_to(cr, -7, -36);
  cairo_curve_to(cr, -7, -44, -7, -52, 0, -55);
  cairo_close_path(cr);
  shade(cr, white, 1.2);
  cairo_move_to(cr, 0, -30);
  cairo_line_to(cr, 0, 46);
  stroke_rgb(cr, stripe, 2.4);
  for (int i = 0; i < 10; ++i) {
    // The loop only collects the windows, two per row, into one path; the single fill after it
    // paints all twenty.
    cairo_rectangle(cr, -4.6, -30 + i * 7, 1.6, 3);
    cairo_rectangle(cr, 3.0, -30 + i * 7, 1.6, 3);
  }
  set_rgb(cr, hex(0x303848));
  cairo_fill(cr);
  poly_path(cr, {-4, -47, 4, -47, 5, -42, -5, -42}, false);
  shade(cr, hex(0x304060), 0.6);
  // Tail fin seen from above.
  poly_path(cr, {-1.5, 34, 1.5, 34, 1.5, 55, -1.5, 55}, false);
  shade(cr, accent, 0.8);
}

}  // namespace

// Appends to `out` and leaves what is already there. Each lambda hands the canvas's cairo context
// to a drawing function whose coordinates are centred on (0, 0), so a 120 x 120 picture spans
// about -60 to 60 both ways.
void add_landmark_pictures(std::vector<Picture>& out) {
  out.push_back({"stage1/モアイ像.JPG", 120, 120, [](Canvas& c) { stone_head(c.cr()); }});
  out.push_back({"stage2/自由の女神.JPG", 120, 120, [](Canvas& c) { torch_statue(c.cr()); }});
  out.push_back({"stage3/バラの花.JPG", 120, 120, [](Canvas& c) { rose(c.cr()); }});
  out.push_back({"stage4/アリジゴク.JPG", 120, 120, [](Canvas& c) { antlion_pit(c.cr()); }});
  out.push_back({"stage5/大仏.JPG", 120, 120, [](Canvas& c) { great_buddha(c.cr()); }});
  out.push_back({"stage6/ダルマ.JPG", 120, 120, [](Canvas& c) { daruma(c.cr(), "福"); }});
  // The same with its word in English, shown when the player chose English.
  out.push_back({"en/stage6/ダルマ.JPG", 120, 120, [](Canvas& c) { daruma(c.cr(), "LUCK"); }});
  out.push_back({"stage7/飛行機.JPG", 120, 120, [](Canvas& c) { airliner(c.cr()); }});
}

}  // namespace gen
