// Private records of the stand-in's drawing: canvases of patcher views, graphics contexts and
// image surfaces.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/jbox.h"

namespace hostimpl {

// Premultiplied ARGB pixels of one patcher view, white where nothing was painted.
class Canvas {
 public:
  void resize(double width, double height);
  long width() const { return w_; }
  long height() const { return h_; }
  // The pixel, 0 outside.
  uint32_t at(long x, long y) const;
  // Blends a premultiplied colour over the pixel; nothing outside.
  void blend(long x, long y, uint32_t argb);
  // Sets every pixel of the rectangle (whole pixels whose centres lie in it).
  void clear(const t_rect &r, uint32_t argb);
  // Writes the rectangle (clipped to the canvas) as a PNG file.
  bool writePng(const t_rect &r, const std::string &path, std::string *why) const;

 private:
  long w_ = 0, h_ = 0;
  std::vector<uint32_t> pixels_;
};

}  // namespace hostimpl

// A patcher view: a host object of the class "patcherview". Made by hostpatch::newPatcherView.
struct host_patcherview {
  t_object ob;
  double rect[4];  // the attribute "rect": x, y, width, height of its window
  long locked;
  long presentation;
  hostimpl::Canvas *canvas;
  t_jgraphics *current;                 // the context of the paint under way, else null
  std::map<t_object *, long> *cursors;  // per box, the cursor it set
  t_object *patcher;                    // the patcher window the view belongs to; null for none
};

// The graphics context of one paint: box-local coordinates over the view's canvas, clipped to the
// box's rectangle.
struct host_jgraphics {
  host_jgraphics(hostimpl::Canvas *c, const t_rect &box) : canvas(c), box(box) {}
  hostimpl::Canvas *canvas;
  t_rect box;  // origin and clip, in canvas pixels
  uint32_t source = 0xff000000u;
  double lineWidth = 1.0;
  std::vector<t_rect> path;
};

struct host_jsurface {
  unsigned char *data;
  long width, height, stride;
  method freefun;
  void *freearg;
};

namespace hostimpl {

// Every live patcher view; guarded by the registry lock.
std::vector<host_patcherview *> &views();

// A view of a patcher window changed its rectangle, which is the window's: the patcher follows.
void windowFollowsView(t_object *patcher, const double rect[4]);
// A view of a patcher window has gone (its destructor): the patcher forgets it.
void windowLosesView(t_object *patcher, t_object *view);

}  // namespace hostimpl
