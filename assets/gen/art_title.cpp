// The two pictures built into the program: the title picture and the music selector.
#include <cmath>

#include "art.h"

namespace gen {
namespace {

void starfield(cairo_t* cr, int w, int h, Rng& rng) {
  for (int i = 0; i < 260; ++i) {
    double x = rng.range(0, w), y = rng.range(0, h);
    // Keep the speed bar's box and the quit button's corner clear.
    if (x > 96 && x < 504 && y > 396 && y < 454) continue;
    if (x > 560 && y < 46) continue;
    double b = rng.range(0.25, 1.0);
    double tint = rng.uniform();
    Rgb c = tint < 0.2 ? hex(0xa0c0ff) : (tint < 0.3 ? hex(0xffe0b0) : hex(0xffffff));
    if (b > 0.93) {
      glow(cr, x, y, 4, c, 0.8);
      cairo_move_to(cr, x - 5, y);
      cairo_line_to(cr, x + 5, y);
      cairo_move_to(cr, x, y - 5);
      cairo_line_to(cr, x, y + 5);
      stroke_rgb(cr, c, 0.8, 0.7);
    } else {
      cairo_arc(cr, x, y, 0.5 + b * 0.7, 0, 2 * M_PI);
      set_rgb(cr, c, b);
      cairo_fill(cr);
    }
  }
}

}  // namespace

Canvas* new_title_picture(bool english) {
  Canvas* c = new Canvas(600, 480);
  cairo_t* cr = c->cr();
  cairo_identity_matrix(cr);
  Rng rng("title");
  // A faint nebula behind everything.
  glow(cr, 430, 250, 190, hex(0x2a1050), 0.55);
  glow(cr, 150, 120, 150, hex(0x102a50), 0.5);
  starfield(cr, 600, 480, rng);

  // The lettering.
  select_font(cr, 92);
  text_path_centered(cr, "BELLFIRE", 290, 128);
  double x1, y1, x2, y2;
  cairo_path_extents(cr, &x1, &y1, &x2, &y2);
  cairo_path_t* letters = cairo_copy_path(cr);
  stroke_rgb(cr, hex(0xff5010), 10, 0.35);
  cairo_append_path(cr, letters);
  stroke_rgb(cr, hex(0x601000), 5);
  cairo_append_path(cr, letters);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y1, 0, y2);
  cairo_pattern_add_color_stop_rgb(p, 0.0, 1.0, 1.0, 0.85);
  cairo_pattern_add_color_stop_rgb(p, 0.35, 1.0, 0.85, 0.2);
  cairo_pattern_add_color_stop_rgb(p, 0.7, 1.0, 0.45, 0.05);
  cairo_pattern_add_color_stop_rgb(p, 1.0, 0.75, 0.1, 0.05);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  cairo_path_destroy(letters);
  // A line of light under the title.
  cairo_move_to(cr, 120, 146);
  cairo_line_to(cr, 460, 146);
  stroke_rgb(cr, hex(0xffc060), 1.5, 0.8);
  shine_dot(cr, 290, 146, 6, 0.9);

  // The player's ship, large, climbing on the right.
  cairo_save(cr);
  cairo_translate(cr, 440, 270);
  cairo_rotate(cr, 0.18);
  glow(cr, 0, 90, 40, hex(0xff8a20), 0.5);
  draw_player_ship(cr, 4.2);
  cairo_restore(cr);

  // Key help, lower left.
  const char* japanese[] = {"スタート：スペース", "ミサイル：スペース", "移動：矢印キー",
                            "コンティニュー：エンター", "スピードアップ：Z", "スピードダウン：X"};
  const char* inEnglish[] = {"Start: Space", "Missile: Space", "Move: arrow keys", "Continue: Enter",
                             "Speed up: Z", "Speed down: X"};
  const char* const* help = english ? inEnglish : japanese;
  cairo_rectangle(cr, 18, 236, 262, 154);
  set_rgb(cr, hex(0x0a1430), 0.8);
  cairo_fill_preserve(cr);
  stroke_rgb(cr, hex(0x4a78c0), 1.2);
  select_font(cr, 17);
  for (int i = 0; i < 6; ++i) {
    cairo_move_to(cr, 32, 264 + i * 23);
    cairo_text_path(cr, help[i]);
    set_rgb(cr, i < 2 ? hex(0xffe080) : hex(0xe0ecff));
    cairo_fill(cr);
  }
  // The game paints its speed bar over (100,400)-(500,450), and the quit button sits in
  // the top right corner: both areas stay black, to whole JPEG blocks.
  cairo_rectangle(cr, 96, 392, 408, 64);
  cairo_rectangle(cr, 560, 0, 40, 48);
  set_rgb(cr, {0, 0, 0});
  cairo_fill(cr);
  cairo_translate(cr, 300, 240);
  return c;
}

Canvas* new_sound_selector() {
  Canvas* c = new Canvas(201, 33);
  cairo_t* cr = c->cr();
  cairo_identity_matrix(cr);
  // The game paints its two indicator squares at x 15..25 beside these lines.
  select_font(cr, 12);
  const char* lines[] = {"BGM ON", "BGM OFF"};
  for (int i = 0; i < 2; ++i) {
    cairo_move_to(cr, 32, 11 + i * 16);
    cairo_text_path(cr, lines[i]);
    set_rgb(cr, hex(0xe0ecff));
    cairo_fill(cr);
  }
  cairo_translate(cr, 100.5, 16.5);
  return c;
}

}  // namespace gen
