/*
 * Draws pictures with cairo and stores them as JPEG files, with repeatable random numbers for the
 * artwork. Drawing goes onto a Canvas through the path, shading and text helpers; Canvas::rgb then
 * gives packed RGB bytes, the form encode_jpeg takes, and encode_jpeg decodes its own result to
 * check it. The helpers share the context's current path, source and line width, so it matters
 * which of them use up the path. Font, encoding and file failures throw, while an error inside
 * libjpeg ends the process.
 */
#include "raster.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <jpeglib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "host/checksum.h"

namespace gen {

// Takes 0xRRGGBB: 0xff8a20 becomes about (1.0, 0.54, 0.13).
Rgb hex(uint32_t v) {
  return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}
// t = 0 gives a and t = 1 gives b; t is not clamped, so values outside 0..1 overshoot.
Rgb mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb lighten(Rgb c, double t) { return mix(c, {1, 1, 1}, t); }
Rgb darken(Rgb c, double t) { return mix(c, {0, 0, 0}, t); }

// ---------------------------------------------------------------- random

// Seeded by the FNV-1a checksum of the name, from the start value the artwork has always used.
Rng::Rng(const std::string& name)
    : state_(host::Fnv1a(1469598103934665603ull, name.data(), name.size())) {}
// The SplitMix64 generator: the state moves by a fixed step and the output is a scrambled copy of
// it. A name thus fixes the whole sequence, and adding or removing one draw shifts all later ones,
// which changes the picture.
uint64_t Rng::next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
// The top 53 bits divided by 2^53 fill a double's precision exactly and give 0 up to, but not
// including, 1. below(n) relies on that to stay under n.
double Rng::uniform() { return (next() >> 11) * (1.0 / 9007199254740992.0); }
double Rng::range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
int Rng::below(int n) { return static_cast<int>(uniform() * n); }

// ---------------------------------------------------------------- canvas

Canvas::Canvas(int w, int h) : w_(w), h_(h) {
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cr_ = cairo_create(surface_);
  cairo_set_source_rgb(cr_, 0, 0, 0);
  cairo_paint(cr_);
  // The origin moves to the centre, at half a pixel for odd sizes (201 wide gives 100.5). Code
  // that wants coordinates from the top left resets the matrix first, as new_title_picture does.
  cairo_translate(cr_, w / 2.0, h / 2.0);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
}

Canvas::~Canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

std::vector<uint8_t> Canvas::rgb(int margin, int cut) const {
  // Cairo may still hold back drawing, so it must be flushed before the pixels are read directly.
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  int stride = cairo_image_surface_get_stride(surface_);
  std::vector<uint8_t> out(static_cast<size_t>(w_) * h_ * 3, 0);
  for (int y = 0; y < h_; ++y) {
    for (int x = 0; x < w_; ++x) {
      // Skipped pixels keep the 0 that out was filled with, so the margin is a black frame.
      if (x < margin || y < margin || x >= w_ - margin || y >= h_ - margin) continue;
      uint32_t px;
      std::memcpy(&px, data + y * stride + x * 4, 4);
      // Alpha is ignored: the constructor paints the canvas opaque, and with ordinary painting on
      // top the premultiplied colours equal the plain ones.
      uint8_t r = (px >> 16) & 255, g = (px >> 8) & 255, b = px & 255;
      // The last faint steps of antialiasing against black are cut to black: a JPEG
      // cannot keep a 3-level grey apart from black, and nobody can see it.
      if (std::max({r, g, b}) < cut) r = g = b = 0;
      uint8_t* o = &out[(static_cast<size_t>(y) * w_ + x) * 3];
      o[0] = r;
      o[1] = g;
      o[2] = b;
    }
  }
  return out;
}

// ---------------------------------------------------------------- shading

void set_rgb(cairo_t* cr, Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

namespace {
// Runs `body` with the user space reset to device pixels, restoring it afterwards.
template <class F>
void in_device_space(cairo_t* cr, F body) {
  // Cairo keeps the current path in device coordinates and outside what save and restore cover. A
  // path built under a rotation or scale therefore survives the reset unchanged, while gradients
  // and line widths inside body count in pixels.
  cairo_save(cr);
  cairo_identity_matrix(cr);
  body();
  cairo_restore(cr);
}

void fill_lit(cairo_t* cr, Rgb base) {
  double x1, y1, x2, y2;
  // The gradient runs from the top left to the bottom right corner of the path's bounding box in
  // pixels, so the light comes from the top left of the picture however the shape is turned.
  cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
  cairo_pattern_t* p = cairo_pattern_create_linear(x1, y1, x2, y2);
  Rgb hi = lighten(base, 0.55), mid = base, lo = darken(base, 0.55);
  cairo_pattern_add_color_stop_rgb(p, 0.0, hi.r, hi.g, hi.b);
  cairo_pattern_add_color_stop_rgb(p, 0.42, mid.r, mid.g, mid.b);
  cairo_pattern_add_color_stop_rgb(p, 1.0, lo.r, lo.g, lo.b);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  // The context holds its own reference to the pattern, so ours can go at once.
  cairo_pattern_destroy(p);
}
}  // namespace

void shade_preserve(cairo_t* cr, Rgb base) {
  in_device_space(cr, [&] { fill_lit(cr, base); });
}

void shade(cairo_t* cr, Rgb base, double outline) {
  in_device_space(cr, [&] {
    fill_lit(cr, base);
    if (outline > 0) {
      Rgb o = darken(base, 0.72);
      cairo_set_source_rgb(cr, o.r, o.g, o.b);
      cairo_set_line_width(cr, outline);
      cairo_stroke_preserve(cr);
    }
    // Both the fill and the stroke preserve the path, and cairo_restore does not remove it. Left
    // in place, it would join the next shape.
    cairo_new_path(cr);
  });
}

void ellipse_path(cairo_t* cr, double x, double y, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, rx, ry);
  // Starts a separate piece, so that no line is drawn from an earlier current point to the arc.
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  // The path stays an ellipse after the scale is undone, and a later stroke gets an even width. rx
  // and ry must not be 0, which cairo rejects as a scale.
  cairo_restore(cr);
}

void sphere(cairo_t* cr, double x, double y, double r, Rgb base, double outline) {
  double dx = x, dy = y, dr = r, dummy = 0;
  cairo_user_to_device(cr, &dx, &dy);
  cairo_user_to_device_distance(cr, &dr, &dummy);
  // Under a rotation the vector (r, 0) gains a y part, so its length is the radius in pixels: a
  // quarter turn makes it (0, r), still r long.
  dr = std::hypot(dr, dummy);
  in_device_space(cr, [&] {
    cairo_new_path(cr);
    cairo_arc(cr, dx, dy, dr, 0, 2 * M_PI);
    // The highlight sits up and to the left: for a radius of 10 it lies 3.8 left and 4.2 up, with
    // a radius of 0.5, well inside the ball.
    cairo_pattern_t* p = cairo_pattern_create_radial(dx - 0.38 * dr, dy - 0.42 * dr, 0.05 * dr, dx, dy, dr);
    Rgb hi = lighten(base, 0.75), lo = darken(base, 0.6);
    cairo_pattern_add_color_stop_rgb(p, 0.0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(p, 0.35, base.r, base.g, base.b);
    cairo_pattern_add_color_stop_rgb(p, 1.0, lo.r, lo.g, lo.b);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    if (outline > 0) {
      Rgb o = darken(base, 0.75);
      cairo_set_source_rgb(cr, o.r, o.g, o.b);
      cairo_set_line_width(cr, outline);
      cairo_stroke(cr);
    }
    // Needed when there is no outline, since the fill kept the path.
    cairo_new_path(cr);
  });
}

void glow(cairo_t* cr, double x, double y, double r, Rgb c, double alpha) {
  cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, r);
  Rgb core = lighten(c, 0.7);
  cairo_pattern_add_color_stop_rgba(p, 0.0, core.r, core.g, core.b, alpha);
  cairo_pattern_add_color_stop_rgba(p, 0.35, c.r, c.g, c.b, alpha * 0.8);
  // Reaching alpha 0 at the rim leaves no visible edge. Unlike shade and sphere, glow works in
  // user space and follows the current matrix.
  cairo_pattern_add_color_stop_rgba(p, 1.0, c.r, c.g, c.b, 0.0);
  cairo_set_source(cr, p);
  cairo_new_path(cr);
  cairo_arc(cr, x, y, r, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

void shine_dot(cairo_t* cr, double x, double y, double r, double alpha) {
  cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, r);
  cairo_pattern_add_color_stop_rgba(p, 0.0, 1, 1, 1, alpha);
  cairo_pattern_add_color_stop_rgba(p, 1.0, 1, 1, 1, 0);
  cairo_set_source(cr, p);
  cairo_new_path(cr);
  cairo_arc(cr, x, y, r, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

void poly_path(cairo_t* cr, const std::vector<double>& xy, bool mirror) {
  cairo_new_sub_path(cr);
  for (size_t i = 0; i + 1 < xy.size(); i += 2) {
    if (i == 0)
      cairo_move_to(cr, xy[i], xy[i + 1]);
    else
      cairo_line_to(cr, xy[i], xy[i + 1]);
  }
  if (mirror) {
    // Walks the points backwards with x negated, so half an outline closes into a symmetrical one:
    // (0,-10), (5,10) continues with (-5,10), (0,-10). The list must hold whole x, y pairs.
    for (size_t i = xy.size(); i >= 2; i -= 2) cairo_line_to(cr, -xy[i - 2], xy[i - 1]);
  }
  cairo_close_path(cr);
}

void stroke_rgb(cairo_t* cr, Rgb c, double width, double alpha) {
  set_rgb(cr, c, alpha);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

// ---------------------------------------------------------------- text

namespace {
cairo_font_face_t* ipa_face() {
  // Loaded on first use and kept for the whole run. The FreeType library and face are never
  // released, because the cairo face goes on using them. If loading throws, the next call tries
  // again.
  static cairo_font_face_t* face = [] {
    static FT_Library lib;
    static FT_Face ft;
    const char* paths[] = {"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
                           "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf"};
    if (FT_Init_FreeType(&lib) != 0) throw std::runtime_error("FreeType cannot start");
    for (const char* p : paths) {
      if (FT_New_Face(lib, p, 0, &ft) == 0) return cairo_ft_font_face_create_for_ft_face(ft, 0);
    }
    throw std::runtime_error(
        "the IPA Gothic font is missing (/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf); "
        "install fonts-ipafont-gothic");
  }();
  return face;
}
}  // namespace

void select_font(cairo_t* cr, double size) {
  cairo_set_font_face(cr, ipa_face());
  cairo_set_font_size(cr, size);
  cairo_font_options_t* fo = cairo_font_options_create();
  // Without hinting, outlines and spacing are not snapped to whole pixels, so lettering keeps its
  // proportions at any size.
  cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
  cairo_set_font_options(cr, fo);
  cairo_font_options_destroy(fo);
}

void text_path_centered(cairo_t* cr, const std::string& utf8, double cx, double baseline) {
  cairo_text_extents_t e;
  cairo_text_extents(cr, utf8.c_str(), &e);
  // Centres the visible ink, not the advance width: with a width of 100, a bearing of 4 and cx =
  // 290 the text starts at 236 and its ink spans 240 to 340. select_font must come first, as it
  // decides the extents.
  cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, baseline);
  cairo_text_path(cr, utf8.c_str());
}

// ---------------------------------------------------------------- JPEG
//
// Sprites are copied opaquely onto a black playfield, so their black must decode to exactly
// 0. The pictures are stored in RGB (no colour conversion to round), 4:4:4, at quality 100
// (every quantiser 1), and their DCT coefficients are computed here rather than by the encoder:
// every channel that is 0 is aimed a few levels below black, so that the small rounding of the
// decoder's inverse DCT lands below 0 and is clipped to exactly 0. Everything else decodes
// within a level or two of its value.

namespace {

// How far below black a 0 channel is aimed.
constexpr double kBlackFloor = 6;
// How far any other channel may decode from its value (checked; the build fails otherwise).
constexpr int kLargestError = 4;

// libjpeg does not allow its error handler to return, so the process ends here.
[[noreturn]] void jpeg_fail(j_common_ptr info) {
  char msg[JMSG_LENGTH_MAX];
  (*info->err->format_message)(info, msg);
  std::fprintf(stderr, "bellfire-assetgen: JPEG error: %s\n", msg);
  std::exit(1);
}

// info points to err inside the same object, so a Decoder must not be copied or moved. The source
// bytes are read in place and must outlive it. The header is read at once, which lets the caller
// set options before decoding starts.
struct Decoder {
  jpeg_decompress_struct info{};
  jpeg_error_mgr err{};
  explicit Decoder(const std::vector<uint8_t>& bytes) {
    info.err = jpeg_std_error(&err);
    err.error_exit = jpeg_fail;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), bytes.size());
    jpeg_read_header(&info, TRUE);
  }
  ~Decoder() { jpeg_destroy_decompress(&info); }
};

std::vector<uint8_t> decode(const std::vector<uint8_t>& bytes, J_DCT_METHOD method) {
  Decoder d(bytes);
  d.info.out_color_space = JCS_RGB;
  d.info.dct_method = method;
  jpeg_start_decompress(&d.info);
  std::vector<uint8_t> out(static_cast<size_t>(d.info.output_width) * d.info.output_height * 3);
  while (d.info.output_scanline < d.info.output_height) {
    JSAMPROW row = &out[static_cast<size_t>(d.info.output_scanline) * d.info.output_width * 3];
    jpeg_read_scanlines(&d.info, &row, 1);
  }
  jpeg_finish_decompress(&d.info);
  return out;
}

// A plain RGB JPEG of the picture: it gives the file its layout (tables, block counts).
std::vector<uint8_t> compress(const std::vector<uint8_t>& rgb, int w, int h, int quality) {
  jpeg_compress_struct info{};
  jpeg_error_mgr err{};
  info.err = jpeg_std_error(&err);
  err.error_exit = jpeg_fail;
  jpeg_create_compress(&info);
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buf, &size);
  info.image_width = w;
  info.image_height = h;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  // Must follow jpeg_set_defaults, which would choose YCbCr for RGB input.
  jpeg_set_colorspace(&info, JCS_RGB);
  jpeg_set_quality(&info, quality, TRUE);
  for (int c = 0; c < info.num_components; ++c) {
    info.comp_info[c].h_samp_factor = 1;
    info.comp_info[c].v_samp_factor = 1;
  }
  info.dct_method = JDCT_ISLOW;
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(&rgb[static_cast<size_t>(info.next_scanline) * w * 3]);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  // libjpeg allocated buf, and its final address and size are known only after
  // jpeg_finish_compress; the caller has to free it.
  std::vector<uint8_t> out(buf, buf + size);
  jpeg_destroy_compress(&info);
  std::free(buf);
  return out;
}

// basis[u][x] = C(u)/2 * cos((2x+1) u pi / 16): the 8-point DCT of the JPEG standard.
const double (&Basis())[8][8] {
  static double basis[8][8];
  static bool ready = false;
  if (!ready) {
    for (int u = 0; u < 8; ++u)
      for (int x = 0; x < 8; ++x)
        basis[u][x] = (u == 0 ? std::sqrt(0.5) : 1.0) / 2 * std::cos((2 * x + 1) * u * M_PI / 16);
    ready = true;
  }
  return basis;
}

// Rewrites the file's coefficients from the picture itself, with black aimed below 0.
std::vector<uint8_t> with_own_coefficients(const std::vector<uint8_t>& bytes,
                                           const std::vector<uint8_t>& rgb, int w, int h) {
  const double(&basis)[8][8] = Basis();
  Decoder d(bytes);
  // Reads the quantised coefficients without decoding to pixels. The arrays belong to d, which
  // must stay alive until the new file has been written.
  jvirt_barray_ptr* coefs = jpeg_read_coefficients(&d.info);
  for (int c = 0; c < 3; ++c) {
    jpeg_component_info* comp = &d.info.comp_info[c];
    const UINT16* q = comp->quant_table->quantval;
    for (JDIMENSION by = 0; by < comp->height_in_blocks; ++by) {
      JBLOCKARRAY row = (*d.info.mem->access_virt_barray)(
          reinterpret_cast<j_common_ptr>(&d.info), coefs[c], by, 1, TRUE);
      for (JDIMENSION bx = 0; bx < comp->width_in_blocks; ++bx) {
        double blk[8][8];
        for (int y = 0; y < 8; ++y)
          for (int x = 0; x < 8; ++x) {
            // Past the picture's edge the encoder repeats the last row and column.
            const int px = std::min<int>(bx * 8 + x, w - 1);
            const int py = std::min<int>(by * 8 + y, h - 1);
            const int value = rgb[(static_cast<size_t>(py) * w + px) * 3 + c];
            // JPEG centres samples on 0. A black block holds -6 - 128 = -134 throughout, which
            // gives a first coefficient of 8 * -134 = -1072 and decodes to about -6, clipped to 0.
            blk[y][x] = (value == 0 ? -kBlackFloor : value) - 128.0;
          }
        for (int v = 0; v < 8; ++v)
          for (int u = 0; u < 8; ++u) {
            double f = 0;
            for (int y = 0; y < 8; ++y)
              for (int x = 0; x < 8; ++x) f += basis[v][y] * basis[u][x] * blk[y][x];
            // The quantiser table and the block use the same row-by-row order, so one index serves
            // both. Rounding to the nearest step keeps the error smallest.
            row[0][bx][v * 8 + u] = static_cast<JCOEF>(std::lround(f / q[v * 8 + u]));
          }
      }
    }
  }
  jpeg_compress_struct out{};
  jpeg_error_mgr err{};
  out.err = jpeg_std_error(&err);
  err.error_exit = jpeg_fail;
  jpeg_create_compress(&out);
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&out, &buf, &size);
  jpeg_copy_critical_parameters(&d.info, &out);
  out.optimize_coding = TRUE;
  jpeg_write_coefficients(&out, coefs);
  // jpeg_write_coefficients only registers the arrays; their data is written here, so the
  // decompressor may be finished only afterwards.
  jpeg_finish_compress(&out);
  jpeg_finish_decompress(&d.info);
  std::vector<uint8_t> result(buf, buf + size);
  jpeg_destroy_compress(&out);
  std::free(buf);
  return result;
}

}  // namespace

std::vector<uint8_t> encode_jpeg(const std::vector<uint8_t>& rgb, int w, int h, int quality) {
  // The first pass supplies only the layout and tables; the second replaces its coefficients. A
  // lower quality means coarser steps, which may fail the check below.
  const std::vector<uint8_t> bytes = with_own_coefficients(compress(rgb, w, h, quality), rgb, w, h);
  // Checked with both of the decoder's exact inverse DCTs.
  for (J_DCT_METHOD m : {JDCT_ISLOW, JDCT_FLOAT}) {
    const std::vector<uint8_t> px = decode(bytes, m);
    for (size_t i = 0; i < px.size(); ++i) {
      // Judged channel by channel: in pure red, green and blue must decode to exactly 0, while a
      // channel of 200 may come back as 196 to 204.
      const bool black = rgb[i] == 0;
      if (black ? px[i] != 0 : std::abs(px[i] - rgb[i]) > kLargestError) {
        throw std::runtime_error("a picture does not decode to what was drawn");
      }
    }
  }
  return bytes;
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
    std::fclose(f);
    throw std::runtime_error("cannot write " + path);
  }
  // Buffered data may reach the disk only on closing, so a full disk can show up here first.
  if (std::fclose(f) != 0) throw std::runtime_error("cannot write " + path);
}

void make_dirs(const std::string& path) {
  // Creates each parent in turn: "a/b/c" makes a, a/b and a/b/c. Starting at 1 skips a leading
  // slash. The result of mkdir is ignored, since it also fails for a directory that already
  // exists.
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') ::mkdir(path.substr(0, i).c_str(), 0755);
  }
}

}  // namespace gen
