// The editor container's two domain marks: the region (an interval selected by dragging across
// any view, with its drag state machine and "region" report) and the cursor band drawn over
// every view.
#include <cmath>
#include <cstdint>

#include "EditorContainer.h"
#include "EditorTabbedContainer.h"
#include "ZenkEditor.h"
#include "ZenkEditorListener.h"

namespace {

// Region drag states: which edge follows the mouse and in which direction.
enum RegionState {
  startTowardAnchor = 0,  // the start follows the mouse back toward the anchor
  startOutward = 1,       // the start follows the mouse away from the anchor (growing backward)
  endOutward = 2,         // the end follows the mouse away from the anchor (growing forward)
  endTowardAnchor = 3,    // the end follows the mouse back toward the anchor
  noDrag = 4              // no drag since the container was built
};

// A start that grows backward stops at the domain start.
float floored(float v) { return v < 0.0f ? 0.0f : v; }

}  // namespace

// ---- Region --------------------------------------------------------------------------------

void EditorContainer::endSelectionRegion() {
  if (!listener) return;
  EditorAtom atoms[3] = {EditorAtom::fromString("region"), EditorAtom::fromFloat(regionStart),
                         EditorAtom::fromFloat(regionEnd)};
  listener->outputAtoms(3, atoms);
}

void EditorContainer::deselectRegion() {
  regionStart = regionEnd = 0.0f;
  repaint();
  endSelectionRegion();
}

void EditorContainer::setRegionSelectionVisible(int visible) {
  if (visible == 0) deselectRegion();
}

bool EditorContainer::isRegionSelected() { return regionEnd - regionStart > 0.0f; }

void EditorContainer::getRegionSelectionBounds(float *start, float *end) {
  if (start) *start = regionStart;
  if (end) *end = regionEnd;
}

void EditorContainer::setRegionSelectionBounds(float start, float end) {
  regionStart = start;
  regionEnd = end;
  regionDragExtent = end - start;
  repaint();
}

void EditorContainer::startRegionSelection(float x, bool extend) {
  regionExtending = false;
  regionDragExtent = 0.0f;
  if (!std::isfinite(x)) return;
  if (extend && regionStart == regionEnd) {
    regionStart = regionEnd = x;
    regionState = startTowardAnchor;
  } else if (extend) {
    regionExtending = true;
    // The nearer edge (by whole units) moves to the click and follows the drag.
    if (x < regionStart || (x <= regionEnd && std::trunc(x - regionStart) < std::trunc(regionEnd - x))) {
      regionStart = x;
      regionState = startTowardAnchor;
    } else {
      regionEnd = x;
      regionState = endOutward;
    }
  } else {
    if (isRegionSelected()) deselectRegion();
    regionStart = regionEnd = x;
    regionState = endOutward;
  }
}

// One drag step. The step's direction and whether it moves away from the anchor faster than the
// last one (d against the previous extent) choose the edge that follows the mouse; a drag that
// passes back through the anchor hands over from one edge to the other.
void EditorContainer::setRegionSelection(float anchor, float current) {
  if (!std::isfinite(anchor) || !std::isfinite(current)) return;
  const float d = current - anchor;
  const float last = regionDragExtent;
  regionDragExtent = d;
  const bool x = regionExtending;
  float &start = regionStart, &end = regionEnd;
  int &state = regionState;

  if (d > 0.0f && d >= last) {  // forward, growing
    switch (state) {
      case startTowardAnchor:
        if (x && current > end) {
          start = end;
          state = endOutward;
          end = current;
        } else if (x) {
          start = current;
        } else {
          state = endOutward;
          end = current;
        }
        break;
      case startOutward:
        state = startTowardAnchor;
        start = x ? current : anchor;
        break;
      case endOutward:
        end = current;
        break;
      case endTowardAnchor:
        state = endOutward;
        end = current;
        break;
      default:
        start = anchor;
        end = current;
    }
  } else if (d >= 0.0f) {  // forward, still or shrinking
    switch (state) {
      case startTowardAnchor:
        state = startOutward;
        start = floored(x ? current : anchor);
        break;
      case startOutward:
        start = floored(x ? current : anchor);
        break;
      case endOutward:
        state = endTowardAnchor;
        end = current;
        break;
      case endTowardAnchor:
        if (x && start > current) {
          end = start;
          state = startOutward;
          start = floored(current);
        } else {
          end = current;
        }
        break;
      default:
        start = anchor;
        end = current;
    }
  } else if (d > last) {  // backward, shrinking
    const float c = anchor + d;
    switch (state) {
      case startTowardAnchor:
        if (x && c > end) {
          start = end;
          state = endOutward;
          end = c;
        } else {
          start = c;
        }
        break;
      case startOutward:
        state = startTowardAnchor;
        start = c;
        break;
      case endOutward:
      case endTowardAnchor:
        end = c;
        break;
      default:
        start = end = c;
    }
  } else {  // backward, growing
    const float c = anchor + d;
    bool settled = false;
    if (x && state == startTowardAnchor) {
      state = startOutward;
      start = floored(c);
      settled = true;
    } else if (x && state == endOutward) {
      state = endTowardAnchor;
    }
    if (!settled) {
      if (start == end) {
        state = startOutward;
        start = floored(c);
      } else {
        switch (state) {
          case endTowardAnchor:
            if (!x) {
              state = startOutward;
              start = floored(c);
            } else if (start > c) {
              end = start;
              state = startOutward;
              start = floored(c);
            } else {
              end = c;
            }
            break;
          case startTowardAnchor:
            start = c;
            break;
          case startOutward:
            start = floored(c);
            break;
          case endOutward:
            end = c;
            break;
          default:
            start = end = c;
        }
      }
    }
  }
  endSelectionRegion();
}

bool EditorContainer::doRegionSelection(ZenkEditor *view) {
  if (!view || !isRegionSelected()) return false;
  if (layout == superposed && tabbedContainer) return tabbedContainer->isSelected(view->getComponent());
  return true;
}

void EditorContainer::drawRegionSelection(juce::Graphics &g, ZenkEditor *view) {
  if (!view || !std::isfinite(regionStart) || !std::isfinite(regionEnd)) return;
  g.setColour(regionColour.withAlpha(0.3f));
  const bool v = isVertical();
  const int64_t from = v ? view->editorGetY(regionStart) : view->editorGetX(regionStart);
  const int64_t to = v ? view->editorGetY(regionEnd) : view->editorGetX(regionEnd);
  if (to <= from) return;
  const float a = float(from), extent = float(to - from);
  if (v)
    g.fillRect(juce::Rectangle<float>(0.0f, a, float(getWidth()), extent));
  else
    g.fillRect(juce::Rectangle<float>(a, 0.0f, extent, float(getHeight())));
}

// ---- Cursor --------------------------------------------------------------------------------

// The cursor band is drawn over the views: every change to it invalidates the whole picture.
void EditorContainer::moveCursor(float value) {
  cursorPosition = value;
  cursorVisible = value >= 0.0f;
  repaint();
}

void EditorContainer::setCursorSize(int size) {
  cursorSize = size <= 0 ? 1 : size;
  repaint();
}

void EditorContainer::setCursorVisible(int visible) {
  cursorVisible = visible == 1;
  repaint();
}

void EditorContainer::setCursorSelected(bool selected) {
  cursorSelected = selected;
  repaint();
}

bool EditorContainer::isMouseOnCursor(int x, int y, ZenkEditor *view) {
  juce::Component *c = view ? view->getComponent() : nullptr;
  // A cursor that is not drawn, hidden or never placed, takes no press.
  if (!c || !cursorVisible || !(cursorPosition >= 0.0f)) return false;
  const int64_t p = getX(cursorPosition), half = cursorSize / 2;
  const int R = rangeRulerVisible ? rangeRulerSize : 0;
  const int S = domainScrollbarVisible ? domainScrollbarSize : 0;
  const bool superposedView = layout == superposed;
  // The band: cursor size + 1 pixels along the domain axis, across the view.
  int64_t along, across, lo, hi;
  if (!isVertical()) {
    along = int64_t(x) + R;
    across = y;
    lo = superposedView ? c->getY() : 0;
    hi = getHeight() - S;
  } else {
    along = int64_t(y) + R;
    across = x;
    lo = S;
    hi = superposedView ? lo + c->getWidth() : getWidth();
  }
  return along >= p - half && along < p - half + cursorSize + 1 && across >= lo && across < hi;
}

void EditorContainer::paintOverChildren(juce::Graphics &g) {
  ZenkEditor *first = viewAt(0);
  if (!(cursorPosition > -1.0f) || !cursorVisible || !first) return;
  juce::Component *c = first->getComponent();
  if (!c) return;
  const int64_t p = getX(cursorPosition), size = cursorSize, half = size / 2;
  const bool superposedView = layout == superposed;
  auto T = [&](position_type at) { return toolbarVisible && toolbarPosition == at ? toolbarSize : 0; };
  auto C = [&](position_type at) {
    return indexChooserVisible && indexChooserPosition == at ? indexChooserSize : 0;
  };
  const int R = rangeRulerVisible ? rangeRulerSize : 0;
  const int S = domainScrollbarVisible ? domainScrollbarSize : 0;
  const int D = domainRulerVisible ? domainRulerSize : 0;
  const bool v = isVertical();

  int64_t from, extent, limit;
  if (!v) {
    from = (superposedView ? c->getY() : 0) + (domainRulerPosition ? D : 0) + T(top) + C(top);
    limit = int64_t(c->getWidth()) + R + T(left) + C(left);
    extent = superposedView ? c->getHeight() : getHeight() - S - D - T(top) - T(bottom) - C(top) - C(bottom);
  } else {
    from = S + (domainRulerPosition ? 0 : D) + T(bottom) + C(bottom);
    limit = int64_t(c->getHeight()) + R + T(left) + C(left);
    extent =
        superposedView ? c->getWidth() : getWidth() - from - T(top) - C(top) - (domainRulerPosition ? D : 0);
  }
  // Past the views, or wholly before the component: nothing to see.
  if (p > limit || p + size < 0 || extent <= 0) return;

  const juce::Colour band = cursorSelected ? cursorColourLight : cursorColour;
  const juce::Colour line = cursorSelected ? cursorColour : cursorColourDark;
  const int bandStart = int(p - half), at = int(p), a = int(from), n = int(extent), s = int(size);
  g.setColour(band);
  if (!v) {
    g.fillRect(bandStart, a, s, n);
    g.setColour(line);
    g.drawVerticalLine(at, float(a), float(a + n));
  } else {
    g.fillRect(a, bandStart, n, s);
    g.setColour(line);
    g.drawHorizontalLine(at, float(a), float(a + n));
  }
}
