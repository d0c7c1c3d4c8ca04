// The sonogram view: construction, data access through the sonogram table, the picture of sampled
// and time-tagged tracks, the crosshair and rubber band, the selection list and the configuration
// text.
#include "SonogramEditor.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "EditorContainer.h"
#include "ZenkEditorListener.h"
#include "ZenkGuiInterfaceColour.h"

namespace {

// Rejects zero, negative, infinite and NaN steps (a NaN fails the first comparison), because
// `paintSampled` divides times by the step to find frame numbers.
bool usableStep(float step) { return step > 0.0f && std::isfinite(step); }

}  // namespace

// Has two modes: exactly one of `graphics` and `pixels` is set by the constructor, and `fill`
// chooses by it. The context or image handed in is not owned and must outlive the canvas.
class SonogramEditor::FrameCanvas {
 public:
  explicit FrameCanvas(juce::Graphics &g) : graphics(&g) {}
  // Holds the image's pixels open for reading and writing as long as the canvas lives. `fill`
  // treats them as 32-bit ARGB, so the image must have that format, as the one made in `paint`
  // does.
  explicit FrameCanvas(juce::Image &image)
      : pixels(std::make_unique<juce::Image::BitmapData>(image, juce::Image::BitmapData::readWrite)) {}

  /// Fills the rectangle (clipped to the image) with the colour over what is there.
  void fill(int x, int y, int w, int h, juce::Colour colour) {
    if (graphics) {
      graphics->setColour(colour);
      graphics->fillRect(x, y, w, h);
      return;
    }
    // Writing through a raw pointer has no clipping of its own, so the rectangle is cut to the
    // image first. With x = -3 and w = 5, x0 is 0 and x1 is 2, leaving two pixels; an empty or
    // fully outside rectangle returns before any pointer is taken.
    const int x0 = juce::jmax(0, x), y0 = juce::jmax(0, y);
    const int x1 = juce::jmin(pixels->width, x + w), y1 = juce::jmin(pixels->height, y + h);
    if (x1 <= x0 || y1 <= y0) return;
    // `getPixelARGB` gives the premultiplied form that `blend` expects. An opaque colour can
    // simply overwrite the pixel, with the same result as blending it.
    const juce::PixelARGB source = colour.getPixelARGB();
    const bool opaque = source.getAlpha() == 255;
    for (int row = y0; row < y1; ++row) {
      auto *p = reinterpret_cast<juce::PixelARGB *>(pixels->getPixelPointer(x0, row));
      for (int n = x1 - x0; --n >= 0; ++p) {
        if (opaque)
          p->set(source);
        else
          p->blend(source);
      }
    }
  }

 private:
  juce::Graphics *graphics = nullptr;
  std::unique_ptr<juce::Image::BitmapData> pixels;
};

SonogramEditor *createSonogramEditor(void *object, void *data, _zenk_guiInterfaceSono *table,
                                     EditorContainer *container, ZenkEditorListener *listener) {
  return new SonogramEditor(object, data, table, container, listener);
}

// The base receives only the common head of the table, and `sonoTable()` casts that pointer back,
// so the head must stay the first member of the sonogram table. The view starts with all bins of
// the frame shown.
SonogramEditor::SonogramEditor(void *object, void *data, _zenk_guiInterfaceSono *table,
                               EditorContainer *container, ZenkEditorListener *listener)
    : ColourMapView(object, data, table ? &table->head : nullptr, container, listener, editorKind_sonogram,
                    true) {
  setUp(*this);
  initOriginalLength();
  lockData();
  const int bins =
      sonoTable() && sonoTable()->get_spectrum_size ? sonoTable()->get_spectrum_size(object, data) : 0;
  unlockData();
  setViewBounds(0.0f, float(bins));
  // The container's current tool listens to this view and, through the `true`, to its child
  // components as well.
  if (container)
    if (juce::MouseListener *tool = container->getCurrentTool()) addMouseListener(tool, true);
}

SonogramEditor::~SonogramEditor() = default;

// ---- Colours ---------------------------------------------------------------------------------

void SonogramEditor::backgroundShadesChanged() {
  // The background is painted into the cached picture, so a new colour needs the picture rebuilt
  // and not just repainted.
  lightColour = backgroundColour.brighter(0.2f);
  darkColour = backgroundColour.darker(0.2f);
  contentDirty = true;
}

// ---- Data access -----------------------------------------------------------------------------

int SonogramEditor::nullHandle() {
  return sonoTable() && sonoTable()->get_null ? sonoTable()->get_null(object, data) : 0;
}

void SonogramEditor::initOriginalLength() {
  originalHMin = 0.0f;
  if (!sonoTable() || !sonoTable()->get_duration) {
    originalLength = 0.0f;
    return;
  }
  const double duration = sonoTable()->get_duration(object, data);
  // A table without `is_vector` counts as sampled, the same choice `paintSonogram` and `pickFrame`
  // make. A sampled track's duration is scaled like a frame index: 200 with offset 2 and step 0.5
  // gives a length of 101. A time-tagged duration is used as it is.
  const bool sampled = !sonoTable()->is_vector || sonoTable()->is_vector(object, data) != 0;
  originalLength = sampled ? float((duration + double(offset)) * double(step)) : float(duration);
}

// ---- Settings --------------------------------------------------------------------------------

void SonogramEditor::setStep(float value) {
  // The length is derived from step and offset, so either setter must compute it again.
  step = value;
  initOriginalLength();
}

void SonogramEditor::setOffset(float value) {
  offset = value;
  initOriginalLength();
}

void SonogramEditor::objectChanged(change_type) {
  contentDirty = true;
  initOriginalLength();
  // The vector size may have changed with the data, so automatic bounds show all bins again. The
  // size is read in the bracket and applied after it.
  if (autoBounds != 0) {
    lockData();
    const int bins =
        sonoTable() && sonoTable()->get_spectrum_size ? sonoTable()->get_spectrum_size(object, data) : 0;
    unlockData();
    setViewBounds(0.0f, float(bins));
  }
}

void SonogramEditor::setViewBoundsToContent() {
  // Starting from 0 and 1 means the range can only grow: values from 0.2 to 0.6 give 0 .. 1,
  // values from -3 to 7 give -3 .. 7. An empty track keeps 0 .. 1, and NaN values fail both
  // comparisons and are passed over.
  float lo = 0.0f, hi = 1.0f;
  lockData();
  int frames = 0, bins = 0;
  float *values = nullptr;
  if (sonoTable() && sonoTable()->get_values) {
    sonoTable()->get_values(object, data, &frames, &bins, &values);
    // The product is taken in 64 bits because frames times bins can exceed an int.
    const int64_t n = values && frames > 0 && bins > 0 ? int64_t(frames) * bins : 0;
    for (int64_t i = 0; i < n; ++i) {
      const float v = values[i];
      if (v < lo) lo = v;
      if (v > hi) hi = v;
    }
    // Release is paired with `get_values` even when no values came back, and it happens before the
    // unlock.
    if (sonoTable()->release_values) sonoTable()->release_values(object, data);
  }
  unlockData();
  setDepth(lo, hi);
}

void SonogramEditor::setViewAutoBounds(int flag) {
  // Fits the depth at once when switched on; the stored flag is what `objectChanged` looks at
  // later. Switching it off leaves the present depth alone.
  autoBounds = flag;
  if (flag != 0) setViewBoundsToContent();
}

void SonogramEditor::setDepth(float min, float max) {
  const std::pair<float, float> depth = ColourMapping::orderedDepth(min, max);
  ZenkEditor::setDepth(depth.first, depth.second);
}

void SonogramEditor::resized() {
  // Hands over the size of the existing picture, or an empty rectangle before the first paint has
  // made one.
  commonResized(contentImage.isNull() ? juce::Rectangle<int>() : contentImage.getBounds());
}

// ---- Mapping ---------------------------------------------------------------------------------

// Bins grow upwards in horizontal orientation.
int SonogramEditor::editorGetY(double value) {
  if (isVertical()) return CommonView::editorGetY(value);
  return ViewMapping::flippedRangeToPixel(value, getHeight(), viewMin, viewRange, rounding);
}

float SonogramEditor::editorGetInvY(float pixel) {
  // The inverse of `editorGetY`: both must use the same height, lower bound and range in each
  // orientation, or a pixel would read back as another bin.
  if (isVertical()) return CommonView::editorGetInvY(pixel);
  return ViewMapping::pixelToFlippedRange(pixel, getHeight(), viewMin, viewRange);
}

// ---- Selection list --------------------------------------------------------------------------

void SonogramEditor::setSelection(juce::Array<int> indexes, bool asRange) {
  // The two arrays run in parallel, one start and one inclusive end per range, and must keep equal
  // lengths because `getSelection` reads both by one index.
  selectionStarts.clear();
  selectionEnds.clear();
  if (asRange) {
    // An unpaired last index is dropped.
    for (int i = 0; i + 1 < indexes.size(); i += 2) {
      selectionStarts.add(indexes[i]);
      selectionEnds.add(indexes[i + 1]);
    }
  } else if (!indexes.isEmpty()) {
    // Merges neighbours in one pass: 3, 4, 5, 9 becomes 3 to 5 and 9 to 9. The input is not
    // sorted, so a repeated or descending index starts a range of its own.
    int first = indexes[0], previous = indexes[0];
    for (int i = 1; i < indexes.size(); ++i) {
      const int index = indexes[i];
      // The test against the largest int comes first so that `previous + 1` cannot overflow.
      if (previous != INT32_MAX && index == previous + 1) {
        previous = index;
        continue;
      }
      selectionStarts.add(first);
      selectionEnds.add(previous);
      first = previous = index;
    }
    // The loop stores a range only when the next one begins, so the last is still open here.
    selectionStarts.add(first);
    selectionEnds.add(previous);
  }
  repaint();
}

juce::Array<int> SonogramEditor::getSelection() {
  juce::Array<int> flat;
  for (int i = 0; i < selectionStarts.size(); ++i) {
    flat.add(selectionStarts[i]);
    flat.add(selectionEnds[i]);
  }
  return flat;
}

// ---- Drawing ---------------------------------------------------------------------------------

void SonogramEditor::spectro_draw_monodimensional_fmat(FrameCanvas &canvas, int from, int to, int firstValue,
                                                       int bins, const float *values) {
  if (!values || bins <= 0 || to <= from) return;
  const bool vertical = isVertical();
  const int across = vertical ? getWidth() : getHeight();
  // A bound outside the vector falls back to that end of it, which keeps every index inside the
  // frame. With 100 bins and bounds 10 to 50, bins 10 up to but not including 50 are drawn.
  const int first = viewMin > 0.0f && viewMin < float(bins) ? int(viewMin) : 0;
  const int last = viewMax > 0.0f && viewMax < float(bins) ? int(viewMax) : bins;
  const int count = last - first;
  if (count <= 0 || across <= 0) return;
  const float *frame = values + firstValue;
  const float pixelsPerBin = float(across) / float(count);
  const int span = to - from;
  if (pixelsPerBin <= 1.0f) {
    // More bins than pixels: each one-pixel line shows the mean of the bins whose start the range
    // mapping puts in it, so every bin in the bounds is drawn where the ruler and crosshair say.
    for (int line = 0; line < across; ++line) {
      const int start = ViewMapping::lineStart(line, across, viewMin, viewRange, first, last);
      const int stop = ViewMapping::lineStart(line + 1, across, viewMin, viewRange, first, last);
      // A line in which no bin starts is skipped, which also keeps the division for the mean from
      // having a zero divisor.
      if (stop <= start) continue;
      float sum = 0.0f;
      for (int k = start; k < stop; ++k) sum += frame[k];
      const juce::Colour colour = colourOf(sum / float(stop - start));
      if (vertical)
        canvas.fill(line, from, 1, span, colour);
      else
        canvas.fill(from, across - 1 - line, span, 1, colour);
    }
    return;
  }
  for (int k = 0; k < count; ++k) {
    const juce::Colour colour = colourOf(frame[first + k]);
    if (vertical) {
      // Both edges come from the same rounding, so one band's end is the next one's start and no
      // gap or overlap appears. At 2.5 pixels a bin the first covers pixels 0 to 3 and the second
      // 3 to 5, ends exclusive.
      const int x0 = int(float(k) * pixelsPerBin + 0.5f), x1 = int(float(k + 1) * pixelsPerBin + 0.5f);
      canvas.fill(x0, from, x1 - x0, span, colour);
    } else {
      // Counting from the far end puts the lowest bin at the bottom.
      const int y0 = int(float(count - 1 - k) * pixelsPerBin + 0.5f);
      const int y1 = int(float(count - k) * pixelsPerBin + 0.5f);
      canvas.fill(from, y0, span, y1 - y0, colour);
    }
  }
}

void SonogramEditor::paintSampled(FrameCanvas &canvas, int along) {
  if (!sonoTable()->get_values || !usableStep(step) || !std::isfinite(offset)) return;
  int frames = 0, bins = 0;
  float *values = nullptr;
  sonoTable()->get_values(object, data, &frames, &bins, &values);
  if (values && frames > 0 && bins > 0) {
    const double s = double(step), o = double(offset);
    // The frames about the visible domain, one more on each side, held near the track.
    const double lo = std::trunc(double(pixelToTime(0.0f)) / s - o) - 1.0;
    const double hi = std::trunc(double(pixelToTime(float(along))) / s - o) + 1.0;
    const float framesPerPixel = float((hi - lo) / double(along));
    const int first = ColourMapping::wholeIndex(juce::jlimit(0.0, double(frames), lo));
    // The lower limit of -1 leaves `end` below `first` when the view lies before the track, so
    // nothing is drawn.
    const int end = ColourMapping::wholeIndex(juce::jlimit(-1.0, double(frames), hi));
    auto pixelOf = [&](int64_t i) { return timeToPixel((double(i) + o) * s); };
    auto frameData = [&](int64_t i) { return values + i * int64_t(bins); };
    // Written as a negation so that a NaN ratio lands here too, where the finite test stops it,
    // and not in the loop over whole frames.
    if (!(framesPerPixel <= 1.5f)) {
      // More frames than pixels: one frame a pixel, sampled, so the cost follows the pixels. Each
      // pixel shows the frame under it, the last frame for its whole period.
      const int startPixel = juce::jmax(pixelOf(first), 0), endPixel = juce::jmin(pixelOf(end), along - 1);
      if (std::isfinite(framesPerPixel) && first < frames) {
        for (int p = startPixel; p <= endPixel; ++p) {
          // Computed anew from each pixel, not by adding up a step, so no error builds up across
          // the width. Positions before frame 0 are skipped, and the first one past the end stops
          // the loop.
          const double position = std::floor(domainAtPixel(double(p)) / s - o);
          if (!(position < double(frames))) break;
          if (position >= 0.0)
            spectro_draw_monodimensional_fmat(canvas, p, p + 1, 0, bins, frameData(int64_t(position)));
        }
      }
    } else {
      for (int i = first; i < end; ++i)
        spectro_draw_monodimensional_fmat(canvas, pixelOf(i), pixelOf(int64_t(i) + 1), 0, bins, frameData(i));
    }
  }
  if (sonoTable()->release_values) sonoTable()->release_values(object, data);
}

SonogramEditor::Walk SonogramEditor::visibleWalk() {
  Walk w;
  // Both handles start as the null handle, so an early return reads as an empty walk to the
  // callers, who test `start`.
  const int none = nullHandle();
  w.start = w.stop = none;
  if (!sonoTable()->get_by_time || !sonoTable()->get_next || !sonoTable()->get_prev) return w;
  const int along = domainExtent();
  int zero = 0, columns = 0;
  w.start = sonoTable()->get_by_time(object, data, double(pixelToTime(0.0f)), &w.startTime, &zero, &w.bins,
                                     &columns, &w.values);
  if (w.start == none) return w;
  // Steps back one frame so that a band begun before the left edge still shows. The copy takes the
  // results, so w stays intact when there is no earlier frame.
  Walk before = w;
  before.start = sonoTable()->get_prev(object, data, w.start, &before.startTime, &zero, &before.bins,
                                       &columns, &before.values);
  if (before.start != none) {
    before.stop = w.stop;
    w = before;
  }
  double time = 0.0;
  int bins = 0;
  float *values = nullptr;
  const int last = sonoTable()->get_by_time(object, data, double(pixelToTime(float(along))), &time, &zero,
                                            &bins, &columns, &values);
  // The frame after the one found at the right edge is the exclusive stop. A null stop lets the
  // walk run to the end of the track.
  w.stop =
      last == none ? none : sonoTable()->get_next(object, data, last, &time, &zero, &bins, &columns, &values);
  return w;
}

double SonogramEditor::bandEnd(int frame, double time, int next, double nextTime) {
  const int none = nullHandle();
  if (next != none) return nextTime;
  // The last frame lasts as long as the one before it; a lone frame reaches the view's far edge.
  double previousTime = 0.0;
  int zero = 0, bins = 0, columns = 0;
  float *values = nullptr;
  const int previous = sonoTable()->get_prev ? sonoTable()->get_prev(object, data, frame, &previousTime,
                                                                     &zero, &bins, &columns, &values)
                                             : none;
  // With frames at 1.0 and 1.5, the last band ends at 2.0. A previous frame with an equal or later
  // time gives no usable span, so that case is treated like a lone frame, and the end never falls
  // before the frame's own time.
  if (previous != none && previousTime < time) return time + (time - previousTime);
  return juce::jmax(time, domainAtPixel(double(domainExtent())));
}

void SonogramEditor::paintTagged(FrameCanvas &canvas) {
  const Walk w = visibleWalk();
  const int none = nullHandle();
  if (w.start == none) return;
  int current = w.start;
  double time = w.startTime;
  int bins = w.bins;
  float *values = w.values;
  // Each frame once, in order; a table that walks in circles is cut off after the track's length.
  const int length = sonoTable()->get_length ? sonoTable()->get_length(object, data) : 0;
  for (int visited = 0; visited <= length; ++visited) {
    double nextTime = 0.0;
    int zero = 0, nextBins = 0, columns = 0;
    float *nextValues = nullptr;
    // The next frame is fetched before the current one is drawn because its time closes the
    // current band. Its values are then carried over and not asked for again.
    const int next =
        sonoTable()->get_next(object, data, current, &nextTime, &zero, &nextBins, &columns, &nextValues);
    const double end = bandEnd(current, time, next, nextTime);
    if (values && bins > 0)
      spectro_draw_monodimensional_fmat(canvas, timeToPixel(time), timeToPixel(end), 0, bins, values);
    // Tested after drawing, so the frame just before the stop is shown and the stop itself is not.
    if (next == none || next == w.stop) break;
    current = next;
    time = nextTime;
    bins = nextBins;
    values = nextValues;
  }
}

void SonogramEditor::paintSonogram(juce::Graphics &g, juce::Image *pixels) {
  g.fillAll(isJuxtaposed() ? backgroundColour : backgroundColour.withAlpha(0.0f));
  const int along = domainExtent();
  if (sonoTable() && along > 0) {
    // The canvas lives only in this block, so its hold on the image's pixels ends before the grid
    // is drawn through g, over the frames.
    std::unique_ptr<FrameCanvas> canvas =
        pixels ? std::make_unique<FrameCanvas>(*pixels) : std::make_unique<FrameCanvas>(g);
    if (!sonoTable()->is_vector || sonoTable()->is_vector(object, data) != 0)
      paintSampled(*canvas, along);
    else
      paintTagged(*canvas);
  }
  if (container) container->drawDomainRulerGrid(g, this);
}

void SonogramEditor::exportAsPostScript(juce::Graphics &g) {
  lockData();
  // With no image given, each fill goes through g, whatever kind of context that is.
  // `paintSonogram` does not lock, so the bracket is taken here.
  paintSonogram(g);
  unlockData();
}

void SonogramEditor::paint(juce::Graphics &g) {
  const int w = getWidth(), h = getHeight();
  if (w <= 0 || h <= 0) return;
  // During a rubber band or a crosshair the old picture stays, however stale.
  if (contentImage.isNull() || (contentDirty && !rubberBandActive && !crosshairActive)) {
    contentImage = juce::Image(juce::Image::ARGB, w, h, true);
    {
      juce::Graphics content(contentImage);
      lockData();
      paintSonogram(content, &contentImage);
      unlockData();
    }
    createAndDrawRangeRulerBackground();
    contentDirty = false;
  }
  drawBackgroundAndContent(g, backgroundImage, contentImage);
  drawForemostFrame(g);
  // The gesture marks are drawn on top at each paint and never enter the cached picture, so moving
  // them needs no new read of the track.
  if (rubberBandActive) {
    g.setColour(juce::Colours::white);
    g.setOpacity(0.3f);
    g.drawRect(selectionBounds, 1);
  } else if (crosshairActive) {
    g.setColour(juce::Colours::white);
    g.setOpacity(0.3f);
    g.fillRect(0, crosshairY, w, 1);
    g.fillRect(crosshairX, 0, 1, h);
  }
  if (container && container->doRegionSelection(this)) container->drawRegionSelection(g, this);
}

// ---- Pointer ---------------------------------------------------------------------------------

void SonogramEditor::updateCrosshair(int x, int y, int dx, int dy) {
  // The position is the given point plus its displacement, held to the view, and each move picks
  // anew.
  crosshairX = juce::jlimit(0, getWidth(), x + dx);
  crosshairY = juce::jlimit(0, getHeight(), y + dy);
  pickFrame();
}

void SonogramEditor::startDragging(int x, int y, int dx, int dy, bool shift, bool) {
  // A rubber band picks no frame and leaves the crosshair off; the flag set here stays until
  // `endSelecting` clears it.
  if (shift) {
    rubberBandActive = true;
    setSelectionRect(x, y, dx, dy);
    return;
  }
  crosshairActive = true;
  updateCrosshair(x, y, dx, dy);
}

void SonogramEditor::dragSelection(int x, int y, int dx, int dy, bool) { updateCrosshair(x, y, dx, dy); }

void SonogramEditor::pickFrame() {
  if (!sonoTable()) return;
  bool picked = false;
  lockData();
  // Only time-tagged tracks are searched; on a sampled track the crosshair moves but nothing is
  // reported.
  const bool tagged = sonoTable()->is_vector && sonoTable()->is_vector(object, data) == 0;
  if (tagged) {
    const Walk w = visibleWalk();
    const int none = nullHandle();
    // The crosshair is compared along the time axis, which runs down y in vertical orientation.
    const int position = isVertical() ? crosshairY : crosshairX;
    // Bands follow on from one another, so only the first needs its start checked. After that the
    // first band ending beyond the position is the one hit: with ends at pixels 40 and 90,
    // position 60 picks the second.
    if (w.start != none && position > timeToPixel(w.startTime)) {
      const int length = sonoTable()->get_length ? sonoTable()->get_length(object, data) : 0;
      int current = w.start;
      double time = w.startTime;
      // Bounded by the track's length as in `paintTagged`, so a circular table cannot hold the
      // lock forever.
      for (int visited = 0; visited <= length; ++visited) {
        double nextTime = 0.0;
        int zero = 0, bins = 0, columns = 0;
        float *values = nullptr;
        const int next =
            sonoTable()->get_next(object, data, current, &nextTime, &zero, &bins, &columns, &values);
        if (timeToPixel(bandEnd(current, time, next, nextTime)) > position) {
          picked = true;
          break;
        }
        if (next == none || next == w.stop) break;
        current = next;
        time = nextTime;
      }
    }
  }
  unlockData();
  // The sonogram table gives no frame object; the listener hears the pick after the unlock.
  if (picked && listener) listener->outputObject(nullptr);
}
