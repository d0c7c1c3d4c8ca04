// Drawing in the stand-in: view canvases, graphics contexts with rectangles, strokes and fills,
// image surfaces drawn over the canvas, and pictures written as PNG files.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "graphics_internal.h"
#include "object_internal.h"

using namespace hostimpl;

namespace {

uint8_t channel(double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

// Straight colour to a premultiplied word.
uint32_t premultiplied(double r, double g, double b, double a) {
  // Half-transparent red (1, 0, 0, 0.5) gives alpha 128 and red 128, the word 0x80800000.
  double alpha = std::clamp(a, 0.0, 1.0);
  return uint32_t(channel(alpha)) << 24 | uint32_t(channel(r * alpha)) << 16 |
         uint32_t(channel(g * alpha)) << 8 | uint32_t(channel(b * alpha));
}

// Whole-pixel span [first, last) of the pixels whose centres lie in [from, to).
void span(double from, double to, long limit, long *first, long *last) {
  *first = std::max(0L, long(std::ceil(from - 0.5)));
  *last = std::min(limit, long(std::ceil(to - 0.5)));
}

// The canvas pixels of the paint's box whose centres lie in the box-local rectangle
// [lx0, lx1) x [ly0, ly1): columns [x0, x1), rows [y0, y1).
struct Pixels {
  long x0, x1, y0, y1;
};
// Clips to the box before the canvas. A rectangle wholly outside gives a span whose end is not
// above its start, so the callers' loops do nothing.
Pixels boxPixels(const t_jgraphics *g, double lx0, double ly0, double lx1, double ly1) {
  const t_rect &b = g->box;
  Pixels p;
  span(std::max(b.x + lx0, b.x), std::min(b.x + lx1, b.x + b.width), g->canvas->width(), &p.x0, &p.x1);
  span(std::max(b.y + ly0, b.y), std::min(b.y + ly1, b.y + b.height), g->canvas->height(), &p.y0, &p.y1);
  return p;
}

}  // namespace

namespace hostimpl {

void Canvas::resize(double width, double height) {
  long w = long(std::max(0.0, width)), h = long(std::max(0.0, height));
  if (w == w_ && h == h_) return;
  // New pixels are opaque white; the part common to both sizes is then copied row by row, since
  // the row length changes with the width.
  std::vector<uint32_t> next(size_t(w) * size_t(h), 0xffffffffu);
  for (long y = 0; y < std::min(h, h_); ++y)
    std::copy_n(&pixels_[size_t(y * w_)], std::min(w, w_), &next[size_t(y * w)]);
  pixels_.swap(next);
  w_ = w;
  h_ = h;
}

uint32_t Canvas::at(long x, long y) const {
  return x < 0 || y < 0 || x >= w_ || y >= h_ ? 0 : pixels_[size_t(y * w_ + x)];
}

void Canvas::blend(long x, long y, uint32_t src) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  uint32_t &dst = pixels_[size_t(y * w_ + x)];
  // Source-over on premultiplied words: the old pixel keeps a share of 255 minus the source alpha.
  // 0x80800000 over white keeps 127, so red is 128 + 127 = 255, green and blue 127, alpha 255:
  // 0xffff7f7f.
  uint32_t keep = 255 - (src >> 24);
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    uint32_t s = (src >> shift) & 0xff, d = (dst >> shift) & 0xff;
    // Adding 127 rounds the division to nearest; the limit stops a sum above 255 from carrying
    // into the next channel.
    out |= std::min(255u, s + (d * keep + 127) / 255) << shift;
  }
  dst = out;
}

void Canvas::clear(const t_rect &r, uint32_t argb) {
  long x0, x1, y0, y1;
  span(r.x, r.x + r.width, w_, &x0, &x1);
  span(r.y, r.y + r.height, h_, &y0, &y1);
  for (long y = y0; y < y1; ++y)
    for (long x = x0; x < x1; ++x) pixels_[size_t(y * w_ + x)] = argb;
}

bool Canvas::writePng(const t_rect &r, const std::string &path, std::string *why) const {
  long x0, x1, y0, y1;
  span(r.x, r.x + r.width, w_, &x0, &x1);
  span(r.y, r.y + r.height, h_, &y0, &y1);
  if (x1 <= x0 || y1 <= y0) {
    if (why) *why = "the picture is empty";
    return false;
  }
  std::unique_ptr<FILE, int (*)(FILE *)> f(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!f) {
    if (why) *why = "cannot write '" + path + "'";
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    if (why) *why = "out of memory";
    return false;
  }
  // Made before setjmp so that the error return still destroys it; a jump over a vector created
  // later would skip its destructor.
  std::vector<png_byte> row(size_t(x1 - x0) * 4);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    if (why) *why = "cannot write '" + path + "'";
    return false;
  }
  png_init_io(png, f.get());
  png_set_IHDR(png, info, png_uint_32(x1 - x0), png_uint_32(y1 - y0), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (long y = y0; y < y1; ++y) {
    for (long x = x0; x < x1; ++x) {
      uint32_t p = pixels_[size_t(y * w_ + x)], a = p >> 24;
      png_byte *out = &row[size_t(x - x0) * 4];
      for (int c = 0; c < 3; ++c) {
        uint32_t v = (p >> (16 - 8 * c)) & 0xff;
        // PNG stores straight colour, so the alpha is divided out again, rounded to nearest: 64 at
        // alpha 128 gives (16320 + 64) / 128 = 128. Alpha 0 would divide by zero and is written as
        // transparent black.
        out[c] = png_byte(a ? std::min(255u, (v * 255 + a / 2) / a) : 0);
      }
      out[3] = png_byte(a);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace hostimpl

t_jsurface *jgraphics_image_surface_create_for_data(unsigned char *data, t_jgraphics_format format,
                                                    long width, long height, long stride, method freefun,
                                                    void *freearg) {
  // Rows may be padded, but a stride below four bytes per pixel would make them overlap. On
  // refusal freefun is not called, so data stays with the caller.
  if (!data || format != JGRAPHICS_FORMAT_ARGB32 || width < 1 || height < 1 || stride < width * 4)
    return nullptr;
  // The pixels are not copied: data must stay valid until jgraphics_surface_destroy.
  return new host_jsurface{data, width, height, stride, freefun, freearg};
}

void jgraphics_surface_destroy(t_jsurface *s) {
  if (!s) return;
  if (s->freefun) reinterpret_cast<void (*)(void *)>(s->freefun)(s->freearg);
  delete s;
}

long jgraphics_image_surface_get_width(t_jsurface *s) { return s ? s->width : 0; }
long jgraphics_image_surface_get_height(t_jsurface *s) { return s ? s->height : 0; }

void jgraphics_image_surface_draw(t_jgraphics *g, t_jsurface *s, t_rect src, t_rect dest) {
  if (!g || !s || src.width <= 0 || src.height <= 0 || dest.width <= 0 || dest.height <= 0) return;
  double sx = dest.width / src.width, sy = dest.height / src.height;
  // The source clipped to the surface, and the destination with it.
  double cx0 = std::max(src.x, 0.0), cy0 = std::max(src.y, 0.0);
  double cx1 = std::min(src.x + src.width, double(s->width)),
         cy1 = std::min(src.y + src.height, double(s->height));
  if (cx1 <= cx0 || cy1 <= cy0) return;
  // The cut at the source edge is scaled over: a source from -5, 10 wide, drawn 20 wide at 0 has
  // scale 2, so drawing begins at 0 + 5 * 2 = 10.
  double dx0 = dest.x + (cx0 - src.x) * sx, dy0 = dest.y + (cy0 - src.y) * sy;
  double dx1 = dest.x + (cx1 - src.x) * sx, dy1 = dest.y + (cy1 - src.y) * sy;
  // In canvas pixels, clipped to the box.
  const t_rect &b = g->box;
  const Pixels p = boxPixels(g, dx0, dy0, dx1, dy1);
  for (long y = p.y0; y < p.y1; ++y) {
    // Nearest pixel: the centre of the canvas row is mapped back into the source. At scale 2 with
    // all origins at 0, row 3 gives 3.5 / 2 = 1.75, hence source row 1.
    long v = std::clamp(long(std::floor((y + 0.5 - b.y - dest.y) / sy + src.y)), long(cy0), long(cy1) - 1);
    // stride counts bytes, so the offset is added before the cast to 32-bit words.
    const auto *line = reinterpret_cast<const uint32_t *>(s->data + v * s->stride);
    for (long x = p.x0; x < p.x1; ++x) {
      long u = std::clamp(long(std::floor((x + 0.5 - b.x - dest.x) / sx + src.x)), long(cx0), long(cx1) - 1);
      // The surface's pixels must be premultiplied, since blend adds them as they are.
      g->canvas->blend(x, y, line[u]);
    }
  }
}

void jgraphics_set_source_rgba(t_jgraphics *g, double red, double green, double blue, double alpha) {
  if (g) g->source = premultiplied(red, green, blue, alpha);
}

void jgraphics_set_source_jrgba(t_jgraphics *g, const t_jrgba *c) {
  if (c) jgraphics_set_source_rgba(g, c->red, c->green, c->blue, c->alpha);
}

void jgraphics_set_line_width(t_jgraphics *g, double width) {
  if (g) g->lineWidth = std::max(0.0, width);
}

// Nothing is painted until a stroke or fill, which uses the colour and width set by then.
void jgraphics_rectangle(t_jgraphics *g, double x, double y, double width, double height) {
  if (g) g->path.push_back({x, y, width, height});
}

namespace {

// Calls f(x, y, cx, cy) for every canvas pixel of the box whose centre lies in the local rectangle
// [lx0, lx1) x [ly0, ly1), with the pixel centre in local coordinates.
template <class F>
void forPixels(t_jgraphics *g, double lx0, double ly0, double lx1, double ly1, F f) {
  const t_rect &b = g->box;
  const Pixels p = boxPixels(g, lx0, ly0, lx1, ly1);
  for (long y = p.y0; y < p.y1; ++y)
    for (long x = p.x0; x < p.x1; ++x) f(x, y, x + 0.5 - b.x, y + 0.5 - b.y);
}

}  // namespace

void jgraphics_stroke(t_jgraphics *g) {
  if (!g) return;
  // In a box at a whole-pixel origin, an edge at 10.5 with width 1 covers column 10 only, while
  // one at 10 covers 9 and 10, both centres being exactly 0.5 away. The 1e-9 below lets the
  // half-open span include such a centre on the far side.
  double hw = g->lineWidth / 2;
  for (const t_rect &r : g->path) {
    double left = r.x, right = r.x + r.width, top = r.y, bottom = r.y + r.height;
    // A pixel is drawn once when its centre lies within half the line width of an edge.
    forPixels(g, left - hw, top - hw, right + hw + 1e-9, bottom + hw + 1e-9,
              [&](long x, long y, double cx, double cy) {
                // Distances alone would match the endless lines through the edges; forPixels cuts
                // them off at the outer rectangle.
                bool nearV = std::fabs(cx - left) <= hw || std::fabs(cx - right) <= hw;
                bool nearH = std::fabs(cy - top) <= hw || std::fabs(cy - bottom) <= hw;
                if (nearV || nearH) g->canvas->blend(x, y, g->source);
              });
  }
  g->path.clear();
}

void jgraphics_fill(t_jgraphics *g) {
  if (!g) return;
  // Each rectangle is blended on its own, so a translucent colour comes out stronger where two
  // overlap.
  for (const t_rect &r : g->path)
    forPixels(g, r.x, r.y, r.x + r.width, r.y + r.height,
              [&](long x, long y, double, double) { g->canvas->blend(x, y, g->source); });
  g->path.clear();
}

t_max_err jgraphics_attr_setrgba(t_object *x, t_object *attr, long ac, t_atom *av) {
  host_attr *a = reinterpret_cast<host_attr *>(attr);
  double rgba[4];
  // The checks come before the first write, so a refused value leaves the object unchanged.
  if (!x || !a || a->offset < 0 || a->type != gensym("float64") || !fourNumbers(ac, av, rgba))
    return MAX_ERR_GENERIC;
  // offset is in bytes from the start of the object; the member there must be four doubles in a
  // row.
  auto *p = reinterpret_cast<double *>(reinterpret_cast<char *>(x) + a->offset);
  for (int i = 0; i < 4; ++i) p[i] = std::clamp(rgba[i], 0.0, 1.0);
  return MAX_ERR_NONE;
}
