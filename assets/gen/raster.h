// Drawing kit shared by every picture of the game: colours, the light-from-upper-left
// shading, outlines, glows, a seeded random source, and the JPEG writer that keeps
// black backgrounds exactly black.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace gen {

struct Rgb {
  double r = 0, g = 0, b = 0;
};

Rgb hex(uint32_t rgb);
Rgb mix(Rgb a, Rgb b, double t);
Rgb lighten(Rgb c, double t);  // towards white
Rgb darken(Rgb c, double t);   // towards black

// Deterministic random numbers (splitmix64); every picture seeds its own.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  explicit Rng(const std::string& name);
  uint64_t next();
  double uniform();                      // [0,1)
  double range(double lo, double hi);    // [lo,hi)
  int below(int n);

 private:
  uint64_t state_;
};

// A picture being drawn: an ARGB surface of w x h pixels on black.
// The user space origin is moved to the centre, so sprites are drawn about (0,0).
class Canvas {
 public:
  Canvas(int w, int h);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  cairo_t* cr() const { return cr_; }
  int width() const { return w_; }
  int height() const { return h_; }
  // RGB bytes, row by row, after the dim antialiasing tail (below `cut`) has been cut
  // to black and a black frame of `margin` pixels has been forced around the picture.
  std::vector<uint8_t> rgb(int margin, int cut = 16) const;

 private:
  int w_, h_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

// --- Shading. All gradients are laid out in device space, so the light always
// comes from the upper left, however the sprite has been rotated or mirrored.

void set_rgb(cairo_t* cr, Rgb c, double alpha = 1.0);
// Fills the current path with a diagonal light-to-shadow gradient of `base`,
// then strokes a dark outline. The path is consumed.
void shade(cairo_t* cr, Rgb base, double outline = 1.2);
// Same, but without outline and keeping the path.
void shade_preserve(cairo_t* cr, Rgb base);
// A lit ball: radial gradient with the highlight towards the upper left.
void sphere(cairo_t* cr, double x, double y, double r, Rgb base, double outline = 1.0);
void ellipse_path(cairo_t* cr, double x, double y, double rx, double ry);
// A soft additive-looking halo (drawn over black it brightens towards the centre).
void glow(cairo_t* cr, double x, double y, double r, Rgb c, double alpha = 1.0);
// A small white specular dot.
void shine_dot(cairo_t* cr, double x, double y, double r, double alpha = 0.9);
// Polygon path from a flat list of x,y pairs; `mirror` appends the mirror image in x
// (for left-right symmetric shapes given as their right half from top to bottom).
void poly_path(cairo_t* cr, const std::vector<double>& xy, bool mirror = false);
void stroke_rgb(cairo_t* cr, Rgb c, double width, double alpha = 1.0);

// Text through the IPA Gothic font file (the same glyphs on every machine).
void select_font(cairo_t* cr, double size);
void text_path_centered(cairo_t* cr, const std::string& utf8, double cx, double baseline);

// --- Output.

// Encodes RGB bytes as a baseline JPEG (RGB, 4:4:4). Every channel that is 0 decodes to
// exactly 0, also next to a shape; every other within a few levels (checked by decoding; the
// build fails otherwise).
std::vector<uint8_t> encode_jpeg(const std::vector<uint8_t>& rgb, int w, int h, int quality);

void write_file(const std::string& path, const std::vector<uint8_t>& bytes);
void make_dirs(const std::string& path);

}  // namespace gen
