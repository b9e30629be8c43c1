// The enemy kinds of all seven stages. Each kind is one body design ("archetype")
// in the stage's colours; its four pictures show what the kind's frame number means
// in flight: an animation, a direction, a damage step, a phase, a size.
//
// Bodies are drawn about (0,0), nose pointing down (towards the player), within a
// radius of about 26 pixels; rotations turn the body, the light stays upper left.
#include <cmath>
#include <initializer_list>

#include "art.h"

namespace gen {
namespace {

// Draws four pictures for every enemy kind from a table of body designs, colours and frame
// meanings. add_enemy_pictures walks kKinds and appends entries that hold a copy of the row and
// the frame number; when one is rendered, draw_enemy picks the stage's palette and lets the row's
// mode turn the frame into an animation phase, an angle or a state. It then calls body, rotated or
// a design's own function. The bodies keep no state between calls, and random details come from
// fixed seeds, so a picture comes out the same each time.
enum class Arch { Dart, Saucer, Beetle, OrbEye, Crab, Spinner, Manta, Pod, Gem, Jelly, TwinBoom, Bird, Tank, Carrier, Sleeper, Cell };

// Tells draw_enemy how to read the frame number 0..3. Damage, Shell, Countdown, Size, Sleeper and
// Carrier call their own body functions and do not look at the row's arch, so changing the arch
// alone has no effect in those rows.
enum class Mode {
  Anim,          // 0,1,2,3 cycle
  PingPong,      // 0,1,2,3,2,1: the four pictures are one half of a swing
  DirUpDownLeftRight,
  DirDiagonalsThenDash,  // 0 down-right, 1 down-left, 2 right, 3 left
  DirDownUpRightLeft,
  DirDiagonals,  // 0 down-right, 1 down-left, 2 up-right, 3 up-left
  LeftRight,     // 0,1 moving left; 2,3 moving right
  Damage,        // 0..3 hits taken
  LeaderEscort,  // 0..2 leader damage, 3 the escort
  Shell,         // 0 thrown, 1 braking, 2 stopped (drops its laser), 3 rising
  Countdown,     // 0..2 counting down, 3 charging
  Size,          // the splitter: 120, 100, 80, 60 pixels
  Sleeper,       // 0 asleep, 1..3 awake
  DiveClimb,     // 0,1 diving; 2,3 climbing back
  Spin,          // 0 diving, then a spin in quarter turns
  Carrier,       // 0 crawling, 1 hatch opening, 2 launching, 3 the fighter
  Phantom,       // 0..3 materialising
};

// There is no bounds check: f has to be below the length of the list. The calls here pass four
// values for frames 0 to 3.
double pick(int f, std::initializer_list<double> v) { return v.begin()[f]; }

// Angles for a body whose nose points along positive y. A turn by t sends the nose to (-sin t, cos
// t), so -90 degrees gives (1, 0), which is right.
constexpr double kDown = 0, kUp = M_PI, kRight = -M_PI / 2, kLeft = M_PI / 2;
constexpr double kDownRight = -M_PI / 4, kDownLeft = M_PI / 4, kUpRight = -3 * M_PI / 4, kUpLeft = 3 * M_PI / 4;

// One enemy kind. stage runs from 1 and indexes the palettes directly; kind runs from 0 and is
// raised by one in the file name.
struct Kind {
  int stage, kind;
  Arch arch;
  Mode mode;
};

// Entry 0 is a filler so that stages 1 to 7 index the table without an offset. The colours stand
// in the order main, accent, glow, metal.
const Palette kStagePalettes[8] = {
    {},
    {hex(0x2fc45a), hex(0xffc83a), hex(0xb0ff60), hex(0x9ab8a4)},  // 1: emerald and gold
    {hex(0x3cb4a0), hex(0xff8a30), hex(0xffc060), hex(0xa8d0c8)},  // 2: verdigris and copper fire
    {hex(0xd82840), hex(0x58cc3c), hex(0xff90b0), hex(0xf0b0bc)},  // 3: rose red and leaf green
    {hex(0xc8743a), hex(0x30c0a8), hex(0x90fff0), hex(0xe0c8a0)},  // 4: desert rust and scarab turquoise
    {hex(0xf0c040), hex(0x9a58ff), hex(0xd8b0ff), hex(0xfff0c8)},  // 5: temple gold and violet
    {hex(0xe82a20), hex(0xf4f0e8), hex(0xffd040), hex(0x3a3434)},  // 6: lacquer red, white, black
    {hex(0x6a74c8), hex(0xff40c0), hex(0xff80e8), hex(0xc4cae0)},  // 7: indigo steel and magenta
};

// Six rows for each of stages 1 to 6 and two for stage 7: 38 kinds, hence 152 pictures, appended
// in this order.
const Kind kKinds[] = {
    {1, 0, Arch::Dart, Mode::DirUpDownLeftRight}, {1, 1, Arch::Manta, Mode::Anim},
    {1, 2, Arch::Spinner, Mode::Anim},            {1, 3, Arch::Jelly, Mode::PingPong},
    {1, 4, Arch::Bird, Mode::Anim},               {1, 5, Arch::OrbEye, Mode::Anim},

    {2, 0, Arch::TwinBoom, Mode::Anim},           {2, 1, Arch::Bird, Mode::LeftRight},
    {2, 2, Arch::Dart, Mode::DirDiagonalsThenDash}, {2, 3, Arch::Saucer, Mode::Anim},
    {2, 4, Arch::Crab, Mode::Anim},               {2, 5, Arch::Pod, Mode::Shell},

    {3, 0, Arch::OrbEye, Mode::Countdown},        {3, 1, Arch::Spinner, Mode::Anim},
    {3, 2, Arch::Beetle, Mode::Anim},             {3, 3, Arch::Manta, Mode::Anim},
    {3, 4, Arch::Cell, Mode::Size},               {3, 5, Arch::Sleeper, Mode::Sleeper},

    {4, 0, Arch::OrbEye, Mode::Anim},             {4, 1, Arch::Crab, Mode::LeaderEscort},
    {4, 2, Arch::Gem, Mode::Anim},                {4, 3, Arch::Saucer, Mode::Anim},
    {4, 4, Arch::Beetle, Mode::DirDownUpRightLeft}, {4, 5, Arch::Manta, Mode::DirDiagonals},

    {5, 0, Arch::Dart, Mode::DiveClimb},          {5, 1, Arch::TwinBoom, Mode::PingPong},
    {5, 2, Arch::Gem, Mode::Anim},                {5, 3, Arch::Saucer, Mode::Anim},
    {5, 4, Arch::Jelly, Mode::Anim},              {5, 5, Arch::Spinner, Mode::Anim},

    {6, 0, Arch::Tank, Mode::Damage},             {6, 1, Arch::Bird, Mode::PingPong},
    {6, 2, Arch::Dart, Mode::Spin},               {6, 3, Arch::Spinner, Mode::Anim},
    {6, 4, Arch::Carrier, Mode::Carrier},         {6, 5, Arch::Jelly, Mode::Phantom},

    {7, 0, Arch::Manta, Mode::Anim},              {7, 1, Arch::TwinBoom, Mode::PingPong},
};

// ------------------------------------------------------------------ bodies
// `a` is the animation phase 0..1, `v` the stage (small variations of the design).

void dart(cairo_t* cr, const Palette& p, double a, int v) {
  // The stage sets the wing length: 18 in stage 1, 20 in stages 2 and 5, 16 in stage 6. The
  // outline and the tip patches both build on it, so they stay together.
  double sweep = 16 + 2 * (v % 3);
  // The engine glow sits behind the tail and pulses with the phase, from radius 7 at a = 0 to 9 at
  // a = 0.25. Painted first, it is partly covered by the hull.
  glow(cr, 0, -21, 7 + 2 * std::sin(2 * M_PI * a), p.glow);
  poly_path(cr, {0, 26, 5, 12, sweep + 6, -8, sweep + 7, -17, 7, -11, 5, -21}, true);
  shade(cr, p.main);
  poly_path(cr, {0, 18, 3, 8, 3, -16}, true);
  shade(cr, p.metal, 0.8);
  for (int s : {-1, 1}) {
    poly_path(cr, {s * (sweep + 1.0), -6, s * (sweep + 7.0), -9, s * (sweep + 7.0), -17}, false);
    shade(cr, p.accent, 0.8);
  }
  ellipse_path(cr, 0, 6, 2.6, 5);
  shade(cr, p.accent, 0.6);
  shine_dot(cr, -0.8, 4, 1.3);
}

void saucer(cairo_t* cr, const Palette& p, double a, int v) {
  ellipse_path(cr, 0, 3, 25, 12);
  shade(cr, p.metal);
  ellipse_path(cr, 0, 1, 20, 8.5);
  shade(cr, p.main, 0.8);
  int lights = 5 + v % 3;
  for (int i = 0; i < lights; ++i) {
    // Over one full cycle a light moves just as far as its neighbour's place, so the ring seems to
    // run on without a jump after the last frame.
    double ang = 2 * M_PI * (i + a) / lights;
    double x = 22 * std::cos(ang), y = 3 + 10 * std::sin(ang);
    if (std::sin(ang) < -0.2) continue;  // behind the dome
    glow(cr, x, y, 4, p.glow);
    shine_dot(cr, x, y, 1.4, 1.0);
  }
  sphere(cr, 0, -3, 9.5, p.accent, 1.0);
  shine_dot(cr, -3.5, -7, 2.5);
}

void beetle(cairo_t* cr, const Palette& p, double a, int v) {
  double step = std::sin(2 * M_PI * a) * 4;
  for (int s : {-1, 1}) {
    for (int i = 0; i < 3; ++i) {
      // The sign depends on both the row and the side, so the front and rear legs of one side move
      // with the middle leg of the other. At a = 0.25 the right legs shift by -4, 4, -4 and the
      // left ones by 4, -4, 4.
      double y = -10 + i * 9, off = (i % 2 ? step : -step) * s;
      cairo_move_to(cr, s * 10, y);
      cairo_line_to(cr, s * 20, y + off - 3);
      cairo_line_to(cr, s * 24, y + off + 3);
      stroke_rgb(cr, darken(p.accent, 0.3), 2.2);
    }
    cairo_move_to(cr, s * 3, 22);
    cairo_curve_to(cr, s * 5, 26, s * 9, 26, s * 11, 24 + step * 0.3);
    stroke_rgb(cr, darken(p.accent, 0.3), 1.4);
  }
  sphere(cr, 0, 18, 7, darken(p.accent, 0.2), 1.0);
  for (int s : {-1, 1}) {
    // Each wing case is a half shape whose straight edge lies on x = 0; the line stroked
    // afterwards marks the seam where the two meet.
    cairo_new_path(cr);
    cairo_move_to(cr, 0, -20);
    cairo_curve_to(cr, s * 18, -20, s * 17, 12, 0, 15);
    cairo_close_path(cr);
    shade(cr, p.main, 1.2);
  }
  cairo_move_to(cr, 0, -20);
  cairo_line_to(cr, 0, 15);
  stroke_rgb(cr, darken(p.main, 0.6), 1.2);
  // Seeding by stage keeps the spots in place over the four frames; a generator that ran on
  // between pictures would make them flicker.
  Rng rng("beetle spots " + std::to_string(v));
  for (int i = 0; i < 3; ++i) {
    double x = 4 + i * 2.0, y = -12 + i * 8;
    for (int s : {-1, 1}) {
      ellipse_path(cr, s * x + s * rng.range(0, 2), y, 2.6, 2.6);
      set_rgb(cr, darken(p.metal, 0.7));
      cairo_fill(cr);
    }
  }
  shine_dot(cr, -7, -12, 3);
}

void orb_eye(cairo_t* cr, const Palette& p, double a, int v, Rgb iris, double lamps_lit = -1) {
  // Odd stages get six fins and even stages four. The half step in the rotation below sets four
  // fins on the diagonals.
  int fins = 4 + v % 2 * 2;
  for (int i = 0; i < fins; ++i) {
    cairo_save(cr);
    cairo_rotate(cr, 2 * M_PI * i / fins + M_PI / fins);
    poly_path(cr, {0, 14, 5, 16, 0, 26, -5, 16}, false);
    shade(cr, p.accent, 1.0);
    cairo_restore(cr);
  }
  sphere(cr, 0, 0, 17, p.main, 1.2);
  ellipse_path(cr, 0, 1, 10, 8);
  shade(cr, hex(0xf4f4f0), 0.8);
  double look = 2 * M_PI * a;
  // The pupil circles once per cycle: it looks down at a = 0, right at 0.25, up at 0.5 and left at
  // 0.75. The countdown passes 0, so that eye keeps staring down.
  double px = std::sin(look) * 3.5, py = 1 + std::cos(look) * 2.0;
  sphere(cr, px, py, 5, iris, 0.6);
  ellipse_path(cr, px, py, 2, 2);
  set_rgb(cr, hex(0x101010));
  cairo_fill(cr);
  shine_dot(cr, px - 1.5, py - 1.5, 1.4);
  // The default of -1 leaves the lamps out. From 0 to 3 that many burn yellow; at 4 the whole row
  // turns red.
  if (lamps_lit >= 0) {
    for (int i = 0; i < 4; ++i) {
      // With y pointing down, angles between 180 and 360 degrees lie above the centre. The lamps
      // go from 202.5 to 337.5 degrees, so they light up from left to right.
      double ang = M_PI + M_PI * (i + 0.5) / 4;  // along the upper half of the rim
      double x = 13 * std::cos(ang), y = 13 * std::sin(ang);
      bool on = i < lamps_lit;
      Rgb c = lamps_lit >= 4 ? hex(0xff3020) : hex(0xffd040);
      if (on) glow(cr, x, y, 5, c);
      sphere(cr, x, y, 2.2, on ? lighten(c, 0.3) : hex(0x404040), 0.5);
    }
  }
}

void crab(cairo_t* cr, const Palette& p, double a, int v) {
  // The swing runs between 0 and 0.5 radians. The two pincers of a claw turn by this angle in
  // opposite senses, and s mirrors the motion for the other claw.
  double open = 0.25 + 0.25 * std::sin(2 * M_PI * a);
  for (int s : {-1, 1}) {
    for (int i = 0; i < 3; ++i) {
      cairo_move_to(cr, s * 12, -6 + i * 5);
      cairo_line_to(cr, s * 23, -12 + i * 6);
      cairo_line_to(cr, s * 25, -4 + i * 6);
      stroke_rgb(cr, darken(p.main, 0.35), 2.0);
    }
    // Claw arm and pincers, reaching forwards (down).
    cairo_move_to(cr, s * 10, 6);
    cairo_line_to(cr, s * 16, 14);
    stroke_rgb(cr, darken(p.main, 0.2), 3.2);
    cairo_save(cr);
    cairo_translate(cr, s * 16, 16);
    cairo_rotate(cr, s * open);
    poly_path(cr, {0, -3, s * 6.0, 0, s * 4.0, 9, s * 1.0, 6}, false);
    shade(cr, p.accent, 1.0);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, s * 16, 16);
    cairo_rotate(cr, -s * open);
    poly_path(cr, {0, -3, -s * 5.0, 1, -s * 3.0, 9, 0, 6}, false);
    shade(cr, p.accent, 1.0);
    cairo_restore(cr);
  }
  ellipse_path(cr, 0, -2, 15, 12);
  shade(cr, p.main, 1.3);
  ellipse_path(cr, 0, -5, 9, 5);
  shade(cr, lighten(p.main, 0.25), 0.8);
  for (int s : {-1, 1}) {
    sphere(cr, s * 5, 7, 2.6, p.glow, 0.5);
  }
  (void)v;
}

void spinner(cairo_t* cr, const Palette& p, double a, int v) {
  int blades = 3 + v % 3;
  cairo_save(cr);
  // A full cycle turns the rotor by one blade spacing, not by a whole turn, which is enough for
  // the outline to repeat. With the four blades of stage 1 that is 22.5 degrees per picture.
  cairo_rotate(cr, 2 * M_PI * a / blades);
  for (int i = 0; i < blades; ++i) {
    cairo_save(cr);
    cairo_rotate(cr, 2 * M_PI * i / blades);
    cairo_move_to(cr, -4, -5);
    cairo_curve_to(cr, -6, -14, 2, -22, 10, -25);
    cairo_curve_to(cr, 6, -17, 8, -10, 5, -4);
    cairo_close_path(cr);
    shade(cr, i % 2 ? p.main : lighten(p.main, 0.1), 1.1);
    cairo_restore(cr);
  }
  // Ends the rotation before the hub is painted, so its shading does not turn with the blades and
  // it covers their roots.
  cairo_restore(cr);
  sphere(cr, 0, 0, 8, p.accent, 1.0);
  glow(cr, 0, 0, 5, p.glow, 0.9);
}

void manta(cairo_t* cr, const Palette& p, double a, int v) {
  // Moves the wing tips by up to 5 pixels up or down while the nose and tail stay put. The light
  // lines on the wings take 0.6 of it on the way and the full value at the end, so they bend with
  // the wing.
  double flap = std::sin(2 * M_PI * a) * 5;
  cairo_move_to(cr, 0, -22);
  cairo_line_to(cr, 0, -8);
  stroke_rgb(cr, darken(p.main, 0.3), 2.4);
  cairo_new_path(cr);
  cairo_move_to(cr, 0, 18);
  cairo_curve_to(cr, 10, 16, 18, 6, 26, 2 + flap);
  cairo_curve_to(cr, 20, -6, 10, -10, 0, -10);
  cairo_curve_to(cr, -10, -10, -20, -6, -26, 2 + flap);
  cairo_curve_to(cr, -18, 6, -10, 16, 0, 18);
  cairo_close_path(cr);
  shade(cr, p.main, 1.3);
  // Horns at the front and a glowing spine.
  for (int s : {-1, 1}) {
    poly_path(cr, {s * 4.0, 15, s * 8.0, 24, s * 9.0, 14}, false);
    shade(cr, p.accent, 0.8);
    cairo_move_to(cr, s * 6.0, 4);
    cairo_curve_to(cr, s * 12.0, 3, s * 18.0, 2 + flap * 0.6, s * 22.0, 2 + flap);
    stroke_rgb(cr, lighten(p.main, 0.45), 1.2, 0.8);
  }
  glow(cr, 0, 2, 7, p.glow, 0.9);
  sphere(cr, 0, 2, 3.5, p.accent, 0.5);
  (void)v;
}

void pod(cairo_t* cr, const Palette& p, int phase) {
  // The shell: a capsule with fins; its phase shows in its thrusters and core.
  if (phase == 0) {
    for (int i = 0; i < 3; ++i) {
      cairo_move_to(cr, -6 + i * 6, -24);
      cairo_line_to(cr, -6 + i * 6, -14);
      stroke_rgb(cr, p.glow, 1.4, 0.7);
    }
  }
  if (phase == 1) glow(cr, 0, 20, 9, p.glow);  // braking: retro fire at the nose
  if (phase == 3) glow(cr, 0, 21, 8, p.glow);  // rising: engine below
  for (int s : {-1, 1}) {
    poly_path(cr, {s * 8.0, -10, s * 16.0, -18, s * 15.0, -8, s * 8.0, 0}, false);
    shade(cr, p.accent, 1.0);
  }
  cairo_new_path(cr);
  // Two half circles make the capsule: cairo_arc joins the second to the first with the right-hand
  // side, and closing the path adds the left. The path is cleared first because the first arc
  // would otherwise connect to a leftover point.
  cairo_arc(cr, 0, -9, 9, M_PI, 2 * M_PI);
  cairo_arc(cr, 0, 9, 9, 0, M_PI);
  cairo_close_path(cr);
  shade(cr, p.main, 1.3);
  cairo_rectangle(cr, -9, -2, 18, 4);
  shade(cr, p.metal, 0.8);
  // The stopped phase, in which the laser drops, is marked by a larger white core and a glow of 13
  // instead of 6.
  Rgb core = phase == 2 ? hex(0xffffff) : p.glow;
  glow(cr, 0, 0, phase == 2 ? 13 : 6, phase == 2 ? p.glow : darken(p.glow, 0.2));
  sphere(cr, 0, 0, phase == 2 ? 4.5 : 3, core, 0.5);
}

void gem(cairo_t* cr, const Palette& p, double a, int v) {
  double turn = std::cos(2 * M_PI * a);  // where the front edge of the crystal lies
  // All four facets share the corner (mid, 0). Sliding it through 10, 0, -10, 0 over the frames
  // makes the crystal seem to turn. It has to stay between -w and w, at least 16 each way, or a
  // facet would fold over.
  double mid = turn * 10;
  glow(cr, 0, 0, 16 + 4 * std::sin(2 * M_PI * a), p.glow, 0.6);
  const double top = -24, bot = 24, w = 16 + (v % 2) * 2;
  poly_path(cr, {0, top, -w, 0, mid, 0}, false);
  shade(cr, lighten(p.main, 0.35), 0.8);
  poly_path(cr, {0, top, mid, 0, w, 0}, false);
  shade(cr, p.main, 0.8);
  poly_path(cr, {0, bot, -w, 0, mid, 0}, false);
  shade(cr, darken(p.main, 0.1), 0.8);
  poly_path(cr, {0, bot, mid, 0, w, 0}, false);
  shade(cr, darken(p.main, 0.35), 0.8);
  sphere(cr, mid * 0.3, 0, 4, p.accent, 0.5);
  shine_dot(cr, -5, -10, 2.5);
}

void jelly(cairo_t* cr, const Palette& p, double a, double squash) {
  cairo_save(cr);
  // A squash of 1 makes the body 15 percent wider and flatter, -1 narrower and taller. The caller
  // passes the sine of the phase, so the body pumps in time with the tentacles.
  cairo_scale(cr, 1 + squash * 0.15, 1 - squash * 0.15);
  for (int i = 0; i < 5; ++i) {
    double x = -12 + i * 6;
    cairo_move_to(cr, x, 4);
    for (int k = 1; k <= 4; ++k) {
      double y = 4 + k * 5;
      // Each joint lags the one above it by 0.22 of a cycle and each tentacle its neighbour by
      // 0.1, so a wave runs along them. The top end at y = 4 stays fixed and is hidden by the bell
      // painted later.
      cairo_line_to(cr, x + 2.5 * std::sin(2 * M_PI * (a + k * 0.22 + i * 0.1)), y);
    }
    stroke_rgb(cr, p.accent, 2.0);
  }
  cairo_new_path(cr);
  cairo_move_to(cr, -19, 6);
  cairo_curve_to(cr, -20, -24, 20, -24, 19, 6);
  cairo_curve_to(cr, 12, 2, 6, 9, 0, 5);
  cairo_curve_to(cr, -6, 9, -12, 2, -19, 6);
  cairo_close_path(cr);
  shade(cr, p.main, 1.3);
  glow(cr, 0, -6, 9, p.glow, 0.85);
  for (int s : {-1, 1}) sphere(cr, s * 6, -5, 2.6, hex(0x202020), 0.0), shine_dot(cr, s * 6 - 0.8, -6, 1.1);
  shine_dot(cr, -9, -12, 3.5, 0.7);
  cairo_restore(cr);
}

void twin_boom(cairo_t* cr, const Palette& p, double a, int v) {
  cairo_rectangle(cr, -17, -4, 34, 6);
  shade(cr, p.metal, 1.0);
  for (int s : {-1, 1}) {
    ellipse_path(cr, s * 17, 0, 6, 17);
    shade(cr, p.main, 1.2);
    // Propeller at the front of each boom: two blades turning 45 degrees a picture.
    cairo_save(cr);
    cairo_translate(cr, s * 17, 18);
    // The flattening is set before the rotation, so the blades turn in a circle that is then
    // squashed and seen at a slant. In the other order a squashed blade shape would turn in a full
    // circle.
    cairo_scale(cr, 1, 0.45);
    // s makes the two propellers turn opposite ways. In Anim mode 4 * a equals the frame number;
    // in PingPong mode a is f / 6, so the step is 30 degrees.
    cairo_rotate(cr, s * M_PI / 4 * (4 * a));
    for (int b = 0; b < 2; ++b) {
      // The rotations add up: the first blade is drawn after half a turn, the second after a whole
      // one, so they lie opposite each other.
      cairo_rotate(cr, M_PI);
      ellipse_path(cr, 0, -5.5, 2.2, 6);
      shade(cr, p.accent, 0.6);
    }
    cairo_restore(cr);
    sphere(cr, s * 17, 18, 2.2, p.metal, 0.5);
  }
  ellipse_path(cr, 0, 0, 7, 14);
  shade(cr, lighten(p.main, 0.1), 1.2);
  ellipse_path(cr, 0, 5, 3.2, 5);
  shade(cr, p.accent, 0.6);
  glow(cr, 0, -14, 4, p.glow, 0.9);
  (void)v;
}

void bird(cairo_t* cr, const Palette& p, double a, int v) {
  double up = std::cos(2 * M_PI * a);  // 1 wings raised (short), -1 wings down (long)
  // The span is widest, 25, when the wings are level and shrinks to 20 at both ends of the stroke.
  // The tip goes from y = -14 raised through -6 to 2 lowered.
  double span = 20 + 5 * (1 - std::abs(up));
  double tip = -6 - 8 * up;
  for (int s : {-1, 1}) {
    cairo_new_path(cr);
    cairo_move_to(cr, s * 3, -4);
    cairo_curve_to(cr, s * 10, -8 - 4 * up, s * span * 0.8, tip - 4, s * span, tip);
    cairo_curve_to(cr, s * span * 0.75, tip + 5, s * span * 0.6, tip + 4, s * span * 0.5, tip + 8);
    cairo_curve_to(cr, s * span * 0.35, 6, s * 10, 6, s * 3, 6);
    cairo_close_path(cr);
    shade(cr, p.main, 1.2);
    cairo_move_to(cr, s * 6, -2);
    cairo_curve_to(cr, s * 12, -4 - 3 * up, s * span * 0.7, tip - 2, s * span * 0.9, tip);
    stroke_rgb(cr, p.accent, 1.4);
  }
  poly_path(cr, {0, -14, 6, -22, 0, -18}, true);
  shade(cr, p.accent, 0.8);
  ellipse_path(cr, 0, 0, 5, 15);
  shade(cr, lighten(p.main, 0.15), 1.1);
  sphere(cr, 0, 14, 5, p.main, 0.8);
  poly_path(cr, {-2, 18, 0, 24, 2, 18}, false);
  shade(cr, p.glow, 0.6);
  (void)v;
}

void tank(cairo_t* cr, const Palette& p, int damage) {
  // With a fixed seed the first scorch patches are the same at every damage step, and later steps
  // add to them. The cracks take their numbers after the patches, so they differ between steps.
  Rng rng("armoured diver");
  poly_path(cr, {0, 25, 10, 18, 20, 2, 22, -16, 14, -24}, true);
  shade(cr, p.metal, 1.4);
  poly_path(cr, {0, 20, 7, 14, 14, 1, 15, -13, 9, -19}, true);
  shade(cr, p.main, 1.2);
  // Armour plates; the outer ones are blown off by the later hits.
  for (int s : {-1, 1}) {
    // The left plate is missing at damage 3 and the centre plate from damage 2 on; the right plate
    // stays.
    if (damage < 3 || s > 0) {
      poly_path(cr, {s * 15.0, -14, s * 21.0, -14, s * 19.0, 2, s * 14.0, 2}, false);
      shade(cr, p.accent, 1.0);
    }
  }
  if (damage < 2) {
    poly_path(cr, {-6, -8, 6, -8, 5, 8, -5, 8}, false);
    shade(cr, p.accent, 1.0);
  }
  sphere(cr, 0, 12, 4, p.glow, 0.6);
  for (int i = 0; i < 4; ++i) shine_dot(cr, -9 + i * 6, -17, 1.0, 0.8);
  // Each hit: more cracks and scorch, the paint dulled.
  if (damage > 0) {
    // Lays the hull outline again as a black veil of strength 0.12, 0.24 or 0.36. It goes on
    // before draw_damage so that the cracks and sparks are not dimmed.
    cairo_new_path(cr);
    poly_path(cr, {0, 25, 10, 18, 20, 2, 22, -16, 14, -24}, true);
    set_rgb(cr, {0, 0, 0}, 0.12 * damage);
    cairo_fill(cr);
  }
  draw_damage(cr, damage, 22, rng);
}

void carrier(cairo_t* cr, const Palette& p, int phase) {
  // Wide hull with a hangar hatch at the front.
  poly_path(cr, {6, 24, 18, 18, 25, 4, 25, -14, 18, -22, 6, -24}, true);
  shade(cr, p.main, 1.4);
  poly_path(cr, {6, 18, 14, 12, 18, 0, 18, -12, 12, -17}, true);
  shade(cr, p.metal, 1.0);
  for (int s : {-1, 1}) {
    glow(cr, s * 12, -22, 5, p.glow, 0.8);
    cairo_rectangle(cr, s * 21 - 2, -10, 4, 14);
    shade(cr, p.accent, 0.8);
  }
  // Hatch: closed, half open, open with the bay lit for the launch.
  double open = phase == 0 ? 0 : (phase == 1 ? 4 : 8);
  // The bay is painted before its doors, which then cover whatever part of it is still shut.
  cairo_rectangle(cr, -9, 6, 18, 14);
  set_rgb(cr, phase == 2 ? lighten(p.glow, 0.3) : hex(0x181010));
  cairo_fill(cr);
  if (phase == 2) glow(cr, 0, 13, 12, p.glow, 0.9);
  for (int s : {-1, 1}) {
    // The doors part from the middle: each is 9 - open wide, so the gap measures 0, 8 or 16 of the
    // 18 pixels.
    cairo_rectangle(cr, s > 0 ? open : -9 - 0.0, 6, 9 - open, 14);
    shade(cr, p.accent, 1.0);
  }
  sphere(cr, 0, -6, 5, hex(0x40a0ff), 0.8);
}

void fighter(cairo_t* cr, const Palette& p) {
  cairo_save(cr);
  cairo_scale(cr, 0.72, 0.72);
  // Swaps main and accent so that the small craft stands out from its leader or carrier while
  // keeping the stage's colours. The fixed phase and wing variant give it the same shape in every
  // stage.
  Palette f{p.accent, p.main, p.glow, p.metal};
  dart(cr, f, 0.25, 2);
  cairo_restore(cr);
}

void sleeper(cairo_t* cr, const Palette& p, int frame) {
  bool awake = frame > 0;
  for (int i = 0; i < 8; ++i) {
    cairo_save(cr);
    cairo_rotate(cr, 2 * M_PI * i / 8);
    poly_path(cr, {0, -16, 4, -18, 0, -25, -4, -18}, false);
    shade(cr, p.accent, 0.8);
    cairo_restore(cr);
  }
  sphere(cr, 0, 0, 18, p.main, 1.3);
  for (int s : {-1, 1}) {
    double x = s * 7;
    if (awake) {
      // Frames 1, 2 and 3 give 0, 0.5 and 1, so the glow widens from 6 to 8.
      double pulse = (frame - 1) / 2.0;
      ellipse_path(cr, x, 2, 5, 4.5);
      shade(cr, hex(0xfff0a0), 0.6);
      glow(cr, x, 2, 6 + pulse * 2, hex(0xff5020), 0.7);
      // The pupils lean 0.8 towards each other in frame 1, are centred in frame 2 and lean apart
      // in frame 3.
      ellipse_path(cr, x + s * (frame - 2) * 0.8, 2.5, 1.6, 3.4);
      set_rgb(cr, hex(0x100000));
      cairo_fill(cr);
    } else {
      cairo_new_path(cr);
      cairo_arc(cr, x, 0, 4.5, 0.15 * M_PI, 0.85 * M_PI);
      stroke_rgb(cr, darken(p.main, 0.7), 1.8);
    }
  }
  if (!awake) {
    // Must come before cairo_text_path, which uses the current font and starts at the current
    // point.
    select_font(cr, 9);
    cairo_move_to(cr, 9, -10);
    cairo_text_path(cr, "z");
    set_rgb(cr, p.glow);
    cairo_fill(cr);
  }
  shine_dot(cr, -7, -9, 3.5, 0.8);
}

void cell(cairo_t* cr, const Palette& p, double r, int size_step) {
  // A budding spore: a wobbly membrane with a nucleus; smaller pieces look tighter.
  Rng rng("splitter");
  const int n = 14;
  cairo_new_path(cr);
  // The last step lands on the first point again, so closing the path leaves no visible edge.
  for (int i = 0; i <= n; ++i) {
    double ang = 2 * M_PI * i / n;
    // The radius varies between 0.84 r and r in three lobes, so r is a true upper limit. size_step
    // shifts the lobes, which gives each size its own outline.
    double rr = r * (0.92 + 0.08 * std::sin(ang * 3 + size_step));
    double x = rr * std::cos(ang), y = rr * std::sin(ang);
    if (i == 0) cairo_move_to(cr, x, y);
    else cairo_line_to(cr, x, y);
  }
  cairo_close_path(cr);
  shade(cr, p.main, 1.6);
  for (int i = 0; i < 6; ++i) {
    double ang = rng.range(0, 2 * M_PI), d = rng.range(0.35, 0.7) * r;
    sphere(cr, d * std::cos(ang), d * std::sin(ang), r * 0.09, lighten(p.main, 0.4), 0.5);
  }
  // Dividing seam: the piece is about to split in two.
  if (size_step < 3) {
    cairo_move_to(cr, 0, -r * 0.8);
    cairo_curve_to(cr, r * 0.1, -r * 0.3, -r * 0.1, r * 0.3, 0, r * 0.8);
    stroke_rgb(cr, darken(p.main, 0.5), std::max(1.2, r * 0.04));
  }
  sphere(cr, -r * 0.05, -r * 0.05, r * 0.32, p.accent, 1.0);
  glow(cr, -r * 0.05, -r * 0.05, r * 0.2, p.glow, 0.8);
  shine_dot(cr, -r * 0.45, -r * 0.45, r * 0.15, 0.8);
}

void body(cairo_t* cr, Arch arch, const Palette& p, double a, int v) {
  // Designs that show a state rather than a phase get a fixed resting one here and ignore a. The
  // switch has no default, so compilers that check enum switches can report a new design left out.
  switch (arch) {
    case Arch::Dart: dart(cr, p, a, v); break;
    case Arch::Saucer: saucer(cr, p, a, v); break;
    case Arch::Beetle: beetle(cr, p, a, v); break;
    case Arch::OrbEye: orb_eye(cr, p, a, v, p.accent); break;
    case Arch::Crab: crab(cr, p, a, v); break;
    case Arch::Spinner: spinner(cr, p, a, v); break;
    case Arch::Manta: manta(cr, p, a, v); break;
    case Arch::Pod: pod(cr, p, 0); break;
    case Arch::Gem: gem(cr, p, a, v); break;
    case Arch::Jelly: jelly(cr, p, a, std::sin(2 * M_PI * a)); break;
    case Arch::TwinBoom: twin_boom(cr, p, a, v); break;
    case Arch::Bird: bird(cr, p, a, v); break;
    case Arch::Tank: tank(cr, p, 0); break;
    case Arch::Carrier: carrier(cr, p, 0); break;
    case Arch::Sleeper: sleeper(cr, p, 0); break;
    case Arch::Cell: cell(cr, p, 26, 3); break;
  }
}

void rotated(cairo_t* cr, double angle, Arch arch, const Palette& p, double a, int v) {
  // The save and restore keep the turn from reaching anything drawn after the body.
  cairo_save(cr);
  cairo_rotate(cr, angle);
  body(cr, arch, p, a, v);
  cairo_restore(cr);
}

void draw_enemy(Canvas& c, const Kind& k, int f) {
  cairo_t* cr = c.cr();
  const Palette& p = kStagePalettes[k.stage];
  const int v = k.stage;
  switch (k.mode) {
    // The phase takes the values 0, 0.25, 0.5 and 0.75. It stops short of 1 because that would
    // repeat the first picture.
    case Mode::Anim: body(cr, k.arch, p, f / 4.0, v); break;
    // Dividing by 6 covers phases 0 to 0.5, half a swing. Played as 0,1,2,3,2,1 the way back
    // reuses pictures 2 and 1: the bird's cosine goes 1, 0.5, -0.5, -1 and returns.
    case Mode::PingPong: body(cr, k.arch, p, f / 6.0, v); break;
    case Mode::DirUpDownLeftRight: rotated(cr, pick(f, {kUp, kDown, kLeft, kRight}), k.arch, p, 0, v); break;
    case Mode::DirDiagonalsThenDash:
      // The dash pictures use phase 0.25, at which the dart's engine glow is largest.
      rotated(cr, pick(f, {kDownRight, kDownLeft, kRight, kLeft}), k.arch, p, f >= 2 ? 0.25 : 0, v);
      break;
    case Mode::DirDownUpRightLeft: rotated(cr, pick(f, {kDown, kUp, kRight, kLeft}), k.arch, p, 0.25, v); break;
    case Mode::DirDiagonals: rotated(cr, pick(f, {kDownRight, kDownLeft, kUpRight, kUpLeft}), k.arch, p, 0, v); break;
    // Eight tenths of 45 degrees tilt the body 36 degrees to the side. f % 2 picks one of two
    // opposite phases, which for the bird means wings up or down.
    case Mode::LeftRight: rotated(cr, f < 2 ? kDownLeft * 0.8 : kDownRight * 0.8, k.arch, p, (f % 2) * 0.5, v); break;
    case Mode::Damage: tank(cr, p, f); break;
    case Mode::LeaderEscort:
      // Pictures 0 to 2 use the frame number as the damage level, so the first is unharmed. The
      // fourth is the small escort, which shows no damage.
      if (f < 3) {
        body(cr, k.arch, p, 0, v);
        Rng rng("leader damage");
        draw_damage(cr, f, 20, rng);
      } else {
        fighter(cr, p);
      }
      break;
    case Mode::Shell:
      if (f == 3) {
        cairo_rotate(cr, kUp);
        pod(cr, p, 3);
      } else {
        pod(cr, p, f);
      }
      break;
    // Frames 0 to 2 light one, two and three lamps; frame 3 lights all four and turns the iris
    // red.
    case Mode::Countdown: orb_eye(cr, p, 0, v, f == 3 ? hex(0xff2010) : p.accent, f == 3 ? 4 : f + 1); break;
    // The radius follows the canvas, leaving 4 pixels to the edge: 56, 46, 36 and 26 for the four
    // sizes.
    case Mode::Size: cell(cr, p, c.width() / 2.0 - 4, f); break;
    case Mode::Sleeper: sleeper(cr, p, f); break;
    case Mode::DiveClimb: rotated(cr, f < 2 ? kDown : kUp, k.arch, p, (f % 2) * 0.5, v); break;
    case Mode::Spin: rotated(cr, f * M_PI / 2, k.arch, p, 0, v); break;
    case Mode::Carrier:
      if (f < 3) carrier(cr, p, f);
      else fighter(cr, p);
      break;
    case Mode::Phantom: {
      // The body is drawn opaque into a temporary layer and blended as a whole. Fading its shapes
      // one by one would let the covered parts show through where they overlap. The group has to
      // be popped before the paint.
      cairo_push_group(cr);
      body(cr, k.arch, p, f / 4.0, v);
      cairo_pop_group_to_source(cr);
      cairo_paint_with_alpha(cr, pick(f, {0.45, 0.65, 0.85, 1.0}));
      break;
    }
  }
}

}  // namespace

// Appends four pictures per row, in frame order. The sizes are 60 pixels, but for the splitter
// 120, 100, 80 and 60. As an example, stage 3 kind 4 frame 1 becomes "stage3/敵5-1.JPG" at 100
// pixels.
void add_enemy_pictures(std::vector<Picture>& out) {
  for (const Kind& k : kKinds) {
    for (int f = 0; f < 4; ++f) {
      int size = k.mode == Mode::Size ? 120 - 20 * f : 60;
      std::string path = "stage" + std::to_string(k.stage) + "/敵" + std::to_string(k.kind + 1) + "-" + std::to_string(f) + ".JPG";
      out.push_back({path, size, size, [k, f](Canvas& c) { draw_enemy(c, k, f); }});
    }
  }
}

}  // namespace gen
