// The game's pictures: every sprite file, grouped by where it appears.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "raster.h"

namespace gen {

struct Picture {
  std::string path;  // relative to the program's folder
  int w, h;
  std::function<void(Canvas&)> draw;
  int margin = 2;  // black frame kept clear around the picture
};

// Pictures every stage loads (ship, missile, explosions, bullet, lasers, bell, game over).
void add_common_pictures(std::vector<Picture>& out);
// Enemy kinds of all stages.
void add_enemy_pictures(std::vector<Picture>& out);
// The landmark of each stage.
void add_landmark_pictures(std::vector<Picture>& out);
// The bosses of stages 1 to 6.
void add_boss_pictures(std::vector<Picture>& out);
// The final boss, the barrier and the all-clear picture of stage 7.
void add_final_stage_pictures(std::vector<Picture>& out);

// The player's ship, nose up, about 54 px long at scale 1, centred on (0,0).
void draw_player_ship(cairo_t* cr, double scale);

// The desktop icon: a PNG picture `size` pixels square, and the same as a scalable SVG picture.
std::vector<uint8_t> icon_png(int size);
std::vector<uint8_t> icon_svg();
// The same icon as `size` × `size` pixels of 4 bytes each, R G B A (not premultiplied), rows from
// the top: the game's window shows it in the task bar.
std::vector<uint8_t> icon_rgba(int size);

// The two pictures built into the program.
Canvas* new_title_picture(bool english);  // 600 x 480, its key help in English or Japanese
Canvas* new_sound_selector();    // 201 x 33

// Drawing helpers shared by the art files.
struct Palette {
  Rgb main, accent, glow, metal;
};
// Cracks, scorch marks and sparks over a sprite of radius r, for damage step `level` (0..3).
void draw_damage(cairo_t* cr, int level, double r, Rng& rng);
// A glowing beam segment from (x0,y0) to (x1,y1).
void beam(cairo_t* cr, double x0, double y0, double x1, double y1, double width, Rgb c);

}  // namespace gen
