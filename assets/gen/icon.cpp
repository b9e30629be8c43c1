// The desktop icon: the player's ship climbing over a rounded tile of night sky, as PNG pictures
// of any size and as a scalable SVG picture, all drawn by the same code.
#include <cairo-svg.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "art.h"

namespace gen {
namespace {

// Draws the icon into the square (0,0)-(size,size) of user space.
void draw_icon(cairo_t* cr, double size) {
  const double u = size / 64.0;  // the icon is laid out on a 64 x 64 grid
  cairo_save(cr);
  cairo_scale(cr, u, u);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);

  // The tile: deep blue at the top fading to black, with a thin light rim.
  const double r = 11, m = 2;
  cairo_new_sub_path(cr);
  cairo_arc(cr, 64 - m - r, m + r, r, -M_PI / 2, 0);
  cairo_arc(cr, 64 - m - r, 64 - m - r, r, 0, M_PI / 2);
  cairo_arc(cr, m + r, 64 - m - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, m + r, m + r, r, M_PI, 1.5 * M_PI);
  cairo_close_path(cr);
  cairo_path_t* tile = cairo_copy_path(cr);
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, m, 0, 64 - m);
  cairo_pattern_add_color_stop_rgb(sky, 0.0, 0.10, 0.14, 0.36);
  cairo_pattern_add_color_stop_rgb(sky, 0.6, 0.03, 0.04, 0.12);
  cairo_pattern_add_color_stop_rgb(sky, 1.0, 0.0, 0.0, 0.0);
  cairo_set_source(cr, sky);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(sky);
  set_rgb(cr, hex(0x5a6a9a), 0.9);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);

  // Stars, clipped to the tile.
  cairo_save(cr);
  cairo_append_path(cr, tile);
  cairo_clip(cr);
  Rng rng("icon");
  for (int i = 0; i < 22; ++i) {
    const double x = rng.range(5, 59), y = rng.range(5, 59), b = rng.range(0.35, 1.0);
    cairo_arc(cr, x, y, 0.35 + 0.45 * b, 0, 2 * M_PI);
    set_rgb(cr, hex(0xdde6ff), b);
    cairo_fill(cr);
  }
  glow(cr, 32, 52, 14, hex(0xff8a20), 0.45);
  cairo_restore(cr);
  cairo_path_destroy(tile);

  // The ship, nose up, filling most of the tile.
  cairo_translate(cr, 32, 31);
  draw_player_ship(cr, 0.86);
  cairo_restore(cr);
}

cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

void check(cairo_surface_t* surface, const char* what) {
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error(std::string("cannot draw the ") + what + ": " +
                             cairo_status_to_string(cairo_surface_status(surface)));
  }
}

}  // namespace

std::vector<uint8_t> icon_png(int size) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  draw_icon(cr, size);
  cairo_destroy(cr);
  std::vector<uint8_t> png;
  check(surface, "icon");
  const cairo_status_t status = cairo_surface_write_to_png_stream(surface, append_bytes, &png);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot encode the icon as PNG");
  return png;
}

std::vector<uint8_t> icon_rgba(int size) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  draw_icon(cr, size);
  cairo_destroy(cr);
  check(surface, "icon");
  cairo_surface_flush(surface);
  // Cairo keeps native-endian 0xAARRGGBB words with the colour multiplied by the alpha.
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < size; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < size; ++x) {
      const uint32_t p = row[x];
      const uint32_t a = p >> 24;
      auto straight = [a](uint32_t c) { return a == 0 ? 0u : std::min(255u, (c * 255 + a / 2) / a); };
      uint8_t* out = &rgba[(static_cast<size_t>(y) * size + x) * 4];
      out[0] = static_cast<uint8_t>(straight((p >> 16) & 0xFF));
      out[1] = static_cast<uint8_t>(straight((p >> 8) & 0xFF));
      out[2] = static_cast<uint8_t>(straight(p & 0xFF));
      out[3] = static_cast<uint8_t>(a);
    }
  }
  cairo_surface_destroy(surface);
  return rgba;
}

std::vector<uint8_t> icon_svg() {
  std::vector<uint8_t> svg;
  cairo_surface_t* surface = cairo_svg_surface_create_for_stream(append_bytes, &svg, 64, 64);
  cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
  cairo_t* cr = cairo_create(surface);
  draw_icon(cr, 64);
  cairo_destroy(cr);
  check(surface, "scalable icon");
  cairo_surface_finish(surface);
  check(surface, "scalable icon");
  cairo_surface_destroy(surface);
  return svg;
}

}  // namespace gen
