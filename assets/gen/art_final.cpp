// Stage 7: the final boss (core and parts, each picture exactly the size of the box
// it is hit with), the barrier tile and the all-clear picture.
#include <cmath>

#include "art.h"

namespace gen {
namespace {

const Rgb kSteel = hex(0x6a74c8), kSteelLight = hex(0xc4cae0), kMagenta = hex(0xff40c0), kHot = hex(0xff80e8);

void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double r) {
  r = std::min({r, w / 2, h / 2});
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// A body part: an armoured bar filling its box; `inner` is the side facing the core
// (-1 left, +1 right), `pose` opens or closes its vents.
void part_body(Canvas& c, int inner, int pose) {
  cairo_t* cr = c.cr();
  double w = c.width() - 6, h = c.height() - 6;
  rounded_rect(cr, -w / 2, -h / 2, w, h, std::min(w, h) * 0.3);
  shade(cr, kSteel, 1.4);
  rounded_rect(cr, -w / 2 + 4, -h / 2 + 3, w - 8, h * 0.35, h * 0.15);
  shade(cr, kSteelLight, 0.8);
  // Joint towards the core.
  sphere(cr, inner * (w / 2 - h * 0.35), 0, h * 0.3, kSteelLight, 1.0);
  int vents = static_cast<int>(w / 22);
  for (int i = 0; i < vents; ++i) {
    double x = -w / 2 + 14 + i * ((w - 40) / std::max(1, vents - 1)) - inner * 6;
    cairo_rectangle(cr, x - 3, h * 0.05, 6, h * 0.3);
    if (pose == 1) {
      set_rgb(cr, kMagenta);
      cairo_fill(cr);
      glow(cr, x, h * 0.2, 5, kHot, 0.7);
    } else {
      shade(cr, darken(kSteel, 0.3), 0.6);
    }
  }
  for (double x : {-w / 2 + 6, w / 2 - 6}) shine_dot(cr, x, -h / 2 + 5, 1.4, 0.9);
}

// A pod-shaped body for the two lower parts (8 and 9).
void pod_body(Canvas& c, int inner, int pose) {
  cairo_t* cr = c.cr();
  double w = c.width() / 2.0 - 4, h = c.height() / 2.0 - 4;
  poly_path(cr, {-w * 0.55, -h, w * 0.55, -h, w, -h * 0.4, w, h * 0.4, w * 0.55, h, -w * 0.55, h, -w, h * 0.4, -w, -h * 0.4}, false);
  shade(cr, kSteel, 1.6);
  poly_path(cr, {-w * 0.4, -h * 0.75, w * 0.4, -h * 0.75, w * 0.72, -h * 0.3, w * 0.72, h * 0.3, w * 0.4, h * 0.75,
                 -w * 0.4, h * 0.75, -w * 0.72, h * 0.3, -w * 0.72, -h * 0.3},
            false);
  shade(cr, kSteelLight, 1.0);
  glow(cr, 0, 0, std::min(w, h) * 0.55, kMagenta, pose ? 1.0 : 0.7);
  sphere(cr, 0, 0, std::min(w, h) * 0.25, kHot, 0.8);
  sphere(cr, inner * w * 0.8, -h * 0.8, 4, kSteelLight, 0.6);
}

// A gun bar pointing outwards (`out` -1 left, +1 right).
void side_gun(Canvas& c, int out) {
  cairo_t* cr = c.cr();
  double w = c.width() - 6, h = c.height() - 6;
  rounded_rect(cr, out < 0 ? w / 2 - 34 : -w / 2, -h / 2, 34, h, 6);  // housing at the inner end
  shade(cr, kSteel, 1.4);
  double x0 = out > 0 ? -w / 2 + 30 : -w / 2, x1 = out > 0 ? w / 2 : w / 2 - 30;
  cairo_rectangle(cr, x0, -h * 0.22, x1 - x0, h * 0.44);
  shade(cr, kSteelLight, 1.2);
  for (int i = 1; i < 4; ++i) {
    double x = x0 + (x1 - x0) * i / 4;
    cairo_rectangle(cr, x - 2, -h * 0.3, 4, h * 0.6);
    shade(cr, kSteel, 0.6);
  }
  double muzzle = out * (w / 2 - 5);
  glow(cr, muzzle, 0, h * 0.45, kMagenta);
  // Emitter underneath: the laser drops from here.
  glow(cr, 0, h * 0.3, 6, kHot, 0.9);
}

// The lower parts' gun: a heavy cannon pointing down.
void down_gun(Canvas& c) {
  cairo_t* cr = c.cr();
  double w = c.width() - 6, h = c.height() - 6;
  rounded_rect(cr, -w / 2, -h / 2, w, h * 0.38, 8);
  shade(cr, kSteel, 1.4);
  cairo_rectangle(cr, -w * 0.22, -h * 0.14, w * 0.44, h * 0.58);
  shade(cr, kSteelLight, 1.2);
  for (int i = 0; i < 3; ++i) {
    cairo_rectangle(cr, -w * 0.3, -h * 0.05 + i * h * 0.16, w * 0.6, 5);
    shade(cr, kSteel, 0.6);
  }
  rounded_rect(cr, -w * 0.3, h * 0.38, w * 0.6, h * 0.1, 3);
  shade(cr, darken(kSteel, 0.2), 1.0);
  glow(cr, 0, h / 2 - 6, w * 0.3, kMagenta);
}

void core(Canvas& c, bool flash) {
  cairo_t* cr = c.cr();
  for (int i = 0; i < 8; ++i) {
    cairo_save(cr);
    cairo_rotate(cr, i * M_PI / 4);
    poly_path(cr, {-8, -40, 8, -40, 5, -55, -5, -55}, false);
    shade(cr, kSteel, 1.2);
    cairo_restore(cr);
  }
  cairo_arc(cr, 0, 0, 44, 0, 2 * M_PI);
  cairo_arc_negative(cr, 0, 0, 30, 2 * M_PI, 0);
  shade(cr, kSteelLight, 1.6);
  for (int i = 0; i < 12; ++i) {
    double a = 2 * M_PI * i / 12;
    sphere(cr, 37 * std::cos(a), 37 * std::sin(a), 2.6, flash ? hex(0xffffff) : kMagenta, 0.4);
  }
  glow(cr, 0, 0, 34, flash ? hex(0xffffff) : kMagenta);
  sphere(cr, 0, 0, 22, flash ? hex(0xfff0ff) : hex(0xd02898), 1.2);
  ellipse_path(cr, 0, 0, 9, 14);
  set_rgb(cr, flash ? hex(0xffd0f0) : hex(0x300020));
  cairo_fill(cr);
  shine_dot(cr, -8, -9, 5);
  if (flash) {
    // The whole machine glows white-hot for the two frames after a hit.
    cairo_arc(cr, 0, 0, 46, 0, 2 * M_PI);
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    set_rgb(cr, hex(0x604858));
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    (void)c;
  }
}

// One 60 x 60 barrier tile; tiles sit side by side, so its left and right edges meet.
void barrier(Canvas& c) {
  cairo_t* cr = c.cr();
  // Energy field between the rails, waving with a period of one tile.
  for (int x = -30; x < 30; ++x) {
    double wave = std::sin(2 * M_PI * (x + 30) / 60.0);
    cairo_rectangle(cr, x, -15, 1, 30);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, -15, 0, 15);
    double mid = 0.55 + 0.25 * wave;
    cairo_pattern_add_color_stop_rgb(p, 0, 0.5, 0.1, 0.4);
    cairo_pattern_add_color_stop_rgb(p, 0.5, 1.0, 0.3 + 0.4 * mid, 0.85);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.5, 0.1, 0.4);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
  }
  cairo_move_to(cr, -30, 0);
  for (int x = -30; x <= 30; ++x) cairo_line_to(cr, x, 6 * std::sin(2 * M_PI * (x + 30) / 30.0));
  stroke_rgb(cr, hex(0xffffff), 1.2, 0.8);
  for (int s : {-1, 1}) {
    // Rails lit from above only, so that neighbouring tiles meet without a seam.
    double top = s > 0 ? 15 : -23;
    cairo_rectangle(cr, -30, top, 60, 8);
    cairo_pattern_t* rail = cairo_pattern_create_linear(0, top, 0, top + 8);
    cairo_pattern_add_color_stop_rgb(rail, 0, 0.95, 0.96, 1.0);
    cairo_pattern_add_color_stop_rgb(rail, 0.5, kSteelLight.r, kSteelLight.g, kSteelLight.b);
    cairo_pattern_add_color_stop_rgb(rail, 1, 0.35, 0.38, 0.55);
    cairo_set_source(cr, rail);
    cairo_fill(cr);
    cairo_pattern_destroy(rail);
    for (int k = 0; k < 3; ++k) shine_dot(cr, -20 + k * 20, s > 0 ? 17 : -21, 1.4, 0.9);
  }
  // Pylon in the middle of the tile.
  cairo_rectangle(cr, -5, -26, 10, 52);
  shade(cr, kSteel, 1.2);
  glow(cr, 0, 0, 7, kHot, 0.9);
}

void all_clear(Canvas& c) {
  cairo_t* cr = c.cr();
  select_font(cr, 52);
  text_path_centered(cr, "ALL CLEAR", 0, 14);
  double x1, y1, x2, y2;
  cairo_path_extents(cr, &x1, &y1, &x2, &y2);
  cairo_path_t* path = cairo_copy_path(cr);
  stroke_rgb(cr, hex(0xff8a20), 6, 0.45);
  cairo_append_path(cr, path);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y1, 0, y2);
  cairo_pattern_add_color_stop_rgb(p, 0, 1, 1, 0.85);
  cairo_pattern_add_color_stop_rgb(p, 0.5, 1, 0.8, 0.2);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.85, 0.4, 0.05);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  stroke_rgb(cr, hex(0x803000), 1.2);
  cairo_path_destroy(path);
  select_font(cr, 13);
  text_path_centered(cr, "CONGRATULATIONS!  THANK YOU FOR PLAYING", 0, 33);
  set_rgb(cr, hex(0xd0e8ff));
  cairo_fill(cr);
}

}  // namespace

void add_final_stage_pictures(std::vector<Picture>& out) {
  auto add = [&](const std::string& name, int w, int h, std::function<void(Canvas&)> f, int margin = 2) {
    out.push_back({"stage7/" + name, w, h, std::move(f), margin});
  };
  add("bos1-1.JPG", 120, 120, [](Canvas& c) { core(c, false); });
  add("bos1-2.JPG", 120, 120, [](Canvas& c) { core(c, true); });
  // The lower left and lower right parts (numbers 8 and 9): bodies in pose 0 (100 x 80) and pose 1 (80 x 100), guns 80 x 120.
  add("bos2-1-1.JPG", 100, 80, [](Canvas& c) { pod_body(c, 1, 0); });
  add("bos2-2-1.JPG", 80, 100, [](Canvas& c) { pod_body(c, 1, 1); });
  add("bos2-1-2.JPG", 100, 80, [](Canvas& c) { pod_body(c, -1, 0); });
  add("bos2-2-2.JPG", 80, 100, [](Canvas& c) { pod_body(c, -1, 1); });
  add("bos3-1.JPG", 80, 120, down_gun);
  add("bos3-2.JPG", 80, 120, down_gun);
  // The middle parts, numbers 4 and 6 (left) and 5 and 7 (right): 120 x 40 in pose 0, 120 x 30 in pose 1.
  add("bos4-1-1.JPG", 120, 40, [](Canvas& c) { part_body(c, 1, 0); });
  add("bos4-2-1.JPG", 120, 30, [](Canvas& c) { part_body(c, 1, 1); });
  add("bos4-1-2.JPG", 120, 40, [](Canvas& c) { part_body(c, -1, 0); });
  add("bos4-2-2.JPG", 120, 30, [](Canvas& c) { part_body(c, -1, 1); });
  // Guns of the left parts 0..7 point left, those of the right parts point right.
  add("bos6-1.JPG", 120, 40, [](Canvas& c) { side_gun(c, -1); });
  add("bos6-2.JPG", 120, 40, [](Canvas& c) { side_gun(c, 1); });
  // The upper parts, numbers 0 and 2 (left) and 1 and 3 (right): 120 x 30 in both poses.
  add("bos5-1-1.JPG", 120, 30, [](Canvas& c) { part_body(c, 1, 0); });
  add("bos5-2-1.JPG", 120, 30, [](Canvas& c) { part_body(c, 1, 1); });
  add("bos5-1-2.JPG", 120, 30, [](Canvas& c) { part_body(c, -1, 0); });
  add("bos5-2-2.JPG", 120, 30, [](Canvas& c) { part_body(c, -1, 1); });
  add("barrier.JPG", 60, 60, barrier, 0);
  add("all Clear.JPG", 440, 78, all_clear);
  // Stage 7's two enemy kinds are drawn with the others (art_enemies.cpp).
}

}  // namespace gen
